// The built plug-in as a host meets it: loaded from the build tree through the framework's VST3
// and LV2 hosting, with every answer and every sample passing through the format's wrapper.
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>

// Test names and messages show the format by its name.
void PrintTo (HostedFormat format, std::ostream* stream)
{
    *stream << PluginHost::getFormatName (format);
}

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numBlocks = 8;
constexpr int numParameters = 8;

// The plug-in's parameters, by the names a host shows, in the plug-in's own order.
enum Parameter
{
    noise,
    tone,
    mix,
    freq,
    width,
    peak,
    input,
    output
};

const char* const parameterNames[numParameters] = { "Noise", "Tone", "Mix",   "Freq",
                                                    "Width", "Peak", "Input", "Output" };

juce::StringArray getDefaultTexts (HostedFormat format)
{
    // A VST3 host asks the plug-in for its texts. LV2 has no such question: JUCE's LV2 host
    // writes the plain number itself.
    if (format == HostedFormat::vst3)
        return { "-6.00", "W", "50.00", "800.00", "1.00", "0", "0", "0" };

    return { "-6", "0", "50", "800", "1", "0", "0", "0" };
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, Parameter parameter)
{
    for (auto* candidate : plugin.getParameters())
        if (candidate->getName (64) == parameterNames[parameter])
            return candidate;

    return nullptr;
}

// Only called once the fixture has found all eight.
juce::AudioProcessorParameter& getParameter (juce::AudioPluginInstance& plugin, Parameter parameter)
{
    return *findParameter (plugin, parameter);
}

// A host moves a parameter with the hosted parameter's setValue; the value is found from a text.
void setParameter (juce::AudioPluginInstance& plugin, Parameter parameter, const juce::String& text)
{
    auto& hosted = getParameter (plugin, parameter);
    hosted.setValue (hosted.getValueForText (text));
}

// Sines of a different pitch in every channel: every sample differs from its neighbours.
juce::AudioBuffer<float> makeSignal (int numChannels, float amplitude)
{
    juce::AudioBuffer<float> signal (numChannels, numBlocks * blockSize);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < signal.getNumSamples(); ++i)
            signal.setSample (channel, i, amplitude * (float) std::sin (0.013 * (channel + 1) * i + 0.3));

    return signal;
}

struct Run
{
    juce::AudioBuffer<float> input;
    juce::AudioBuffer<float> output;
};

// Plays a signal through the plug-in block by block, as a host's audio callback does.
Run play (juce::AudioPluginInstance& plugin, int numChannels, float amplitude)
{
    Run run { makeSignal (numChannels, amplitude), {} };
    run.output.makeCopyOf (run.input);
    juce::MidiBuffer midi;

    for (int start = 0; start < run.output.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> block (run.output.getArrayOfWritePointers(), numChannels, start, blockSize);
        plugin.processBlock (block, midi);
    }

    return run;
}

// Parameter changes travel to the plug-in with the audio, and an LV2 plug-in reports its values
// back the same way: one block carries them.
void deliverParameterChanges (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> silence (plugin.getTotalNumOutputChannels(), blockSize);
    silence.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (silence, midi);
}

float largestDeviation (const Run& run, float gain)
{
    float largest = 0.0f;

    for (int channel = 0; channel < run.input.getNumChannels(); ++channel)
    {
        for (int i = 0; i < run.input.getNumSamples(); ++i)
        {
            const float expected = gain * run.input.getSample (channel, i);
            largest = std::max (largest, std::abs (run.output.getSample (channel, i) - expected));
        }
    }

    return largest;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;

    return true;
}

class HostedPluginTest : public ::testing::TestWithParam<HostedFormat>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ (host.getDescription().name, "Skyrail") << "the plug-in was not found in the build tree";
        plugin = createInstance();
        ASSERT_NE (plugin, nullptr);
        ASSERT_TRUE (host.runsTheBuiltBundle()) << "the plug-in did not come from the build tree";

        for (int i = 0; i < numParameters; ++i)
            ASSERT_NE (findParameter (*plugin, (Parameter) i), nullptr) << parameterNames[i];
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        auto instance = host.createInstance (sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    PluginHost host { GetParam() };
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_P (HostedPluginTest, PresentsItselfAsSkyrailByTallowmere)
{
    EXPECT_EQ (host.getDescription().name, "Skyrail");
    EXPECT_EQ (plugin->getName(), "Skyrail");
    EXPECT_EQ (host.getDescription().manufacturerName, "Tallowmere");
}

TEST_P (HostedPluginTest, ListsTheEightParametersWithTheirDefaultTexts)
{
    // A VST3 host keeps the plug-in's order and may add a bypass parameter of its own after it.
    // JUCE's LV2 host lists its bypass first and sorts the plug-in's parameters by their URIs,
    // so there the order is not the plug-in's to give.
    const bool keepsOrder = GetParam() == HostedFormat::vst3;
    const auto defaultTexts = getDefaultTexts (GetParam());

    for (int i = 0; i < numParameters; ++i)
    {
        SCOPED_TRACE (parameterNames[i]);
        EXPECT_EQ (getParameter (*plugin, (Parameter) i).getCurrentValueAsText(), defaultTexts[i]);

        if (keepsOrder)
        {
            EXPECT_EQ (plugin->getParameters()[i]->getName (64), juce::String (parameterNames[i]));
        }
    }
}

TEST_P (HostedPluginTest, AcceptsMatchingMonoOrStereoAndRefusesTheRest)
{
    using Set = juce::AudioChannelSet;

    struct LayoutCase
    {
        const char* name;
        Set in, out;
        bool acceptedAsVst3, acceptedAsLv2;
    };

    // An LV2 plug-in's audio ports are fixed in its bundle, so an LV2 host can only use the
    // default stereo layout.
    const LayoutCase cases[] = {
        { "stereo to stereo", Set::stereo(), Set::stereo(), true, true },
        { "mono to mono", Set::mono(), Set::mono(), true, false },
        { "mono to stereo", Set::mono(), Set::stereo(), false, false },
        { "stereo to mono", Set::stereo(), Set::mono(), false, false },
    };

    for (const auto& layoutCase : cases)
    {
        SCOPED_TRACE (layoutCase.name);
        const bool accepted = GetParam() == HostedFormat::vst3 ? layoutCase.acceptedAsVst3 : layoutCase.acceptedAsLv2;
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (layoutCase.in);
        layout.outputBuses.add (layoutCase.out);
        const auto before = instance->getBusesLayout();

        EXPECT_EQ (instance->checkBusesLayoutSupported (layout), accepted);
        EXPECT_EQ (instance->setBusesLayout (layout), accepted);
        EXPECT_TRUE (instance->getBusesLayout() == (accepted ? layout : before));

        if (! accepted)
            continue;

        // An accepted layout really carries audio: the dry signal comes through every channel.
        setParameter (*instance, mix, "0");
        instance->prepareToPlay (sampleRate, blockSize);
        EXPECT_LE (largestDeviation (play (*instance, layoutCase.out.size(), 0.5f), 1.0f), 1.0e-5f);
    }
}

TEST_P (HostedPluginTest, PassesTheInputUnchangedAtMixZero)
{
    // With the peak at 0 dB the peak filter is flat; only float rounding remains.
    setParameter (*plugin, mix, "0");
    plugin->prepareToPlay (sampleRate, blockSize);

    EXPECT_LE (largestDeviation (play (*plugin, 2, 0.5f), 1.0f), 1.0e-5f);
}

TEST_P (HostedPluginTest, InputGainOfSixDecibelsScalesTheDryOutput)
{
    setParameter (*plugin, mix, "0");
    setParameter (*plugin, input, "6");
    plugin->prepareToPlay (sampleRate, blockSize);

    const float amplitude = 0.5f;
    const auto gain = (float) std::pow (10.0, 6.0 / 20.0);

    EXPECT_LE (largestDeviation (play (*plugin, 2, amplitude), gain), 1.0e-4f * gain * amplitude);
}

TEST_P (HostedPluginTest, GivesFiniteAudibleNoiseAloneAtMixHundred)
{
    setParameter (*plugin, mix, "100");
    plugin->prepareToPlay (sampleRate, blockSize);

    // The input is thousands of times louder than the noise, so any trace of it would stand out.
    const auto run = play (*plugin, 2, 1000.0f);

    ASSERT_TRUE (allFinite (run.output));

    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE (channel);
        EXPECT_GT (run.output.getRMSLevel (channel, 0, run.output.getNumSamples()), 1.0e-3f);
        EXPECT_LT (run.output.getMagnitude (channel, 0, run.output.getNumSamples()), 1.0f);
    }
}

TEST_P (HostedPluginTest, StoresTheProcessorsOwnStateBlob)
{
    juce::MemoryBlock hostState;
    plugin->getStateInformation (hostState);
    const auto blob = host.extractPluginState (hostState);

    // The blob's magic number, 0x21324356 in little-endian order.
    const juce::uint8 magic[] = { 0x56, 0x43, 0x32, 0x21 };
    ASSERT_GE (blob.getSize(), sizeof (magic));
    EXPECT_EQ (std::memcmp (blob.getData(), magic, sizeof (magic)), 0);

    const auto document = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (document, nullptr);
    EXPECT_TRUE (document->hasTagName ("PARAMETERS"));
}

TEST_P (HostedPluginTest, StateFromOneInstanceRestoresInAnother)
{
    plugin->prepareToPlay (sampleRate, blockSize);

    const std::pair<Parameter, const char*> settings[] = { { noise, "-12" }, { mix, "25" },  { freq, "1000" },
                                                           { width, "2" },   { peak, "6" },  { input, "-3" },
                                                           { output, "3" } };
    for (const auto& [index, text] : settings)
        setParameter (*plugin, index, text);

    // Brown noise, the top of the colour range, whatever the format calls it.
    getParameter (*plugin, tone).setValue (1.0f);
    deliverParameterChanges (*plugin);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);

    auto restored = createInstance();
    ASSERT_NE (restored, nullptr);
    restored->prepareToPlay (sampleRate, blockSize);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    deliverParameterChanges (*restored);

    for (int i = 0; i < numParameters; ++i)
    {
        SCOPED_TRACE (parameterNames[i]);
        auto& original = getParameter (*plugin, (Parameter) i);
        auto& copy = getParameter (*restored, (Parameter) i);
        EXPECT_NE (original.getValue(), original.getDefaultValue());
        EXPECT_FLOAT_EQ (copy.getValue(), original.getValue());
        EXPECT_EQ (copy.getCurrentValueAsText(), original.getCurrentValueAsText());
    }

    // Saved again, the restored instance gives back the very blob it was given.
    const auto blob = host.extractPluginState (state);
    ASSERT_FALSE (blob.isEmpty());
    juce::MemoryBlock restoredState;
    restored->getStateInformation (restoredState);
    EXPECT_TRUE (host.extractPluginState (restoredState) == blob);
}

// A host may hold the VST3 and the LV2 in one process and load and unload each of them more than
// once (a plug-in scan, then a session). Neither may disturb the other: each binary keeps its own
// copy of the framework, and none of that copy's state may be shared through the symbols it exports.
TEST (HostedPluginFormats, LoadAndUnloadSideBySideInOneProcess)
{
    for (int round = 0; round < 8; ++round)
    {
        for (const auto format : { HostedFormat::vst3, HostedFormat::lv2 })
        {
            SCOPED_TRACE (PluginHost::getFormatName (format) + " in round " + juce::String (round));
            PluginHost host (format);
            juce::String error;
            auto instance = host.createInstance (sampleRate, blockSize, error);
            ASSERT_NE (instance, nullptr) << error;
            instance->prepareToPlay (sampleRate, blockSize);
            deliverParameterChanges (*instance);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Formats,
                          HostedPluginTest,
                          ::testing::Values (HostedFormat::vst3, HostedFormat::lv2),
                          [] (const auto& testInfo)
                          { return PluginHost::getFormatName (testInfo.param).toStdString(); });
} // namespace
