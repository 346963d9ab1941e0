#pragma once

#include <array>

/** The engine's biquad designs, normalised (a0 = 1) and guaranteed stable as stored.

    Each design is the framework's own single-precision design. At extreme ratios of frequency
    to sample rate (20 Hz at 352.8 kHz, or just under half the sample rate) the rounding of
    that design can put a pole on or outside the unit circle, and a filter that runs such
    coefficients grows without bound. Only then is the design mended: computed again in double
    precision and rounded, and, where even the nearest floats fall outside the stability
    triangle, stepped inside it by the smallest amount. Every other design is kept bit for bit.

    Layout of a design: b0, b1, b2, a0 (always 1), a1, a2. */
class FilterDesign
{
public:
    using Biquad = std::array<float, 6>;

    static Biquad bandPass (double sampleRate, float frequency, float q) noexcept;
    static Biquad peak (double sampleRate, float frequency, float q, float gainFactor) noexcept;

    /** Both poles strictly inside the unit circle: |a2| < 1 and |a1| < 1 + a2, evaluated
        exactly on the stored floats. */
    static bool isStable (const Biquad& design) noexcept;
    static bool isFinite (const Biquad& design) noexcept;

private:
    template <typename Design>
    static Biquad stable (Design&& design) noexcept;
    static Biquad normalise (const std::array<float, 6>& design) noexcept;
    static Biquad normalise (const std::array<double, 6>& design) noexcept;
    static Biquad stepInsideTriangle (Biquad design) noexcept;
};
