#include "EngineSeeding.h"
#include "NoiseEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

void fillInput (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
}

/** The largest magnitude in the buffer, or infinity if any sample is not finite. */
float peakOf (const juce::AudioBuffer<float>& buffer)
{
    float peak = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float v = buffer.getSample (c, i);
            if (! std::isfinite (v))
                return infinity;
            peak = std::max (peak, std::abs (v));
        }
    return peak;
}

struct Settings
{
    float freq, width, peakDb;
};

void apply (NoiseEngine& engine, const Settings& s)
{
    engine.freq = s.freq;
    engine.width = s.width;
    engine.peakDb = s.peakDb;
}

/** Runs `seconds` of stereo audio (random input in +-1, full noise level, the given mix) and
    returns the output's peak; `settingsForBlock` chooses the settings of every block. */
template <typename Choose>
float runPeak (double rate, int blockSize, float mix, float seconds, Choose&& settingsForBlock)
{
    NoiseEngine engine;
    seedEngine (engine, 1, 2, 3);
    engine.noiseDb = 0.0f;
    engine.mix = mix;
    apply (engine, settingsForBlock (0));
    engine.prepare (rate);

    juce::Random input (7);
    juce::AudioBuffer<float> buffer (2, blockSize);
    float peak = 0.0f;
    const int blocks = (int) (seconds * rate / blockSize);
    for (int block = 0; block < blocks && std::isfinite (peak); ++block)
    {
        apply (engine, settingsForBlock (block));
        fillInput (buffer, input);
        engine.process (buffer);
        peak = std::max (peak, peakOf (buffer));
    }
    return peak;
}

struct Automation
{
    const char* label;
    Settings low, high;
    float mix;
};

const Automation squareWaves[] = {
    { "FreqAtWidth4Peak24", { 20.0f, 4.0f, 24.0f }, { 20000.0f, 4.0f, 24.0f }, 100.0f },
    { "FreqAtWidth4NeutralPeakDryOnly", { 20.0f, 4.0f, 0.0f }, { 20000.0f, 4.0f, 0.0f }, 0.0f },
    { "FreqAtWidthPoint1", { 20.0f, 0.1f, 24.0f }, { 20000.0f, 0.1f, 24.0f }, 50.0f },
    { "WidthAtTheBottom", { 20.0f, 0.1f, 24.0f }, { 20.0f, 4.0f, 24.0f }, 50.0f },
    { "PeakAtTheBottom", { 20.0f, 4.0f, 0.0f }, { 20.0f, 4.0f, 24.0f }, 50.0f },
    { "EverythingAtOnce", { 20.0f, 0.1f, 0.0f }, { 20000.0f, 4.0f, 24.0f }, 50.0f },
};
} // namespace

// A jump of design moves the energy held in a filter to the new frequency, so the output may
// ring above what either setting gives held still; it may not pump up. The filters carried
// their transposed state unchanged from one design into the next, and reached 1e38 and NaN
// within a fraction of a second; rebuilt as a direct form I transition they still reached 1e8.
// The bound: eight times the larger held-still peak of the settings visited, on the same input
// (a broad 24 dB peak jumping between 20 Hz and 20 kHz rings to about five times).
constexpr float ringingAllowance = 8.0f;

TEST (NoiseEngineAutomation, SquareWavesBetweenTheEndsStayBoundedByTheHeldStillPeaks)
{
    for (double rate : { 48000.0, 384000.0 })
        for (int blockSize : { 64, 512 })
            for (const auto& automation : squareWaves)
            {
                SCOPED_TRACE (juce::String (automation.label) + " at " + juce::String (rate) + " Hz, blocks of "
                              + juce::String (blockSize));
                const auto low = [&] (int) { return automation.low; };
                const auto high = [&] (int) { return automation.high; };
                const auto square = [&] (int block) { return block % 2 == 0 ? automation.low : automation.high; };

                const float heldStill = std::max (runPeak (rate, blockSize, automation.mix, 1.0f, low),
                                                  runPeak (rate, blockSize, automation.mix, 1.0f, high));
                const float automated = runPeak (rate, blockSize, automation.mix, 10.0f, square);
                ASSERT_TRUE (std::isfinite (heldStill));
                EXPECT_LT (automated, ringingAllowance * heldStill) << "held still " << heldStill;
            }
}

TEST (NoiseEngineAutomation, RandomJumpsStayBoundedByTheLoudestHeldStillPeak)
{
    for (double rate : { 48000.0, 384000.0 })
        for (int blockSize : { 64, 512 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (blockSize));
            juce::Random random (99);
            const auto jump = [&] (int) {
                return Settings { 20.0f * std::pow (1000.0f, random.nextFloat()), 0.1f + 3.9f * random.nextFloat(),
                                  24.0f * random.nextFloat() };
            };
            const float automated = runPeak (rate, blockSize, 50.0f, 10.0f, jump);

            // The loudest settings held still: a 24 dB peak, broad or narrow, across the range.
            float heldStill = 0.0f;
            for (float f : { 20.0f, 632.0f, 20000.0f })
                for (float q : { 0.1f, 4.0f })
                    heldStill = std::max (heldStill, runPeak (rate, blockSize, 50.0f, 1.0f, [&] (int) { return Settings { f, q, 24.0f }; }));

            EXPECT_LT (automated, ringingAllowance * heldStill) << "held still " << heldStill;
        }
}

TEST (NoiseEngineAutomation, ARoundTripThroughAnotherDesignLeavesEveryFilterWhereItWas)
{
    // A change of design carries each filter's state over from the signal it filtered, both
    // ways: to another design and straight back (empty blocks redesign without drawing noise),
    // the filters carry on as if nothing had happened, to rounding.
    NoiseEngine direct, automated;
    for (auto* engine : { &direct, &automated })
    {
        seedEngine (*engine, 4, 5, 6);
        engine->noiseDb = -12.0f;
        engine->mix = 60.0f;
        engine->peakDb = 12.0f;
        engine->freq = 1000.0f;
        engine->prepare (48000.0);
    }

    juce::Random input (3);
    juce::AudioBuffer<float> empty (2, 0);
    for (int block = 0; block < 20; ++block)
    {
        if (block == 10)
            for (float detour : { 5000.0f, 1000.0f })
            {
                automated.freq = detour;
                automated.process (empty);
            }

        juce::AudioBuffer<float> a (2, 256);
        fillInput (a, input);
        auto b = a;
        direct.process (a);
        automated.process (b);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_NEAR (a.getSample (c, i), b.getSample (c, i), 1.0e-5f) << "block " << block << " sample " << i;
    }
}

namespace
{
enum class Poisoned { bandPass, peak };

struct PoisonCase
{
    Poisoned filter;
    int channels;
    size_t slot;
    float poison;
};
} // namespace

// A non-finite value in any filter's state is cleared at the end of the block in which it
// shows, so the next block is finite again.
TEST (NoiseEngineRecovery, EveryFilterOfEverySlotRecoversAfterOneBlock)
{
    for (auto filter : { Poisoned::bandPass, Poisoned::peak })
        for (int channels : { 1, 2 })
            for (size_t slot = 0; slot < (size_t) channels; ++slot)
                for (float poison : { notANumber, infinity, -infinity })
                {
                    SCOPED_TRACE ((filter == Poisoned::bandPass ? juce::String ("band-pass") : juce::String ("peak"))
                                  + " slot " + juce::String ((int) slot) + " of " + juce::String (channels) + ", "
                                  + juce::String (poison));
                    NoiseEngine engine;
                    engine.peakDb = 12.0f;
                    engine.mix = 50.0f;
                    engine.prepare (48000.0);

                    juce::Random input (5);
                    juce::AudioBuffer<float> buffer (channels, 256);
                    fillInput (buffer, input);
                    engine.process (buffer);

                    auto& poisoned = filter == Poisoned::bandPass ? engine.bandPassFilters[slot] : engine.peakFilters[slot];
                    poisoned.reset (poison);
                    fillInput (buffer, input);
                    engine.process (buffer);
                    EXPECT_FALSE (std::isfinite (peakOf (buffer))) << "the poison must reach the output to be a test";

                    for (int block = 0; block < 3; ++block)
                    {
                        fillInput (buffer, input);
                        engine.process (buffer);
                        ASSERT_TRUE (std::isfinite (peakOf (buffer))) << "block " << block << " after the poison";
                    }
                }
}

TEST (NoiseEngineRecovery, ANonFiniteNoiseLevelForOneBlockLeavesTheBandPassUsable)
{
    NoiseEngine engine;
    engine.mix = 100.0f;
    engine.prepare (48000.0);

    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    engine.noiseDb = infinity;
    engine.process (buffer);

    engine.noiseDb = -6.0f;
    for (int block = 0; block < 3; ++block)
    {
        buffer.clear();
        engine.process (buffer);
        ASSERT_TRUE (std::isfinite (peakOf (buffer))) << "block " << block;
        EXPECT_GT (peakOf (buffer), 0.0f);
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
            ASSERT_TRUE (std::isfinite (peakOf (buffer))) << "block " << block;
        }
    }
}
