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

/** The number of trailing zero bits of a non-zero value, in portable code: the compilers'
    intrinsics differ from one compiler to the next. Isolating the lowest set bit and multiplying
    it by a de Bruijn sequence puts a different 5-bit pattern in the top bits for each of the 32
    positions, which the table maps back; no branch and no loop, as fast as the intrinsic. */
inline int PinkNoiseSource::trailingZeros (int value) noexcept
{
    static constexpr int positions[32] = { 0,  1,  28, 2,  29, 14, 24, 3,  30, 22, 20, 15, 25, 17, 4,  8,
                                           31, 27, 13, 23, 21, 19, 16, 7,  26, 12, 18, 6,  11, 5,  10, 9 };
    const auto bits = static_cast<juce::uint32> (value);
    const auto lowestBit = bits & (~bits + 1u);
    return positions[(lowestBit * 0x077CB531u) >> 27];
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
