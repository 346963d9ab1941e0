/*
 * Tests the processor's engine, buses, gains and block processing. engineBlock reads the engine's
 * eight atomic fields in a fixed order, which every expected array here follows. set turns a plain
 * parameter value into the normalised value the host would send. DryProcessor sets mix to zero
 * before prepareToPlay, so each of its tests starts from a prepared engine that passes the input
 * through.
 */
#include "SkyrailAudioProcessor.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

// Fields in the order noise, tone, mix, freq, width, peak, input gain, output gain; relaxed loads
// are enough because the test reads on the same thread that wrote.
std::array<float, 8> engineBlock (const NoiseEngine& engine)
{
    return { engine.noiseDb.load (relaxed), engine.tone.load (relaxed),   engine.mix.load (relaxed),
             engine.freq.load (relaxed),    engine.width.load (relaxed),  engine.peakDb.load (relaxed),
             engine.inputGainDb.load (relaxed), engine.outputGainDb.load (relaxed) };
}

void set (SkyrailAudioProcessor& processor, const juce::String& id, float value)
{
    auto* p = processor.parameters.getParameter (id);
    // convertTo0to1 maps a real value such as 24 dB into the parameter's 0 to 1 range, and the
    // notifying setter lets the processor's listeners see the change.
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

juce::AudioBuffer<float> constantBuffer (int channels, int samples, float value)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, samples);
    return buffer;
}

/** A processor whose engine passes the input through: no noise in the mix, a flat peak filter. */
class DryProcessor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        set (processor, "mix", 0.0f);
        processor.prepareToPlay (48000.0, 512);
    }

    SkyrailAudioProcessor processor;
    juce::MidiBuffer midi;
};
} // namespace

TEST (SkyrailAudioProcessor, EngineKeepsItsOwnValuesUntilPreparedThenHoldsTheDefaults)
{
    SkyrailAudioProcessor processor;
    // Before prepareToPlay the engine holds its own freq of 20; after it, freq holds the parameter
    // default of 800 and the other fields are unchanged.
    const std::array<float, 8> engineOwn { -6, 0, 50, 20, 1, 0, 0, 0 };
    const std::array<float, 8> defaults { -6, 0, 50, 800, 1, 0, 0, 0 };

    EXPECT_EQ (engineBlock (processor.engine), engineOwn);
    processor.prepareToPlay (44100.0, 256);
    EXPECT_EQ (engineBlock (processor.engine), defaults);
    EXPECT_EQ (processor.engine.sampleRate, 44100.0f);
}

TEST (SkyrailAudioProcessor, ChangingOneParameterRefreshesAllEightEngineFields)
{
    SkyrailAudioProcessor processor;

    // Values changed behind the listener's back reach the engine with the next change of any one.
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::AudioParameterFloat*> (p); ranged->getParameterID() != "tone")
            *ranged = ranged->range.end;
    // Three engine fields are overwritten, so the check below shows that the single tone change
    // reloads them from the parameters.
    processor.engine.noiseDb = processor.engine.mix = processor.engine.freq = 1234.0f;

    set (processor, "tone", 2.0f);

    // Each of the other parameters was set to the end of its range (for example freq 20000 and the
    // gains 24 dB), and tone holds the 2 that was just set.
    const std::array<float, 8> expected { 0, 2, 100, 20000, 4, 24, 24, 24 };
    const auto actual = engineBlock (processor.engine);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1.0e-5f) << "field " << i;
}

TEST (SkyrailAudioProcessor, DeclaresStereoInputAndOutputBuses)
{
    SkyrailAudioProcessor processor;
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getLatencySamples(), 0);
}

TEST_F (DryProcessor, GainsScaleEverySampleByTheirDecibels)
{
    // Gains follow 10^(dB / 20): 24 dB gives 15.848932 and -24 dB gives 0.0630957, so 0.01 at +24
    // dB becomes about 0.158.
    const std::tuple<const char*, float, float> cases[] = {
        { "input", 0.0f, 1.0f },        { "input", 24.0f, 15.848932f }, { "input", -24.0f, 0.0630957f },
        { "output", 24.0f, 15.848932f }, { "output", -24.0f, 0.0630957f },
    };

    for (const auto& [id, db, gain] : cases)
    {
        SCOPED_TRACE (juce::String (id) + " " + juce::String (db));
        // Both gains are reset before each case, so only the gain being tested differs from 0 dB.
        set (processor, "input", 0.0f);
        set (processor, "output", 0.0f);
        set (processor, id, db);
        // The processor is prepared again after the parameters change, so each case starts from a
        // new prepare.
        processor.prepareToPlay (48000.0, 512);

        auto buffer = constantBuffer (2, 256, 0.01f);
        processor.processBlock (buffer, midi);
        // Only the last of the 256 samples is checked, in each channel.
        for (int c = 0; c < 2; ++c)
            EXPECT_NEAR (buffer.getSample (c, 255), 0.01f * gain, 1.0e-5f);
    }
}

TEST_F (DryProcessor, ZeroDecibelsMultipliesByExactlyOne)
{
    // At 0 dB, decibelsToGain must give exactly 1.0f, so the dry path changes no sample.
    EXPECT_EQ (juce::Decibels::decibelsToGain (processor.engine.inputGainDb.load()), 1.0f);
}

TEST_F (DryProcessor, ZeroSampleBlockStillRunsTheEngine)
{
    juce::AudioBuffer<float> empty (2, 0);
    processor.engine.freq = 5000.0f;
    processor.processBlock (empty, midi);

    // The engine's first coefficient is expected to equal the band-pass b0 divided by a0, which is
    // the fourth entry of the array.
    const auto expected = juce::dsp::IIR::ArrayCoefficients<float>::makeBandPass (48000.0, 5000.0f, 1.0f);
    EXPECT_EQ (processor.engine.bandPassFilters[0].getDesign().coefficients[0], expected[0] * (1.0f / expected[3]));
}

TEST_F (DryProcessor, MidiIsLeftUntouched)
{
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);
    auto buffer = constantBuffer (2, 64, 0.0f);
    processor.processBlock (buffer, midi);
    ASSERT_EQ (midi.getNumEvents(), 1);
    EXPECT_TRUE ((*midi.begin()).getMessage().isNoteOn());
}

TEST (SkyrailAudioProcessor, ExtraOutputChannelsAreSilencedBeforeTheGain)
{
    // The plug-in refuses mono in, stereo out; a wrapper that takes any layout reaches the
    // clearing step that guards against it.
    struct AnyLayoutProcessor : SkyrailAudioProcessor
    {
        bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
    } processor;

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (processor.setBusesLayout (layout));
    ASSERT_EQ (processor.getTotalNumInputChannels(), 1);

    set (processor, "mix", 0.0f);
    set (processor, "output", 24.0f);
    processor.prepareToPlay (48000.0, 64);
    auto buffer = constantBuffer (2, 64, 0.5f);
    juce::MidiBuffer midi;
    // The input bus has one channel, so output channel 1 holds the 0.5 that was written into it
    // but has no input of its own.
    processor.processBlock (buffer, midi);

    // Channel 1 is zero even after a 24 dB output gain, so the clearing happens before the gain;
    // channel 0 is 0.5 times about 15.85, which is above 1.
    EXPECT_EQ (buffer.getMagnitude (1, 0, 64), 0.0f);
    EXPECT_GT (buffer.getMagnitude (0, 0, 64), 1.0f);
}

TEST (SkyrailAudioProcessor, ProcessBlockRestoresTheFloatingPointControlRegister)
{
    SkyrailAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    auto buffer = constantBuffer (2, 64, 0.1f);
    juce::MidiBuffer midi;

    const auto before = _mm_getcsr();
    // Clears the bits in mask 0x8040, so any change processBlock makes to them and leaves in place
    // would show in the comparison.
    _mm_setcsr (before & ~0x8040u);
    const auto cleared = _mm_getcsr();
    processor.processBlock (buffer, midi);
    EXPECT_EQ (_mm_getcsr(), cleared);
    // Puts the register back as it was before the test, so later tests are not affected.
    _mm_setcsr (before);
}

