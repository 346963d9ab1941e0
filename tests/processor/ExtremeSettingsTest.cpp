// Every parameter at the ends of its range, alone and in the combinations that push the signal
// hardest, at every common sample rate, block size and channel count: the output must stay
// finite and within a bound that follows from the gains.
//
// The bound. With input |x| <= 1 and the gain factors gi (input), gn (noise level),
// gp (peak) and go (output):
// - after the input gain the dry signal is within gi;
// - the smoothed noise lies within 1.6 (the brown source spans -0.8 to +0.8, and the smoother's
//   DC blocker outputs no more than the span of its input); the band-pass, of unity gain at its
//   centre, has an impulse response whose absolute sum stays below 2.21 across the ranges of
//   frequency and width at these four sample rates, so the band-passed noise stays within
//   1.6 * 2.21 * gn, taken as noiseBound * gn with noiseBound = 4;
// - the crossfade is a convex mix, so the sum is within max (gi, noiseBound * gn);
// - the bell filter raises no frequency by more than gp, and its transients stay within
//   1.61 * gp (again the absolute sum of its impulse response), taken as peakMargin * gp with
//   peakMargin = 2;
// - the output gain multiplies by go.
// So |out| <= go * peakMargin * gp * max (gi, noiseBound * gn).
#include "SkyrailAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace
{
constexpr float noiseBound = 4.0f;
constexpr float peakMargin = 2.0f;

// Audio per case, rounded up to whole blocks.
constexpr double secondsPerCase = 0.5;

enum class End
{
    minimum,
    maximum
};

struct ParameterEnd
{
    const char* id;
    End end;
};

/** Parameters moved from their defaults to one end of their range; the rest keep their defaults. */
struct Setting
{
    const char* label;
    std::vector<ParameterEnd> ends;
};

std::vector<ParameterEnd> with (std::vector<ParameterEnd> ends, ParameterEnd extra)
{
    ends.push_back (extra);
    return ends;
}

const std::vector<Setting>& settings()
{
    constexpr auto min = End::minimum;
    constexpr auto max = End::maximum;
    // Loudest noise with nothing of the input, the highest and narrowest bell, both gains at +24 dB.
    const std::vector<ParameterEnd> allLoud { { "noise", max }, { "mix", max },   { "peak", max },
                                              { "width", min }, { "input", max }, { "output", max } };
    static const std::vector<Setting> table {
        { "defaults", {} },
        { "noiseMin", { { "noise", min } } },
        { "noiseMax", { { "noise", max } } },
        { "toneMin", { { "tone", min } } },
        { "toneMax", { { "tone", max } } },
        { "mixMin", { { "mix", min } } },
        { "mixMax", { { "mix", max } } },
        { "freqMin", { { "freq", min } } },
        { "freqMax", { { "freq", max } } },
        { "widthMin", { { "width", min } } },
        { "widthMax", { { "width", max } } },
        { "peakMin", { { "peak", min } } },
        { "peakMax", { { "peak", max } } },
        { "inputMin", { { "input", min } } },
        { "inputMax", { { "input", max } } },
        { "outputMin", { { "output", min } } },
        { "outputMax", { { "output", max } } },
        { "noiseMaxMixMax", { { "noise", max }, { "mix", max } } },
        { "peakMaxWidthMin", { { "peak", max }, { "width", min } } },
        { "inputMaxOutputMax", { { "input", max }, { "output", max } } },
        { "allLoud", allLoud },
        // The narrow filters at either end of the frequency range, where single-precision
        // filter designs are least accurate.
        { "allLoudFreqMin", with (allLoud, { "freq", min }) },
        { "allLoudFreqMax", with (allLoud, { "freq", max }) },
    };
    return table;
}

using Case = std::tuple<Setting, double, int, int>; // setting, sample rate, block size, channels

std::string caseName (const ::testing::TestParamInfo<Case>& info)
{
    const auto& [setting, rate, blockSize, channels] = info.param;
    return std::string (setting.label) + "_" + std::to_string (static_cast<int> (rate)) + "Hz_block"
         + std::to_string (blockSize) + (channels == 1 ? "_mono" : "_stereo");
}

float gainOf (SkyrailAudioProcessor& processor, const char* id)
{
    return juce::Decibels::decibelsToGain (processor.parameters.getRawParameterValue (id)->load());
}

class ExtremeSettings : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        const auto& [setting, rate, blockSize, channels] = GetParam();
        const auto layout = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (layout);
        buses.outputBuses.add (layout);
        ASSERT_TRUE (processor.setBusesLayout (buses));

        for (const auto& [id, end] : setting.ends)
            processor.parameters.getParameter (id)->setValueNotifyingHost (end == End::minimum ? 0.0f : 1.0f);

        processor.prepareToPlay (rate, blockSize);
    }

    float outputBound()
    {
        const float gi = gainOf (processor, "input");
        const float gn = gainOf (processor, "noise");
        const float gp = gainOf (processor, "peak");
        const float go = gainOf (processor, "output");
        return go * peakMargin * gp * std::max (gi, noiseBound * gn);
    }

    SkyrailAudioProcessor processor;
};
} // namespace

TEST_P (ExtremeSettings, OutputStaysFiniteAndWithinTheBoundOfItsGains)
{
    const auto& [setting, rate, blockSize, channels] = GetParam();
    const int numBlocks = static_cast<int> (std::ceil (secondsPerCase * rate / blockSize));
    const float bound = outputBound();

    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (42);
    float peak = 0.0f;

    for (int b = 0; b < numBlocks; ++b)
    {
        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (channel, i, 2.0f * random.nextFloat() - 1.0f);

        processor.processBlock (block, midi);

        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < blockSize; ++i)
            {
                const float sample = block.getSample (channel, i);
                ASSERT_TRUE (std::isfinite (sample))
                    << "block " << b << ", channel " << channel << ", sample " << i;
                peak = std::max (peak, std::abs (sample));
            }
    }

    EXPECT_LE (peak, bound);
}

INSTANTIATE_TEST_SUITE_P (Sweep,
                          ExtremeSettings,
                          ::testing::Combine (::testing::ValuesIn (settings()),
                                              ::testing::Values (44100.0, 48000.0, 96000.0, 192000.0),
                                              ::testing::Values (1, 17, 512, 4096),
                                              ::testing::Values (1, 2)),
                          caseName);
