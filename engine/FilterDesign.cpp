#include "FilterDesign.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr size_t b0 = 0, b1 = 1, b2 = 2, a1 = 3, a2 = 4;

// Normalises the way the framework's coefficient objects do (one reciprocal of a0, then
// products in the design's own precision), so that a single-precision design is stored with
// exactly the values the framework would store.
template <typename Type> FilterDesign::Coefficients normalise (const std::array<Type, 6>& design) noexcept
{
    const Type a0Inverse = Type (1) / design[3];
    return { design[0] * a0Inverse, design[1] * a0Inverse, design[2] * a0Inverse, design[4] * a0Inverse,
             design[5] * a0Inverse };
}

/** A quadratic p0 + p1 x + p2 x^2. */
struct Quadratic
{
    double p0, p1, p2;
    double at (double x) const noexcept { return p0 + (p1 + p2 * x) * x; }
};

// |c0 + c1 z^-1 + c2 z^-2|^2 on the unit circle as a quadratic in x = sin^2 (w / 2). This form
// keeps its precision near 0 Hz, where poles close to z = 1 make the plain sums cancel.
Quadratic squaredMagnitude (double c0, double c1, double c2) noexcept
{
    const double sum = c0 + c1 + c2;
    return { sum * sum, -4.0 * (c0 * c1 + 4.0 * c0 * c2 + c1 * c2), 16.0 * c0 * c2 };
}

/** The largest squared magnitude over the lower half of the band, 0 <= w <= pi / 2. */
double largestSquaredGainInLowerHalf (const FilterDesign::Coefficients& design) noexcept
{
    const auto numerator = squaredMagnitude (design[b0], design[b1], design[b2]);
    const auto denominator = squaredMagnitude (1.0, design[a1], design[a2]);
    const auto gainAt = [&] (double x) { return numerator.at (x) / denominator.at (x); };

    // Where the derivative of numerator / denominator vanishes: the cubic terms cancel.
    const double a = numerator.p2 * denominator.p1 - numerator.p1 * denominator.p2;
    const double b = 2.0 * (numerator.p2 * denominator.p0 - numerator.p0 * denominator.p2);
    const double c = numerator.p1 * denominator.p0 - numerator.p0 * denominator.p1;

    double largest = gainAt (0.0);
    const auto consider = [&] (double x)
    {
        if (x > 0.0 && x <= 0.5)
            largest = std::max (largest, gainAt (x));
    };

    if (a == 0.0)
    {
        if (b != 0.0)
            consider (-c / b);
    }
    else if (const double discriminant = b * b - 4.0 * a * c; discriminant >= 0.0)
    {
        // The root pair in the form that does not subtract nearly equal numbers.
        const double q = -0.5 * (b + std::copysign (std::sqrt (discriminant), b));
        consider (q / a);
        if (q != 0.0)
            consider (c / q);
    }

    return largest;
}
} // namespace

FilterDesign::Design FilterDesign::bandPass (double sampleRate, float frequency, float q) noexcept
{
    return choose (
        [&] (auto precision)
        {
            using Type = decltype (precision);
            return juce::dsp::IIR::ArrayCoefficients<Type>::makeBandPass (sampleRate, static_cast<Type> (frequency),
                                                                          static_cast<Type> (q));
        },
        1.0);
}

FilterDesign::Design FilterDesign::peak (double sampleRate, float frequency, float q, float gainFactor) noexcept
{
    return choose (
        [&] (auto precision)
        {
            using Type = decltype (precision);
            return juce::dsp::IIR::ArrayCoefficients<Type>::makePeakFilter (
                sampleRate, static_cast<Type> (frequency), static_cast<Type> (q), static_cast<Type> (gainFactor));
        },
        std::max (1.0, static_cast<double> (gainFactor)));
}

template <typename Make> FilterDesign::Design FilterDesign::choose (Make&& make, double designedGain) noexcept
{
    const auto single = normalise (make (0.0f));
    if (isFinite (single) && isStable (single) && largestGain (single) <= designedGain * singlePrecisionTolerance)
        return { single, false };

    return { normalise (make (0.0)), true };
}

bool FilterDesign::isStable (const Coefficients& design) noexcept
{
    return std::abs (design[a2]) < 1.0 && std::abs (design[a1]) < 1.0 + design[a2];
}

bool FilterDesign::isFinite (const Coefficients& design) noexcept
{
    return std::all_of (design.begin(), design.end(), [] (double value) { return std::isfinite (value); });
}

double FilterDesign::largestGain (const Coefficients& design) noexcept
{
    // Each half of the band in the form that keeps its precision there: as it is for the lower
    // half, and mirrored (z -> -z, which maps w to pi - w) for the upper half, near half the rate.
    const Coefficients mirrored { design[b0], -design[b1], design[b2], -design[a1], design[a2] };
    return std::sqrt (std::max (largestSquaredGainInLowerHalf (design), largestSquaredGainInLowerHalf (mirrored)));
}
