/*
 * Checks NoiseSmoother against a hand-written DC blocker and against reference::Smoother. The
 * first four inputs reach the blocker unaveraged, and later outputs block a four-sample running
 * average. Long uniform draws come out centred.
 */
#include "NoiseSmoother.h"
#include "ReferenceNoiseEngine.h"

#include <gtest/gtest.h>

namespace
{
// y = m − previous m + 0.99 × previous y, with the product taken through reference::product; both
// state values update in place.
float dcBlock (float m, float& x1, float& y1)
{
    const float y = (m - x1) + reference::product (0.99f, y1);
    x1 = m;
    y1 = y;
    return y;
}
} // namespace

TEST (NoiseSmoother, FirstFourInputsReachTheDcBlockerUnaveraged)
{
    NoiseSmoother smoother;
    const float inputs[] = { 0.3f, 0.9f, 0.1f, 0.6f, 0.8f };
    float x1 = 0.0f, y1 = 0.0f;

    EXPECT_EQ (smoother.process (inputs[0]), inputs[0]);
    // Same as dcBlock(0.3, 0, 0), which leaves both state values at 0.3.
    x1 = y1 = inputs[0];

    for (int i = 1; i < 4; ++i)
        EXPECT_EQ (smoother.process (inputs[i]), dcBlock (inputs[i], x1, y1)) << "input " << i;

    // The running sum skipped the filling inputs, so the fifth average is (x5 - x1) / 4.
    const float fifthAverage = (inputs[4] - inputs[0]) / 4.0f;
    EXPECT_EQ (smoother.process (inputs[4]), dcBlock (fifthAverage, x1, y1));
}

TEST (NoiseSmoother, RingWindowGivesTheSameOutputsAsASlidingDeque)
{
    NoiseSmoother smoother;
    reference::Smoother expected;
    juce::Random random (4);

    for (int i = 0; i < 10000; ++i)
    {
        const float x = random.nextFloat();
        ASSERT_EQ (smoother.process (x), expected.process (x)) << "input " << i;
    }
}

TEST (NoiseSmoother, RemovesTheOffsetOfUncentredDraws)
{
    NoiseSmoother smoother;
    juce::Random random (9);
    double sum = 0.0;
    constexpr int count = 200000;

    for (int i = 0; i < count; ++i)
    {
        const float y = smoother.process (random.nextFloat());
        if (i >= count / 2)
            sum += y;
    }

    // Only the second half is averaged, after the filter settles; the draws' 0.5 mean must be
    // gone.
    EXPECT_NEAR (sum / (count / 2), 0.0, 0.01);
}
