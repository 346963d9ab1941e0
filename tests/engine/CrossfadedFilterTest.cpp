/*
 * Tests `CrossfadedFilter` sample by sample against the framework's own IIR filter. Held on one
 * design, it must match that filter bit for bit. A new design must fade linearly over `fadeLength`
 * samples from the old filter into the new one, which starts from rest. Designs requested during a
 * fade wait, and only the latest is kept. `Plain` stands in for each design, `faded` reproduces
 * the blend formula, and `expectSamples` drives both side by side with exact float equality, so
 * each expectation must repeat the filter's arithmetic exactly.
 */
#include "CrossfadedFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Design = FilterDesign::Design;

// `filterRunning` sets this length on every filter under test, and `faded` divides by the same
// value, so the two must agree.
constexpr int fadeLength = 48;

// The two peaks and two band-passes at 48 kHz differ in frequency and width, so handing out the
// wrong design shows up as a mismatch.
const Design lowPeak = FilterDesign::peak (48000.0, 200.0f, 2.0f, 8.0f);
const Design highPeak = FilterDesign::peak (48000.0, 5000.0f, 0.5f, 4.0f);
const Design broadCut = FilterDesign::bandPass (48000.0, 1000.0f, 0.1f);
const Design narrowBand = FilterDesign::bandPass (48000.0, 3000.0f, 4.0f);

/** The framework's own single-precision filter running one design from rest. */
struct Plain
{
    explicit Plain (const Design& d)
    {
        const auto& c = d.coefficients;
        // The five stored values are b0, b1, b2, a1 and a2, already divided by a0, so a0 is passed
        // as 1.0 and the last two go to the feedback slots.
        filter.coefficients = new juce::dsp::IIR::Coefficients<float> ((float) c[0], (float) c[1], (float) c[2], 1.0f,
                                                                       (float) c[3], (float) c[4]);
        // The state is cleared so that a `Plain` stands for a design starting from rest, the way
        // the incoming filter of a fade starts.
        filter.reset();
    }
    float process (float x) { return filter.processSample (x); }
    juce::dsp::IIR::Filter<float> filter;
};

std::vector<float> noise (int length, int seed)
{
    juce::Random random (seed);
    std::vector<float> samples;
    for (int i = 0; i < length; ++i)
        samples.push_back (random.nextFloat() * 2.0f - 1.0f);
    return samples;
}

CrossfadedFilter filterRunning (const Design& design)
{
    CrossfadedFilter filter;
    filter.setFadeLength (fadeLength);
    filter.setDesign (design);
    return filter;
}

/** What a fade gives at its position-th sample (1 to fadeLength), from the two filters' outputs. */
float faded (float outgoing, float incoming, int position)
{
    // The share is computed as position times 1/fadeLength to match the filter's float operations
    // exactly; for example, position 12 gives 12 × (1/48) = 0.25, so the output is old + 0.25 ×
    // (new − old).
    const float share = (float) position * (1.0f / (float) fadeLength);
    return outgoing + share * (incoming - outgoing);
}

/** Runs the filter and an expectation side by side over the input, from sample `from` on. */
template <typename Expected>
void expectSamples (CrossfadedFilter& filter, const std::vector<float>& input, size_t from, size_t to,
                    Expected&& expected)
{
    for (size_t i = from; i < to; ++i)
        ASSERT_EQ (filter.processSample (input[i]), expected (input[i], i)) << "sample " << i;
}
} // namespace

TEST (CrossfadedFilter, HeldStillItIsTheFrameworkFilterBitForBit)
{
    for (const auto& design : { lowPeak, highPeak, broadCut, narrowBand })
    {
        auto filter = filterRunning (design);
        Plain plain (design);
        const auto input = noise (2000, 1);
        expectSamples (filter, input, 0, input.size(), [&] (float x, size_t) { return plain.process (x); });
        EXPECT_FALSE (filter.isFading());
    }
}

TEST (CrossfadedFilter, AChangeFadesLinearlyFromTheOldDesignToTheNewOneStartedFromRest)
{
    auto filter = filterRunning (lowPeak);
    Plain outgoing (lowPeak), incoming (highPeak);
    const auto input = noise (400, 2);
    // For the first 100 samples only the old design is running.
    expectSamples (filter, input, 0, 100, [&] (float x, size_t) { return outgoing.process (x); });

    filter.setDesign (highPeak);
    EXPECT_TRUE (filter.isFading());
    EXPECT_EQ (filter.getDesign(), highPeak);
    expectSamples (filter, input, 100, 100 + fadeLength,
                   [&] (float x, size_t i)
                   {
                       const float old = outgoing.process (x);
                       // `i - 99` makes sample 100 fade position 1 and sample 147 position 48, so
                       // the very first faded sample already carries 1/48 of the new output.
                       // `incoming` has processed nothing before sample 100, so it models the new
                       // design started from rest.
                       return faded (old, incoming.process (x), (int) (i - 99));
                   });

    // After exactly `fadeLength` samples the fade is over, and from here on only the new design is
    // heard.
    EXPECT_FALSE (filter.isFading());
    expectSamples (filter, input, 100 + fadeLength, input.size(),
                   [&] (float x, size_t) { return incoming.process (x); });
}

TEST (CrossfadedFilter, DesignsAskedForDuringAFadeWaitAndOnlyTheLatestFollows)
{
    auto filter = filterRunning (lowPeak);
    // `latest` stays untouched until its own fade begins, so it too starts from rest.
    Plain first (lowPeak), second (highPeak), latest (narrowBand);
    const auto input = noise (400, 3);
    expectSamples (filter, input, 0, 50, [&] (float x, size_t) { return first.process (x); });

    filter.setDesign (highPeak);
    expectSamples (filter, input, 50, 60,
                   [&] (float x, size_t i)
                   {
                       const float old = first.process (x);
                       return faded (old, second.process (x), (int) (i - 49));
                   });
    filter.setDesign (broadCut);
    // `broadCut` is replaced before its fade ever begins, so it never reaches the output.
    filter.setDesign (narrowBand);
    // `getDesign` already reports the latest request while the earlier fade is still running.
    EXPECT_EQ (filter.getDesign(), narrowBand);

    // The first fade runs to its end undisturbed, then the next starts from rest at once.
    expectSamples (filter, input, 60, 50 + fadeLength,
                   [&] (float x, size_t i)
                   {
                       const float old = first.process (x);
                       return faded (old, second.process (x), (int) (i - 49));
                   });
    expectSamples (filter, input, 50 + fadeLength, 50 + 2 * fadeLength,
                   [&] (float x, size_t i)
                   {
                       const float old = second.process (x);
                       // The second fade begins at sample 98, where `i - 49 - fadeLength` is 1.
                       // Its outgoing filter is `second`, which keeps the state it built up since
                       // sample 50.
                       return faded (old, latest.process (x), (int) (i - 49 - fadeLength));
                   });
    EXPECT_FALSE (filter.isFading());
    expectSamples (filter, input, 50 + 2 * fadeLength, input.size(),
                   [&] (float x, size_t) { return latest.process (x); });
}

TEST (CrossfadedFilter, AskingAgainForTheDesignBeingFadedToCancelsTheWait)
{
    auto filter = filterRunning (lowPeak);
    const auto input = noise (200, 4);
    filter.processSample (input[0]);
    filter.setDesign (highPeak);
    filter.setDesign (narrowBand);
    // Asking again for `highPeak`, the design already being faded to, drops the waiting
    // `narrowBand`, so samples 1 to 48 finish the one fade and nothing follows it.
    filter.setDesign (highPeak);

    for (int i = 1; i <= fadeLength; ++i)
        filter.processSample (input[(size_t) i]);
    EXPECT_FALSE (filter.isFading());
    EXPECT_EQ (filter.getDesign(), highPeak);
}

TEST (CrossfadedFilter, AFilterAtRestTakesANewDesignAtOnce)
{
    auto filter = filterRunning (lowPeak);
    const auto input = noise (300, 5);
    for (size_t i = 0; i < 100; ++i)
        filter.processSample (input[i]);

    // After a reset the filter is at rest, so a new design takes over at once without a fade and
    // matches a fresh `Plain` from sample 100 on.
    filter.reset();
    filter.setDesign (highPeak);
    EXPECT_FALSE (filter.isFading());
    Plain fresh (highPeak);
    expectSamples (filter, input, 100, input.size(), [&] (float x, size_t) { return fresh.process (x); });
}

TEST (CrossfadedFilter, AResetEndsAFadeAtRestWithTheLatestDesign)
{
    // Covers a reset during a plain fade and a reset while a further design is waiting behind the
    // fade.
    for (bool waiting : { false, true })
    {
        SCOPED_TRACE (waiting ? "with a design waiting" : "fading");
        auto filter = filterRunning (lowPeak);
        const auto input = noise (300, 6);
        for (size_t i = 0; i < 50; ++i)
            filter.processSample (input[i]);
        filter.setDesign (highPeak);
        filter.processSample (input[50]);
        if (waiting)
            filter.setDesign (narrowBand);

        filter.reset();
        // Whichever design was requested last is the one the reset lands on.
        const auto latest = waiting ? narrowBand : highPeak;
        EXPECT_FALSE (filter.isFading());
        EXPECT_EQ (filter.getDesign(), latest);
        Plain fresh (latest);
        expectSamples (filter, input, 51, input.size(), [&] (float x, size_t) { return fresh.process (x); });
    }
}

TEST (CrossfadedFilter, ADesignThatCannotBeMadeIsIgnored)
{
    auto filter = filterRunning (lowPeak);
    filter.processSample (0.5f);
    // A sample rate of 0 yields coefficients that are not finite, so the filter keeps `lowPeak`
    // and does not start a fade.
    filter.setDesign (FilterDesign::bandPass (0.0, 1000.0f, 1.0f));
    EXPECT_FALSE (filter.isFading());
    EXPECT_EQ (filter.getDesign(), lowPeak);
}

TEST (CrossfadedFilter, ANonFiniteValueShowsUntilAReset)
{
    auto filter = filterRunning (lowPeak);
    EXPECT_TRUE (filter.isFinite());
    filter.processSample (std::numeric_limits<float>::quiet_NaN());
    filter.processSample (0.0f);
    filter.processSample (0.0f);
    // Feeding zeros afterwards cannot clear the NaN from the filter state.
    EXPECT_FALSE (filter.isFinite()) << "the state holds the NaN, so every output after it does too";

    filter.reset();
    EXPECT_TRUE (filter.isFinite());
    // With the state cleared, an input of 1 gives y = b0 × 1, so the first output equals b0
    // rounded to float.
    EXPECT_EQ (filter.processSample (1.0f), (float) lowPeak.coefficients[0]);
}

TEST (CrossfadedFilter, DesignsSinglePrecisionCannotHoldRunInDouble)
{
    // At 384 kHz this 20.01 Hz band-pass is marked precise, meaning it must run in double; the
    // reference is therefore a double filter whose output is rounded to float.
    const auto design = FilterDesign::bandPass (384000.0, 20.01f, 4.0f);
    ASSERT_TRUE (design.precise);
    auto filter = filterRunning (design);

    juce::dsp::IIR::Filter<double> precise;
    const auto& c = design.coefficients;
    // Unlike in `Plain`, the coefficients are passed in double without rounding to float.
    precise.coefficients = new juce::dsp::IIR::Coefficients<double> (c[0], c[1], c[2], 1.0, c[3], c[4]);
    precise.reset();

    const auto input = noise (5000, 7);
    expectSamples (filter, input, 0, input.size(), [&] (float x, size_t) { return (float) precise.processSample (x); });
}
