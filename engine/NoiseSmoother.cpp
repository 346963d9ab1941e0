#include "NoiseSmoother.h"

float NoiseSmoother::average (float x) noexcept
{
    if (filledCount < windowLength)
    {
        window[static_cast<std::size_t> (filledCount++)] = x;
        return x;
    }

    auto& oldestValue = window[static_cast<std::size_t> (oldest)];
    const float delta = x - oldestValue;
    runningSum = runningSum + delta;
    oldestValue = x;
    oldest = (oldest + 1) % windowLength;
    return runningSum / static_cast<float> (windowLength);
}

float NoiseSmoother::process (float x) noexcept
{
    const float m = average (x);
    const float y = (m - lastInput) + dcCoefficient * previousOutput;
    lastInput = m;
    previousOutput = y;
    return y;
}
