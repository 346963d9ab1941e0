#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Voss-McCartney pink noise with twelve rows, chosen by the trailing zero bits of a
    sample counter. Output is not centred: the smoother after it removes the offset. */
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
