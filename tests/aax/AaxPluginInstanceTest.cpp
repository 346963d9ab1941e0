/*
 * Drives AaxPluginInstance as a host would, through a RecordingHost that logs each reported
 * latency and each parameter value sent back. The tests cover starting and refused layouts, the
 * nine parameters (the processor's eight plus the bypass) and their texts, bypassed rendering,
 * saving chunks and restoring them into another instance, and the state chunk's rule: it is
 * fetched only after a size request on the same thread, and only once per request. The fixture
 * starts a stereo instance at 48 kHz with 512-sample blocks before each test.
 */
#include "AaxPluginInstance.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// The processor's registration order; values restored from a state chunk must reach the host in
// this order.
const juce::StringArray layoutOrder { "noise", "tone", "mix", "freq", "width", "peak", "input", "output" };

/** A host that records what the plug-in tells it. */
struct RecordingHost : AaxHost
{
    // Every report is kept, so a test can check both how many there were and their values.
    void latencyReported (int samples) override { latencies.push_back (samples); }

    void parameterValueSent (const juce::String& identifier, double normalisedValue) override
    {
        sent.emplace_back (identifier, normalisedValue);
    }

    std::vector<int> latencies;
    std::vector<std::pair<juce::String, double>> sent;
};

/** What a host stores with a session: every chunk, asked for size first as hosts do. */
std::vector<AaxChunk> saveSession (AaxPluginInstance& instance)
{
    std::vector<AaxChunk> chunks;

    // Each chunk is asked for its id, then its size, then its data; the state chunk is fetched
    // only after a size request on the same thread, and the size given is checked against the data
    // actually fetched.
    for (int index = 0; index < instance.getNumberOfChunks(); ++index)
    {
        std::uint32_t id = 0, size = 0;
        AaxChunk chunk;
        EXPECT_EQ (instance.getChunkIdFromIndex (index, id), AaxPluginInstance::resultOk);
        EXPECT_EQ (instance.getChunkSize (id, size), AaxPluginInstance::resultOk);
        EXPECT_EQ (instance.getChunk (id, chunk), AaxPluginInstance::resultOk);
        EXPECT_EQ (chunk.data.getSize(), size);
        chunks.push_back (std::move (chunk));
    }

    return chunks;
}

juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    // The processor's own saved bytes, used to compare a chunk or a restored instance with its
    // source byte for byte.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

class AaxPluginInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Asserted in SetUp so a failed start stops the test instead of running on an instance
        // that never started.
        ASSERT_EQ (instance.initialise (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), 48000.0, 512),
                   AaxPluginInstance::resultOk);
    }

    RecordingHost host;
    AaxPluginInstance instance { host };
};
} // namespace

TEST (AaxPluginInstance, StartTakesTheStemsPreparesForFullBlocksReportsNoLatencyThenPublishes)
{
    RecordingHost host;
    AaxPluginInstance instance (host);
    // No parameters before a start; nine after it show that initialise publishes them.
    EXPECT_EQ (instance.getNumParameters(), 0);

    ASSERT_EQ (instance.initialise (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), 44100.0, 256),
               AaxPluginInstance::resultOk);

    const auto& processor = instance.getProcessor();
    EXPECT_EQ (processor.getTotalNumInputChannels(), 1);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 1);
    EXPECT_EQ (processor.getSampleRate(), 44100.0);
    // Only a lower bound: the processor is prepared for at least 1024 samples, more than the 256
    // passed.
    EXPECT_GE (processor.getBlockSize(), 1024);
    // Exactly one report, of zero samples.
    EXPECT_EQ (host.latencies, std::vector<int> { 0 });
    EXPECT_EQ (instance.getNumParameters(), 9);
}

TEST (AaxPluginInstance, StemsTheProcessorRefusesFailTheStart)
{
    RecordingHost host;
    AaxPluginInstance instance (host);

    // Mono in with stereo out fails the processor's layout check, which needs input equal to
    // output; no latency report follows a failed start.
    EXPECT_NE (instance.initialise (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), 48000.0, 512),
               AaxPluginInstance::resultOk);
    EXPECT_TRUE (host.latencies.empty());
}

TEST_F (AaxPluginInstanceTest, ParametersAsTheHostSeesThem)
{
    struct Row
    {
        const char* identifier;
        const char* name;
        const char* shortName;
        double defaultValue;
    };

    // Defaults normalised by hand from each range: (default - start) / (end - start), to the power
    // of the skew for "freq".
    const Row rows[] = {
        { "noise", "Noise", "Nois", 30.0 / 36.0 },
        { "tone", "Tone", "Tone", 0.0 },
        { "mix", "Mix", "Mix", 0.5 },
        { "freq", "Freq", "Freq", std::sqrt (780.0 / 19980.0) },
        { "width", "Width", "Widt", 0.9 / 3.9 },
        { "peak", "Peak", "Peak", 0.0 },
        { "input", "Input", "Inpu", 0.5 },
        { "output", "Output", "Outp", 0.5 },
    };

    ASSERT_EQ (instance.getNumParameters(), 9);

    // Only the eight processor parameters are compared with rows; index 8 is the bypass, checked
    // below. Worked default for "freq": (800 - 20) / (20000 - 20) = 780 / 19980 ≈ 0.0390, to the
    // power 0.5 ≈ 0.1976.
    for (int i = 0; i < 8; ++i)
    {
        const auto info = instance.getParameterInfo (i);
        SCOPED_TRACE (info.identifier);

        EXPECT_EQ (info.identifier, rows[i].identifier);
        EXPECT_EQ (info.name, rows[i].name);
        EXPECT_EQ (info.shortName, rows[i].shortName);
        EXPECT_NEAR (info.defaultValue, rows[i].defaultValue, 1.0e-6);
        // All eight report 2048 steps and none is discrete, "tone" included, though its range
        // holds only 0, 1 and 2.
        EXPECT_EQ (info.numberOfSteps, 2048);
        EXPECT_FALSE (info.discrete);
        EXPECT_TRUE (info.automatable);
    }

    const auto bypass = instance.getParameterInfo (8);
    EXPECT_EQ (bypass.identifier, "MasterBypassID");
    EXPECT_EQ (bypass.name, "Master Bypass");
    EXPECT_EQ (bypass.shortName, "Mast");
    EXPECT_EQ (bypass.defaultValue, 0.0);
    EXPECT_EQ (instance.getNormalisedValue ("MasterBypassID"), 0.0);
}

TEST_F (AaxPluginInstanceTest, TextsForValuesTheHostPassesAndValuesForItsTexts)
{
    // With skew 0.5 the normalised 0.5 maps to 20 + 19980 × 0.5² = 5015, written with two
    // decimals.
    EXPECT_EQ (instance.getTextForValue ("freq", 0.5, 31), "5015.00");
    EXPECT_EQ (instance.getTextForValue ("freq", 1.0, 4), "20000.00"); // the host's limit is passed, not applied
    // Normalised 0.5 on the range 0 to 2 with interval 1 is the value 1, written as "P".
    EXPECT_EQ (instance.getTextForValue ("tone", 0.5, 31), "P");
    // -36 + 36 × (30 / 36) = -6.
    EXPECT_EQ (instance.getTextForValue ("noise", 30.0 / 36.0, 31), "-6.00");
    EXPECT_EQ (instance.getTextForValue ("input", 0.5, 31), "0");

    // "30" lies beyond +24 dB and is clamped to 1.0; "0" for width lies below 0.1 and is clamped
    // to 0.0; "25" for mix is 25 / 100 = 0.25.
    EXPECT_DOUBLE_EQ (instance.getValueForText ("input", "30"), 1.0);
    EXPECT_DOUBLE_EQ (instance.getValueForText ("tone", "B"), 1.0);
    EXPECT_DOUBLE_EQ (instance.getValueForText ("width", "0"), 0.0);
    EXPECT_DOUBLE_EQ (instance.getValueForText ("mix", "25"), 0.25);
}

TEST_F (AaxPluginInstanceTest, BypassPassesTheInputThroughWhateverTheGains)
{
    // Both gains at their maximum and the mix at full, so an unbypassed block differs widely from
    // its input.
    instance.setNormalisedValue ("input", 1.0);  // +24 dB
    instance.setNormalisedValue ("output", 1.0); // +24 dB
    instance.setNormalisedValue ("mix", 1.0);

    constexpr int numSamples = 256;
    std::vector<float> left (numSamples), right (numSamples), outLeft (numSamples), outRight (numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        left[(size_t) i] = 0.25f * std::sin (0.05f * (float) i);
        right[(size_t) i] = -0.125f + 0.001f * (float) i;
    }
    const float* inputs[] = { left.data(), right.data() };
    float* outputs[] = { outLeft.data(), outRight.data() };

    instance.setNormalisedValue ("MasterBypassID", 1.0);
    // Three renders in a row, so the bypass is shown to hold across blocks and not only on the
    // first.
    for (int block = 0; block < 3; ++block)
    {
        instance.render (inputs, outputs, numSamples);
        EXPECT_EQ (outLeft, left);
        EXPECT_EQ (outRight, right);
    }

    // With the bypass off the same block is changed, so the check above compared something.
    instance.setNormalisedValue ("MasterBypassID", 0.0);
    instance.render (inputs, outputs, numSamples);
    EXPECT_NE (outLeft, left);
}

TEST_F (AaxPluginInstanceTest, ChunksAreTheControlsThenTheStateBlob)
{
    ASSERT_EQ (instance.getNumberOfChunks(), 2);
    std::uint32_t first = 0, second = 0;
    ASSERT_EQ (instance.getChunkIdFromIndex (0, first), AaxPluginInstance::resultOk);
    ASSERT_EQ (instance.getChunkIdFromIndex (1, second), AaxPluginInstance::resultOk);
    EXPECT_EQ (first, 0x656c636bu);  // 'elck'
    EXPECT_EQ (second, 0x6a756365u); // 'juce'

    const auto chunks = saveSession (instance);
    ASSERT_EQ (chunks.size(), 2u);
    EXPECT_EQ (chunks[0].name, "Complete Controls State");
    // The second chunk is exactly the processor's saved state; the first, the controls chunk, is
    // checked only by name.
    EXPECT_EQ (chunks[1].data, stateOf (instance.getProcessor()));
}

TEST_F (AaxPluginInstanceTest, SessionSavedFromOneInstanceRestoresAnother)
{
    // Every parameter, the bypass included, is moved off its default, so a restore that dropped
    // any of them would show.
    const std::pair<const char*, double> changes[] = {
        { "noise", 0.25 }, { "tone", 1.0 }, { "mix", 0.125 }, { "freq", 0.7 }, { "width", 0.5 },
        { "peak", 0.75 },  { "input", 0.25 }, { "output", 0.875 }, { "MasterBypassID", 1.0 },
    };
    for (const auto& [identifier, value] : changes)
        instance.setNormalisedValue (identifier, value);

    const auto session = saveSession (instance);

    RecordingHost otherHost;
    AaxPluginInstance restored (otherHost);
    ASSERT_EQ (restored.initialise (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), 48000.0, 512),
               AaxPluginInstance::resultOk);
    for (const auto& chunk : session)
        ASSERT_EQ (restored.setChunk (chunk.id, chunk), AaxPluginInstance::resultOk);

    // All nine parameters, compared by identifier rather than by index in the other instance.
    for (int i = 0; i < instance.getNumParameters(); ++i)
    {
        const auto identifier = instance.getParameterInfo (i).identifier;
        SCOPED_TRACE (identifier);
        EXPECT_EQ (restored.getNormalisedValue (identifier), instance.getNormalisedValue (identifier));
    }
    // The restored processor also saves the same bytes as its source.
    EXPECT_EQ (stateOf (restored.getProcessor()), stateOf (instance.getProcessor()));
}

TEST_F (AaxPluginInstanceTest, StateChunkIsFetchedOnlyOnceAndOnlyAfterASizeRequest)
{
    AaxChunk chunk;
    std::uint32_t size = 0;
    const auto id = AaxPluginInstance::stateChunkId;

    // No size request has been made on this thread yet, so the fetch is refused.
    EXPECT_EQ (instance.getChunk (id, chunk), AaxPluginInstance::resultInvalidThread);

    ASSERT_EQ (instance.getChunkSize (id, size), AaxPluginInstance::resultOk);
    ASSERT_EQ (instance.getChunk (id, chunk), AaxPluginInstance::resultOk);
    EXPECT_EQ (chunk.data.getSize(), size);

    // One size request permits one fetch; a second fetch is refused again.
    EXPECT_EQ (instance.getChunk (id, chunk), AaxPluginInstance::resultInvalidThread);
}

TEST_F (AaxPluginInstanceTest, StateChunkSizedOnOneThreadIsNotFetchedOnAnother)
{
    const auto id = AaxPluginInstance::stateChunkId;
    std::uint32_t size = 0;
    ASSERT_EQ (instance.getChunkSize (id, size), AaxPluginInstance::resultOk);
    // The state as it stood at this thread's size request.
    const auto sizedHere = stateOf (instance.getProcessor());

    // A later state now differs, so the block each thread receives can be told apart.
    instance.setNormalisedValue ("freq", 1.0);
    const auto sizedThere = stateOf (instance.getProcessor());
    ASSERT_NE (sizedHere, sizedThere);

    int resultWithoutRequest = 0, resultAfterRequest = 0;
    AaxChunk chunkThere;
    std::thread other ([&] {
        AaxChunk ignored;
        std::uint32_t otherSize = 0;
        // This thread's pending request does not let the other thread fetch without one of its
        // own.
        resultWithoutRequest = instance.getChunk (id, ignored);
        instance.getChunkSize (id, otherSize);
        resultAfterRequest = instance.getChunk (id, chunkThere);
    });
    other.join();

    EXPECT_EQ (resultWithoutRequest, AaxPluginInstance::resultInvalidThread);
    ASSERT_EQ (resultAfterRequest, AaxPluginInstance::resultOk);
    // The other thread receives the state as of its own size request, after the change.
    EXPECT_EQ (chunkThere.data, sizedThere);

    // The block sized on this thread is still here, untouched by the other thread.
    AaxChunk chunkHere;
    ASSERT_EQ (instance.getChunk (id, chunkHere), AaxPluginInstance::resultOk);
    EXPECT_EQ (chunkHere.data, sizedHere);
}

TEST_F (AaxPluginInstanceTest, SettingTheStateChunkSendsTheHostEveryRestoredValueButTheBypass)
{
    RecordingHost sourceHost;
    AaxPluginInstance source (sourceHost);
    ASSERT_EQ (source.initialise (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), 48000.0, 512),
               AaxPluginInstance::resultOk);
    source.setNormalisedValue ("tone", 1.0);
    source.setNormalisedValue ("mix", 0.0);

    AaxChunk chunk;
    std::uint32_t size = 0;
    ASSERT_EQ (source.getChunkSize (AaxPluginInstance::stateChunkId, size), AaxPluginInstance::resultOk);
    ASSERT_EQ (source.getChunk (AaxPluginInstance::stateChunkId, chunk), AaxPluginInstance::resultOk);

    // The bypass is set on the target first; restoring the chunk leaves it set, as the last
    // assertion shows.
    instance.setNormalisedValue ("MasterBypassID", 1.0);
    ASSERT_EQ (instance.setChunk (AaxPluginInstance::stateChunkId, chunk), AaxPluginInstance::resultOk);

    // Exactly eight values are sent, one per processor parameter in layout order, and none for the
    // bypass.
    ASSERT_EQ (host.sent.size(), 8u);
    for (int i = 0; i < 8; ++i)
    {
        const auto& [identifier, value] = host.sent[(size_t) i];
        EXPECT_EQ (identifier, layoutOrder[i]);
        EXPECT_EQ (value, source.getNormalisedValue (identifier)) << identifier;
    }
    EXPECT_EQ (instance.getNormalisedValue ("tone"), 1.0);
    EXPECT_EQ (instance.getNormalisedValue ("MasterBypassID"), 1.0);
}
