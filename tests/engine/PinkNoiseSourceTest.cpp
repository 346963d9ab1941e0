/*
 * Tests PinkNoiseSource against reference::Pink and against replays of its own juce::Random.
 * Construction fills twelve rows and their running sum. Each nextSample advances a 12-bit counter
 * and redraws the row at the counter's lowest set bit. It then adds a second draw to the sum and
 * scales by 1/13. restartPink and seedBefore put the source's generator at a known seed so replays
 * line up.
 */
#include "EngineSeeding.h"
#include "RandomRewind.h"
#include "ReferenceNoiseEngine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr juce::int64 seed = 0x5EED;

// Runs one sample, then steps a copy of the old seed one float at a time until the seeds meet; it
// returns that draw count, or -1 after three.
int drawsMadeBy (PinkNoiseSource& source)
{
    juce::Random replay (source.random.getSeed());
    source.nextSample();

    for (int draws = 1; draws <= 3; ++draws)
    {
        replay.nextFloat();
        if (replay.getSeed() == source.random.getSeed())
            return draws;
    }
    return -1;
}
} // namespace

TEST (PinkNoiseSource, NewSourceHasTwelveRowsAndStartsItsCounterAtZero)
{
    PinkNoiseSource source;
    ASSERT_EQ (source.rows.size(), 12u);
    EXPECT_EQ (source.counter, 0);
    EXPECT_EQ (source.indexMask, 0xFFF);
    EXPECT_FLOAT_EQ (source.scale, 1.0f / 13.0f);

    for (float row : source.rows)
        EXPECT_TRUE (row >= 0.0f && row < 1.0f);
}

TEST (PinkNoiseSource, ConstructorDrawsTwelveRowsThenTheRunningSum)
{
    // Several new sources, each from a seed of its own that the framework chose.
    for (int source = 0; source < 8; ++source)
    {
        PinkNoiseSource fresh;
        // Winds the seed back 13 draws so reference::Pink starts where this source did.
        const auto start = seedBefore (fresh.random.getSeed(), 13);
        SCOPED_TRACE ("started from seed " + juce::String (start));
        reference::Pink expected (start);

        ASSERT_EQ (fresh.rows, expected.rows);
        ASSERT_EQ (fresh.runningSum, expected.runningSum);
        ASSERT_EQ (fresh.counter, 0);
        // 4096 + 3 samples carry the counter past one wrap.
        for (int i = 0; i < 4096 + 3; ++i)
            ASSERT_EQ (fresh.nextSample(), expected.next()) << "sample " << i;
    }
}

TEST (PinkNoiseSource, FirstSampleReplacesRowZeroWithTheFirstDraw)
{
    PinkNoiseSource source;
    restartPink (source, seed);
    const auto rowsBefore = source.rows;
    const float sumBefore = source.runningSum;

    juce::Random replay (source.random.getSeed());
    const float rowDraw = replay.nextFloat();
    const float outputDraw = replay.nextFloat();

    const float value = source.nextSample();

    EXPECT_EQ (source.counter, 1);
    EXPECT_EQ (source.rows[0], rowDraw);
    for (size_t row = 1; row < 12; ++row)
        EXPECT_EQ (source.rows[row], rowsBefore[row]);
    EXPECT_EQ (source.runningSum, rowDraw + (sumBefore - rowsBefore[0]));
    EXPECT_EQ (value, (outputDraw + source.runningSum) * (1.0f / 13.0f));
}

TEST (PinkNoiseSource, RowReplacedIsTheLowestSetBitOfTheCounter)
{
    PinkNoiseSource source;
    restartPink (source, seed);

    for (int call = 1; call <= 4096; ++call)
    {
        const auto before = source.rows;
        source.nextSample();

        int changed = -1;
        for (int row = 0; row < 12; ++row)
            if (source.rows[(size_t) row] != before[(size_t) row])
                changed = row;

        // counter & -counter keeps only the lowest set bit; its exponent is the row.
        const int counter = call & 0xFFF;
        // Call 12: 12 & -12 = 4, so row 2 changes; call 4096 masks to 0, so no row changes.
        const int expected = counter == 0 ? -1 : std::ilogb ((double) (counter & -counter));
        ASSERT_EQ (changed, expected) << "call " << call;
    }
}

TEST (PinkNoiseSource, CounterWrapMakesASingleDrawEveryOtherCallMakesTwo)
{
    PinkNoiseSource source;
    restartPink (source, seed);

    for (int call = 1; call <= 8192 + 3; ++call)
    {
        // A counter of 0 replaces no row, so only the output draw remains.
        const int expected = (call & 0xFFF) == 0 ? 1 : 2;
        ASSERT_EQ (drawsMadeBy (source), expected) << "call " << call;
    }
}

TEST (PinkNoiseSource, MatchesTheReferenceOverSeveralCounterCycles)
{
    PinkNoiseSource source;
    restartPink (source, seed);
    reference::Pink expected (seed);

    for (int i = 0; i < 3 * 4096 + 17; ++i)
        ASSERT_EQ (source.nextSample(), expected.next()) << "sample " << i;
}
