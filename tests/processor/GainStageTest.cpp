// The two gain stages around the engine: the input gain scales only the dry signal, before the noise
// is added; the output gain scales everything. Both convert their decibels for every sample.
#include "SkyrailAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;

void set (SkyrailAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

float gainOf (float decibels)
{
    return std::pow (10.0f, 0.05f * decibels);
}

/** The constant part and the fluctuating part of one channel, past the filters' settling time. */
struct Level
{
    double mean = 0.0, rms = 0.0;
};

Level levelOf (const juce::AudioBuffer<float>& buffer, int channel)
{
    const int first = buffer.getNumSamples() / 10;
    const int count = buffer.getNumSamples() - first;
    const auto* samples = buffer.getReadPointer (channel, first);
    double sum = 0.0, squares = 0.0;

    for (int i = 0; i < count; ++i)
        sum += samples[i];

    const auto mean = sum / count;
    for (int i = 0; i < count; ++i)
        squares += (samples[i] - mean) * (samples[i] - mean);

    return { mean, std::sqrt (squares / count) };
}

/** One second of a constant signal through the processor. */
juce::AudioBuffer<float> processConstant (SkyrailAudioProcessor& processor, float value)
{
    juce::AudioBuffer<float> buffer (2, (int) sampleRate);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, buffer.getNumSamples());

    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    return buffer;
}

struct GainSetting
{
    const char* label;
    float inputDb, outputDb;
};

void PrintTo (const GainSetting& row, std::ostream* out) { *out << row.label; }

class GainStages : public ::testing::TestWithParam<GainSetting>
{
};
} // namespace

// A constant input through half dry, half noise: the band-pass leaves no constant part in the noise,
// so the output's mean is the dry path alone and its fluctuation is the noise alone. The noise is
// random, so its level is compared with the same processor's level at 0 dB, with room for chance.
TEST_P (GainStages, InputScalesOnlyTheDrySignalAndOutputScalesEverything)
{
    const auto& row = GetParam();
    SkyrailAudioProcessor processor;
    set (processor, noiseId, 0.0f);
    set (processor, mixId, 50.0f);
    set (processor, widthId, 0.5f);
    processor.prepareToPlay (sampleRate, (int) sampleRate);

    const auto reference = processConstant (processor, 0.5f);
    set (processor, inputId, row.inputDb);
    set (processor, outputId, row.outputDb);
    const auto scaled = processConstant (processor, 0.5f);

    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE (channel);
        const auto before = levelOf (reference, channel);
        const auto after = levelOf (scaled, channel);
        ASSERT_GT (before.rms, 1.0e-3);

        EXPECT_NEAR (before.mean, 0.25, 1.0e-3);
        EXPECT_NEAR (after.mean / 0.25, gainOf (row.inputDb) * gainOf (row.outputDb), 2.0e-2);

        // The output gain alone sets the noise level; chance moves it by a few percent at most.
        const auto noiseRatio = after.rms / before.rms / gainOf (row.outputDb);
        EXPECT_GT (noiseRatio, 0.8);
        EXPECT_LT (noiseRatio, 1.25);
    }
}

INSTANTIATE_TEST_SUITE_P (SkyrailAudioProcessor, GainStages,
                          ::testing::Values (GainSetting { "InputUp", 24.0f, 0.0f },
                                             GainSetting { "InputDown", -24.0f, 0.0f },
                                             GainSetting { "OutputUp", 0.0f, 24.0f },
                                             GainSetting { "OutputDown", 0.0f, -24.0f },
                                             GainSetting { "InputUpOutputDown", 12.0f, -12.0f },
                                             GainSetting { "InputDownOutputUp", -12.0f, 12.0f }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.label); });

namespace
{
struct FlippedGain
{
    const char* label;
    const juce::String* id;
};

void PrintTo (const FlippedGain& row, std::ostream* out) { *out << row.label; }

class GainChangedDuringABlock : public ::testing::TestWithParam<FlippedGain>
{
};

/** True when one channel of the block holds both levels: the gain changed between two of its samples. */
bool holdsBothLevels (const juce::AudioBuffer<float>& buffer, int channel, float low, float high)
{
    bool sawLow = false, sawHigh = false;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto sample = buffer.getSample (channel, i);
        sawLow = sawLow || std::abs (sample - low) < 1.0e-3f;
        sawHigh = sawHigh || std::abs (sample - high) < 1.0e-3f;
    }

    return sawLow && sawHigh;
}
} // namespace

// Another thread keeps flipping the gain between 0 and -24 dB while one long block is processed. A gain
// read and converted for every sample shows both levels inside one channel of the block; one read per
// block or per channel never does. The other thread may not get to run during a block on a busy
// machine, so the block is tried again a number of times.
TEST_P (GainChangedDuringABlock, AppliesFromTheNextSample)
{
    const auto& id = *GetParam().id;
    SkyrailAudioProcessor processor;
    set (processor, mixId, 0.0f);
    processor.prepareToPlay (sampleRate, 1 << 16);

    std::atomic<bool> stop { false };
    std::atomic<int> flips { 0 };
    std::thread host ([&] {
        for (int step = 0; ! stop.load(); ++step, ++flips)
            set (processor, id, step % 2 == 0 ? -24.0f : 0.0f);
    });

    while (flips.load() < 2)
        std::this_thread::yield();

    bool changedWithinABlock = false;

    for (int attempt = 0; attempt < 50 && ! changedWithinABlock; ++attempt)
    {
        juce::AudioBuffer<float> buffer (2, 1 << 16);
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 1.0f, buffer.getNumSamples());

        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        changedWithinABlock = holdsBothLevels (buffer, 0, gainOf (-24.0f), 1.0f)
                              || holdsBothLevels (buffer, 1, gainOf (-24.0f), 1.0f);
    }

    stop = true;
    host.join();
    EXPECT_TRUE (changedWithinABlock);
}

INSTANTIATE_TEST_SUITE_P (SkyrailAudioProcessor, GainChangedDuringABlock,
                          ::testing::Values (FlippedGain { "Input", &inputId }, FlippedGain { "Output", &outputId }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.label); });
