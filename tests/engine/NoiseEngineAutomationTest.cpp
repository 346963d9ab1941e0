#include "EngineSeeding.h"
#include "NoiseEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <vector>

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

struct Settings
{
    float freq, width, peakDb;
};

juce::String describe (const Settings& s)
{
    return juce::String (s.freq) + " Hz/width " + juce::String (s.width) + "/" + juce::String (s.peakDb) + " dB";
}

/** The input the engine filters: white noise, or a sine at some frequency, both of amplitude 0.5. */
struct Input
{
    const char* label;
    float mix;
    /** 0 for white noise; otherwise the sine's frequency, from the settings jumped from and to. */
    std::function<double (double rate, const Settings& from, const Settings& to)> sineFrequency;
};

double cappedAt (double rate, float freq)
{
    return std::min ((double) freq, (double) (NoiseEngine::capFrequencyRatio * (float) rate));
}

// mix 0: the output is the peak filter of the input. mix 100: the peak filter of band-passed
// noise, so both filters' transitions are heard.
const Input inputs[] = {
    { "white noise, dry only", 0.0f, [] (double, const Settings&, const Settings&) { return 0.0; } },
    { "band-passed noise only", 100.0f, [] (double, const Settings&, const Settings&) { return 0.0; } },
    { "sine at the old centre", 0.0f,
      [] (double rate, const Settings& from, const Settings&) { return cappedAt (rate, from.freq); } },
    { "sine at the new centre", 0.0f,
      [] (double rate, const Settings&, const Settings& to) { return cappedAt (rate, to.freq); } },
    { "sine near the top of the band", 0.0f,
      [] (double rate, const Settings&, const Settings&) { return std::min (0.45 * rate, 20000.0); } },
};

using Schedule = std::function<Settings (int block)>;

/** Runs a mono engine over `blocks` blocks of the input, with the settings the schedule gives
    each block, and returns the output's largest magnitude (infinity if anything is not finite). */
float runPeak (double rate, int blockSize, int blocks, const Input& input, double sineFrequency,
               const Schedule& schedule)
{
    NoiseEngine engine;
    seedEngine (engine, 1, 2, 3);
    engine.noiseDb = 0.0f;
    engine.mix = input.mix;

    const auto apply = [&] (int block)
    {
        const auto s = schedule (block);
        engine.freq = s.freq;
        engine.width = s.width;
        engine.peakDb = s.peakDb;
    };
    apply (0);
    engine.prepare (rate);

    juce::Random noise (7);
    juce::AudioBuffer<float> buffer (1, blockSize);
    float peak = 0.0f;
    long n = 0;
    for (int block = 0; block < blocks; ++block)
    {
        apply (block);
        auto* samples = buffer.getWritePointer (0);
        for (int i = 0; i < blockSize; ++i, ++n)
            samples[i] =
                sineFrequency > 0.0
                    ? 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * sineFrequency * (double) n / rate)
                    : noise.nextFloat() - 0.5f;
        engine.process (buffer);
        for (int i = 0; i < blockSize; ++i)
        {
            if (! std::isfinite (samples[i]))
                return infinity;
            peak = std::max (peak, std::abs (samples[i]));
        }
    }
    return peak;
}

/** Enough blocks for the slowest filter (20 Hz, width 4: a time constant of 64 ms) to settle
    on both sides of a change in the middle, and at least eight. */
int blocksFor (double rate, int blockSize)
{
    return std::max (8, (int) std::ceil (0.6 * rate / blockSize));
}

// The output of an automated filter may not rise above what the settings it visits give held
// still on the same input by more than this. Carried into the new design, the filters' state
// burst to 26 times (a width jump at 1 kHz) and to more than a thousand near the top of the band.
constexpr float allowance = 2.0f;

struct Jump
{
    Settings from, to;
};

const Jump jumps[] = {
    { { 1000.0f, 4.0f, 24.0f }, { 1000.0f, 0.1f, 24.0f } }, // narrow to broad, where the burst was found
    { { 1000.0f, 4.0f, 12.0f }, { 1000.0f, 0.1f, 12.0f } },
    { { 20000.0f, 4.0f, 24.0f }, { 20.0f, 0.1f, 24.0f } }, // narrow and high to broad and low
    { { 20000.0f, 4.0f, 24.0f }, { 20.0f, 4.0f, 24.0f } }, // to the slowest filter
    { { 20.0f, 4.0f, 0.0f }, { 1000.0f, 0.1f, 24.0f } },   // neutral to a broad boost
    { { 20.0f, 0.1f, 0.5f }, { 20000.0f, 4.0f, 24.0f } },  // a small peak to the top
};

const int blockSizes[] = { 1, 64, 512, 4096 };

class NoiseEngineAutomationAtRate : public ::testing::TestWithParam<double>
{
protected:
    /** The larger held-still peak of the two settings, and the automated peak. */
    void expectWithinAllowance (const char* pattern, int blockSize, const Jump& jump,
                                const std::function<bool (int, int)>& toAtBlock)
    {
        const double rate = GetParam();
        const int blocks = blocksFor (rate, blockSize);
        for (const auto& input : inputs)
        {
            SCOPED_TRACE (juce::String (pattern) + ", " + input.label + ", " + describe (jump.from) + " -> " +
                          describe (jump.to) + ", blocks of " + juce::String (blockSize));
            const double sine = input.sineFrequency (rate, jump.from, jump.to);
            const float heldStill =
                std::max (runPeak (rate, blockSize, blocks, input, sine, [&] (int) { return jump.from; }),
                          runPeak (rate, blockSize, blocks, input, sine, [&] (int) { return jump.to; }));
            const float automated =
                runPeak (rate, blockSize, blocks, input, sine,
                         [&] (int block) { return toAtBlock (block, blocks) ? jump.to : jump.from; });
            ASSERT_TRUE (std::isfinite (heldStill) && heldStill > 0.0f);
            expectWithinAllowance (automated, heldStill);
        }
    }

    void expectWithinAllowance (float automated, float heldStill)
    {
        EXPECT_LE (automated, allowance * heldStill) << "held still " << heldStill << ", automated " << automated;
        worstRatio = std::max (worstRatio, automated / heldStill);
    }

    void TearDown() override { std::cout << "largest ratio of automated to held-still peak: " << worstRatio << "\n"; }

    float worstRatio = 0.0f;
};

/** Block size 1 costs a design per sample: at the highest rates it runs for a fraction of the time. */
bool tooSlow (double rate, int blockSize)
{
    return blockSize == 1 && rate > 48000.0;
}
} // namespace

TEST_P (NoiseEngineAutomationAtRate, ASingleChangeStaysWithinTwiceTheHeldStillPeaks)
{
    for (int blockSize : blockSizes)
        if (! tooSlow (GetParam(), blockSize))
            for (const auto& jump : jumps)
                expectWithinAllowance ("single change", blockSize, jump,
                                       [] (int block, int blocks) { return block >= blocks / 2; });
}

TEST_P (NoiseEngineAutomationAtRate, SquareWavesAtEveryBlockStayWithinTwiceTheHeldStillPeaks)
{
    for (int blockSize : blockSizes)
        if (! tooSlow (GetParam(), blockSize))
            for (const auto& jump : jumps)
                expectWithinAllowance ("square wave", blockSize, jump, [] (int block, int) { return block % 2 == 1; });
}

TEST_P (NoiseEngineAutomationAtRate, RandomJumpsStayWithinTwiceTheLoudestHeldStillPeak)
{
    // Random jumps among the settings of the table above, at every block; in blocks of one
    // sample, a change at every sample.
    std::vector<Settings> visited;
    for (const auto& jump : jumps)
        visited.insert (visited.end(), { jump.from, jump.to });

    const double rate = GetParam();
    for (int blockSize : { 1, 64, 4096 })
    {
        const int blocks = tooSlow (rate, blockSize) ? (int) (0.05 * rate) : blocksFor (rate, blockSize);
        for (const auto& input : inputs)
        {
            SCOPED_TRACE (juce::String (input.label) + ", blocks of " + juce::String (blockSize));
            const double sine = input.sineFrequency (rate, visited.front(), visited.back());
            float heldStill = 0.0f;
            for (const auto& s : visited)
                heldStill =
                    std::max (heldStill, runPeak (rate, blockSize, blocks, input, sine, [&] (int) { return s; }));

            juce::Random random (99);
            std::vector<Settings> schedule;
            for (int block = 0; block < blocks; ++block)
                schedule.push_back (visited[(size_t) random.nextInt ((int) visited.size())]);
            const float automated =
                runPeak (rate, blockSize, blocks, input, sine, [&] (int block) { return schedule[(size_t) block]; });
            expectWithinAllowance (automated, heldStill);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, NoiseEngineAutomationAtRate,
                          ::testing::Values (8000.0, 11025.0, 32000.0, 44100.0, 48000.0, 96000.0, 192000.0, 352800.0,
                                             384000.0),
                          [] (const auto& rate) { return std::to_string ((int) rate.param) + "Hz"; });

namespace
{
void fillInput (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}
} // namespace

// A non-finite value in a filter's state is cleared at the end of the block in which it shows,
// so the next block is finite again: in the input (every peak filter of the channels it
// reaches) or in the noise level (every band-pass filter), held still or in the middle of a
// fade between designs.
TEST (NoiseEngineRecovery, EveryFilterRecoversAfterOneBlock)
{
    enum class Poison
    {
        input,
        noiseLevel
    };
    for (auto where : { Poison::input, Poison::noiseLevel })
        for (int channels : { 1, 2 })
            for (bool fading : { false, true })
                for (float poison : { notANumber, infinity, -infinity })
                {
                    // Only +inf poisons through the level: NaN and -inf decibels give a gain of 0.
                    if (where == Poison::noiseLevel && poison != infinity)
                        continue;
                    SCOPED_TRACE (juce::String (where == Poison::input ? "input" : "noise level") + ", " +
                                  juce::String (channels) + " channels, " + (fading ? "fading, " : "") +
                                  juce::String (poison));
                    NoiseEngine engine;
                    engine.peakDb = 12.0f;
                    engine.mix = 50.0f;
                    engine.prepare (48000.0);

                    juce::Random input (5);
                    juce::AudioBuffer<float> buffer (channels, 256);
                    fillInput (buffer, input);
                    engine.process (buffer);

                    if (fading)
                        engine.freq = 2000.0f;
                    fillInput (buffer, input);
                    if (where == Poison::input)
                        buffer.setSample (channels - 1, 100, poison);
                    else
                        engine.noiseDb = poison;
                    engine.process (buffer);
                    EXPECT_FALSE (allFinite (buffer)) << "the poison must reach the output to be a test";
                    engine.noiseDb = -6.0f;

                    for (int block = 0; block < 3; ++block)
                    {
                        fillInput (buffer, input);
                        engine.process (buffer);
                        ASSERT_TRUE (allFinite (buffer)) << "block " << block << " after the poison";
                        EXPECT_GT (buffer.getMagnitude (0, 256), 0.0f);
                    }
                }
}

TEST (NoiseEngineRecovery, ImpossibleSampleRatesAndDesignsLeaveTheOutputFinite)
{
    struct Case
    {
        const char* label;
        double rate;
        float freq, width;
    };
    const Case cases[] = {
        { "rate 0", 0.0, 800.0f, 1.0f },
        { "negative rate", -44100.0, 800.0f, 1.0f },
        { "NaN rate", (double) notANumber, 800.0f, 1.0f },
        { "infinite rate", (double) infinity, 800.0f, 1.0f },
        { "freq 0", 48000.0, 0.0f, 1.0f },
        { "NaN freq", 48000.0, notANumber, 1.0f },
        { "width 0", 48000.0, 800.0f, 0.0f },
        { "NaN width", 48000.0, 800.0f, notANumber },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        NoiseEngine engine;
        engine.peakDb = 12.0f;
        engine.prepare (48000.0);
        engine.freq = c.freq;
        engine.width = c.width;
        engine.prepare (c.rate);

        juce::Random input (9);
        juce::AudioBuffer<float> buffer (2, 512);
        for (int block = 0; block < 4; ++block)
        {
            fillInput (buffer, input);
            engine.process (buffer);
            ASSERT_TRUE (allFinite (buffer)) << "block " << block;
        }
    }
}
