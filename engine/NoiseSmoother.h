#pragma once

#include <array>
#include <cstddef>

/** A running average over the last four inputs, then a one-pole DC blocker.

    The running sum does not take the inputs while the window fills, so the average carries a
    constant offset afterwards; the DC blocker removes it along with the offset of the raw
    draws. The window lives in fixed storage, so processing never allocates. */
class NoiseSmoother
{
public:
    float process (float x) noexcept;

    static constexpr int maxWindowLength = 4;

    float dcCoefficient = 0.99f;
    float lastInput = 0.0f;
    float previousOutput = 0.0f;
    int windowLength = maxWindowLength;
    int filledCount = 0;
    float runningSum = 0.0f;

    /** The last windowLength inputs, as a ring whose oldest value is at `oldest`. */
    std::array<float, maxWindowLength> window {};
    int oldest = 0;

private:
    float average (float x) noexcept;
};
