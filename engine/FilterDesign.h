#pragma once

#include <array>

/** The engine's biquad designs, normalised (a0 = 1), each one as the filter will run it.

    A design is the framework's own single-precision design, kept bit for bit, wherever that
    design holds: stable as stored, and nowhere louder than it is meant to be. At extreme ratios
    of frequency to sample rate (20 Hz at 384 kHz, or close to half a low rate) single precision
    cannot hold the design: rounding puts a pole on or outside the unit circle, or moves the
    response away from its design until a small peak boosts by tens of decibels. Only those
    designs are made in double precision, and run in it. */
class FilterDesign
{
public:
    /** b0, b1, b2, a1, a2 of a biquad normalised to a0 = 1. A single-precision design holds
        float values, which doubles hold exactly. */
    using Coefficients = std::array<double, 5>;

    struct Design
    {
        Coefficients coefficients {};
        /** Run in double precision: the single-precision design cannot hold this one. */
        bool precise = false;

        bool operator== (const Design& other) const noexcept
        {
            return precise == other.precise && coefficients == other.coefficients;
        }
        bool operator!= (const Design& other) const noexcept { return ! (*this == other); }
    };

    static Design bandPass (double sampleRate, float frequency, float q) noexcept;
    static Design peak (double sampleRate, float frequency, float q, float gainFactor) noexcept;

    /** How far a single-precision design may rise above its largest designed gain (1 for a
        band-pass, the gain factor for a peak filter) before it is made and run in double
        precision instead: 1 dB. Where single precision fails it fails by several decibels to
        tens of them; the few designs in between keep the framework's values. */
    static constexpr double singlePrecisionTolerance = 1.1220184543019633; // 10^(1 / 20)

    /** Both poles strictly inside the unit circle: |a2| < 1 and |a1| < 1 + a2. */
    static bool isStable (const Coefficients& design) noexcept;
    static bool isFinite (const Coefficients& design) noexcept;

    /** The largest magnitude of the design's response between 0 Hz and half the sample rate,
        found exactly: the squared magnitude is a ratio of two quadratics in sin^2 (w / 2), so it
        is largest at an end of the band or at a root of one quadratic. */
    static double largestGain (const Coefficients& design) noexcept;

private:
    template <typename Make> static Design choose (Make&& make, double designedGain) noexcept;
};
