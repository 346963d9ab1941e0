#include "EngineSeeding.h"
#include "RandomRewind.h"
#include "ReferenceNoiseEngine.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
constexpr int valuesPerBlock = 20001;
}

TEST (BrownNoiseSource, NewSourceHoldsAWholeFirstBlockStartingAtADraw)
{
    BrownNoiseSource source;
    ASSERT_EQ (source.rawBlock.size(), (size_t) valuesPerBlock);
    EXPECT_TRUE (source.rawBlock.front() >= 0.0f && source.rawBlock.front() < 1.0f);
    EXPECT_EQ (source.blockMin, *std::min_element (source.rawBlock.begin(), source.rawBlock.end()));
    EXPECT_EQ (source.blockMax, *std::max_element (source.rawBlock.begin(), source.rawBlock.end()));
}

TEST (BrownNoiseSource, ConstructorWalksTheFirstBlockFromOneDraw)
{
    // Several new sources, each from a seed of its own that the framework chose.
    for (int source = 0; source < 4; ++source)
    {
        BrownNoiseSource fresh;
        const auto start = seedBefore (fresh.random.getSeed(), valuesPerBlock);
        SCOPED_TRACE ("started from seed " + juce::String (start));
        reference::Brown expected (start);

        ASSERT_EQ (fresh.rawBlock, expected.raw);
        ASSERT_EQ (fresh.blockMin, expected.lowest);
        ASSERT_EQ (fresh.blockMax, expected.highest);
        ASSERT_EQ (fresh.readPosition, 0u);
        // Past the first join, so that the walk of the second block is checked too.
        for (int i = 0; i < valuesPerBlock + 100; ++i)
            ASSERT_EQ (fresh.nextSample(), expected.next()) << "value " << i;
    }
}

TEST (BrownNoiseSource, EveryBlockSpansExactlyMinusToPlusPointEight)
{
    BrownNoiseSource source;

    for (int block = 0; block < 3; ++block)
    {
        float lowest = 1.0f, highest = -1.0f;
        for (int i = 0; i < valuesPerBlock; ++i)
        {
            const float value = source.nextSample();
            lowest = std::min (lowest, value);
            highest = std::max (highest, value);
        }
        EXPECT_EQ (lowest, -0.8f) << "block " << block;
        EXPECT_EQ (highest, 0.8f) << "block " << block;
    }
}

TEST (BrownNoiseSource, MatchesAWholeBlockImplementationBitForBitAcrossJoins)
{
    constexpr juce::int64 seed = 20001;
    BrownNoiseSource source;
    restartBrown (source, seed);
    reference::Brown expected (seed);

    for (int i = 0; i < 5 * valuesPerBlock + 7; ++i)
        ASSERT_EQ (source.nextSample(), expected.next()) << "value " << i;
}

TEST (BrownNoiseSource, NextBlockStartsAtADrawPlusThePreviousLastRawValue)
{
    constexpr juce::int64 seed = 77;
    BrownNoiseSource source;
    restartBrown (source, seed);

    juce::Random replay (seed);
    for (int draw = 0; draw < valuesPerBlock; ++draw)
        replay.nextFloat();
    const float joinDraw = replay.nextFloat();
    const float lastRaw = source.rawBlock.back();

    for (int i = 0; i < valuesPerBlock; ++i)
        source.nextSample();

    source.nextSample();
    EXPECT_EQ (source.rawBlock.front(), joinDraw + lastRaw);
    EXPECT_EQ (source.rawBlock.size(), (size_t) valuesPerBlock);
}

TEST (BrownNoiseSource, ABlockWhoseStartIsItsHighestValueIsNormalisedByIt)
{
    // A join far above the walk: the next block starts at its highest value and falls from
    // there, so its extremes must count its start. The walk makes this rare, not impossible.
    constexpr juce::int64 seed = 5;
    BrownNoiseSource source;
    restartBrown (source, seed);
    reference::Brown expected (seed);
    source.rawBlock.back() = expected.raw.back() = 100.0f;

    // The first block was normalised before the change in the reference only; skip it.
    for (int i = 0; i < valuesPerBlock; ++i)
    {
        source.nextSample();
        expected.next();
    }

    const float first = source.nextSample();
    EXPECT_EQ (first, 0.8f);
    EXPECT_EQ (first, expected.next());
    for (int i = 1; i < valuesPerBlock; ++i)
        ASSERT_EQ (source.nextSample(), expected.next()) << "value " << i;
}

TEST (BrownNoiseSource, BlockOfEqualValuesIsHandedOutAsSilence)
{
    BrownNoiseSource source;
    std::fill (source.rawBlock.begin(), source.rawBlock.end(), 0.25f);
    source.blockMin = source.blockMax = 0.25f;
    source.readPosition = 0;

    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (source.nextSample(), 0.0f);
}
