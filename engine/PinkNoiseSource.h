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

    juce::Random random;
    std::vector<float> rows;
    float runningSum = 0.0f;
    int counter = 0;
    int indexMask = 0xFFF;
    float scale = 1.0f / 13.0f;
};

inline float PinkNoiseSource::nextSample() noexcept
{
    counter = (counter + 1) & indexMask;

    if (counter != 0)
    {
        const auto row = static_cast<size_t> (__builtin_ctz (static_cast<unsigned int> (counter)));
        const float withoutRow = runningSum - rows[row];
        const float draw = random.nextFloat();
        runningSum = draw + withoutRow;
        rows[row] = draw;
    }

    const float fresh = random.nextFloat();
    return (fresh + runningSum) * scale;
}
