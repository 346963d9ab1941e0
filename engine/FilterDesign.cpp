#include "FilterDesign.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace
{
constexpr size_t b0 = 0, b1 = 1, b2 = 2, a0 = 3, a1 = 4, a2 = 5;
} // namespace

FilterDesign::Biquad FilterDesign::bandPass (double sampleRate, float frequency, float q) noexcept
{
    return stable ([&] (auto precision) {
        using Type = decltype (precision);
        return juce::dsp::IIR::ArrayCoefficients<Type>::makeBandPass (sampleRate,
                                                                       static_cast<Type> (frequency),
                                                                       static_cast<Type> (q));
    });
}

FilterDesign::Biquad FilterDesign::peak (double sampleRate, float frequency, float q, float gainFactor) noexcept
{
    return stable ([&] (auto precision) {
        using Type = decltype (precision);
        return juce::dsp::IIR::ArrayCoefficients<Type>::makePeakFilter (sampleRate,
                                                                         static_cast<Type> (frequency),
                                                                         static_cast<Type> (q),
                                                                         static_cast<Type> (gainFactor));
    });
}

template <typename Design>
FilterDesign::Biquad FilterDesign::stable (Design&& design) noexcept
{
    const auto single = normalise (design (0.0f));
    if (isStable (single) || ! isFinite (single))
        return single;

    const auto rounded = normalise (design (0.0));
    return isStable (rounded) ? rounded : stepInsideTriangle (rounded);
}

bool FilterDesign::isStable (const Biquad& design) noexcept
{
    // Doubles hold these sums of floats exactly, so the test is decided on the stored values.
    const auto feedback1 = static_cast<double> (design[a1]);
    const auto feedback2 = static_cast<double> (design[a2]);
    return std::abs (feedback2) < 1.0 && std::abs (feedback1) < 1.0 + feedback2;
}

bool FilterDesign::isFinite (const Biquad& design) noexcept
{
    for (auto value : design)
        if (! std::isfinite (value))
            return false;

    return true;
}

// Normalises the way the framework's coefficient objects do (one reciprocal, then products),
// so that storing the result with a0 = 1 keeps every value exactly.
FilterDesign::Biquad FilterDesign::normalise (const std::array<float, 6>& design) noexcept
{
    const float a0Inverse = 1.0f / design[a0];
    Biquad result {};

    for (size_t i = 0; i < result.size(); ++i)
        result[i] = i == a0 ? 1.0f : design[i] * a0Inverse;

    return result;
}

FilterDesign::Biquad FilterDesign::normalise (const std::array<double, 6>& design) noexcept
{
    Biquad result {};

    for (size_t i = 0; i < result.size(); ++i)
        result[i] = i == a0 ? 1.0f : static_cast<float> (design[i] / design[a0]);

    return result;
}

// Moves the feedback coefficients toward zero one float step at a time: a2 first until it lies
// inside (-1, 1), then a1 until it lies inside (-(1 + a2), 1 + a2). Either takes a step or two.
// A feed-forward coefficient equal to its feedback twin moves with it: a neutral peak filter
// is an exact pole-zero cancellation, and breaking it would turn it into a sharp resonance.
FilterDesign::Biquad FilterDesign::stepInsideTriangle (Biquad design) noexcept
{
    if (! isFinite (design))
        return design;

    const bool cancels1 = design[b1] == design[a1];
    const bool cancels2 = design[b2] == design[a2];

    while (std::abs (design[a2]) >= 1.0f)
        design[a2] = std::nextafter (design[a2], 0.0f);

    while (! isStable (design))
        design[a1] = std::nextafter (design[a1], 0.0f);

    if (cancels1)
        design[b1] = design[a1];

    if (cancels2)
        design[b2] = design[a2];

    return design;
}
