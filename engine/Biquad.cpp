#include "Biquad.h"

namespace
{
template <typename Type> void store (juce::dsp::IIR::Filter<Type>& filter, const FilterDesign::Coefficients& c) noexcept
{
    // The coefficient object already has room for a biquad, so assigning to it never allocates.
    *filter.coefficients =
        std::array<Type, 6> { static_cast<Type> (c[0]), static_cast<Type> (c[1]), static_cast<Type> (c[2]), Type (1),
                              static_cast<Type> (c[3]), static_cast<Type> (c[4]) };
}
} // namespace

Biquad::Biquad()
{
    // A neutral biquad: the default coefficient objects hold a first-order design, and a filter
    // sizes its state for its order when it is reset.
    design.coefficients = { 1.0, 0.0, 0.0, 0.0, 0.0 };
    store (single, design.coefficients);
    store (precise, design.coefficients);
    reset();
}

void Biquad::setDesign (const FilterDesign::Design& newDesign) noexcept
{
    design = newDesign;

    if (design.precise)
        store (precise, design.coefficients);
    else
        store (single, design.coefficients);
}

void Biquad::reset() noexcept
{
    single.reset();
    precise.reset();
}
