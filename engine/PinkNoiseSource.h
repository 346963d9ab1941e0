#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Voss-McCartney pink noise with twelve rows, chosen by the trailing zero bits of a
    sample counter. Output is not centred: the smoother after it removes the offset.

    nextSample() runs for every sample of every channel, so it is defined here, where the
    engine's loop can inline it. */
class PinkNoiseSource
{
public:
    PinkNoiseSource();

    /** One row draw (unless the counter has just wrapped to 0), then one output draw. */
    float nextSample() noexcept;

    /** One row per bit of the counter; the mask keeps every row index inside `rows`. */
    static constexpr int numRows = 12;
    static constexpr int indexMask = (1 << numRows) - 1;

    juce::Random random;
    std::vector<float> rows;
    float runningSum = 0.0f;
    int counter = 0;
    float scale = 1.0f / 13.0f;

private:
    static int trailingZeros (int value) noexcept;
};

/** The number of trailing zero bits of a non-zero value. A plain loop: the compiler intrinsics
    differ from one compiler to the next, and half of all values end it at the first bit. */
inline int PinkNoiseSource::trailingZeros (int value) noexcept
{
    int zeros = 0;

    while ((value & 1) == 0)
    {
        value >>= 1;
        ++zeros;
    }

    return zeros;
}

inline float PinkNoiseSource::nextSample() noexcept
{
    counter = (counter + 1) & indexMask;

    if (counter != 0)
    {
        const auto row = static_cast<size_t> (trailingZeros (counter));
        const float withoutRow = runningSum - rows[row];
        const float draw = random.nextFloat();
        runningSum = draw + withoutRow;
        rows[row] = draw;
    }

    const float fresh = random.nextFloat();
    return (fresh + runningSum) * scale;
}
