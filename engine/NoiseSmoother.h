#pragma once

#include <array>
#include <cstddef>

/** A running average over the last four inputs, then a one-pole DC blocker.

    The running sum does not take the inputs while the window fills, so the average carries a
    constant offset afterwards; the DC blocker removes it along with the offset of the raw
    draws. The window lives in fixed storage, so processing never allocates.

    process() runs three times per sample of every channel, so it is defined here, where the
    engine's loop can inline it; only the filling of the window stays out of line. */
class NoiseSmoother
{
public:
    float process (float x) noexcept;

    /** Inputs averaged; also the size of the window's storage, so it can never be set past it. */
    static constexpr int windowLength = 4;

    float dcCoefficient = 0.99f;
    float lastInput = 0.0f;
    float previousOutput = 0.0f;
    int filledCount = 0;
    float runningSum = 0.0f;

    /** The last windowLength inputs, as a ring whose oldest value is at `oldest`. */
    std::array<float, windowLength> window {};
    int oldest = 0;

private:
    float average (float x) noexcept;
    float fill (float x) noexcept;
};

inline float NoiseSmoother::average (float x) noexcept
{
    if (filledCount < windowLength)
        return fill (x);

    auto& oldestValue = window[static_cast<std::size_t> (oldest)];
    const float delta = x - oldestValue;
    runningSum = runningSum + delta;
    oldestValue = x;

    // A wrap instead of a remainder: an integer division per call would cost more than the
    // rest of the smoother.
    if (++oldest == windowLength)
        oldest = 0;

    return runningSum / static_cast<float> (windowLength);
}

inline float NoiseSmoother::process (float x) noexcept
{
    const float m = average (x);
    const float y = (m - lastInput) + dcCoefficient * previousOutput;
    lastInput = m;
    previousOutput = y;
    return y;
}
