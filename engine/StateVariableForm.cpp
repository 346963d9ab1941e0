#include "StateVariableForm.h"

#include <cmath>

StateVariableForm::StateVariableForm (const std::array<float, 6>& design) noexcept
{
    const double b0 = design[0], b1 = design[1], b2 = design[2];
    a1 = design[4];
    const double a2 = design[5];

    // The denominator of a bilinear-transformed analogue filter with frequency warp g and
    // damping k is (1 + gk + g^2) + 2 (g^2 - 1) z^-1 + (1 - gk + g^2) z^-2; read g and k back.
    const double atDc = 1.0 + a1 + a2, atNyquist = 1.0 - a1 + a2;
    g = std::sqrt (atDc / atNyquist);
    k = 2.0 * (1.0 - a2) / (atNyquist * g);
    const double d0 = 4.0 / atNyquist;

    // The numerator as input, band-pass g (1 - z^-2) and low-pass g^2 (1 + z^-1)^2, mixed.
    const double n0 = b0 * d0, n1 = b1 * d0, n2 = b2 * d0;
    const double inputGain = (n0 + n2 - n1) / 4.0;
    lowPassGain = (n1 - 2.0 * inputGain * (g * g - 1.0)) / (2.0 * g * g);
    bandPassGain = (n0 - n2 - 2.0 * inputGain * g * k) / (2.0 * g);

    step1 = 1.0 / (1.0 + g * (g + k));
    step2 = g * step1;
    step3 = g * step2;
}

// The band-pass and low-pass outputs with no input.
StateVariableForm::State StateVariableForm::integratorOutputs (const State& c) const noexcept
{
    return { step1 * c[0] - step2 * c[1], c[1] + step2 * c[0] - step3 * c[1] };
}

double StateVariableForm::outputOf (const State& c) const noexcept
{
    const auto outputs = integratorOutputs (c);
    return bandPassGain * outputs[0] + lowPassGain * outputs[1];
}

StateVariableForm::State StateVariableForm::advance (const State& c) const noexcept
{
    const auto outputs = integratorOutputs (c);
    return { 2.0 * outputs[0] - c[0], 2.0 * outputs[1] - c[1] };
}

// Transposed direct form II: y = b0 x + s0, and with no input the next s0 is s1 - a1 y.
StateVariableForm::State StateVariableForm::directFormState (const State& integrators) const noexcept
{
    const double s0 = outputOf (integrators);
    const double s1 = outputOf (advance (integrators)) + a1 * s0;
    return { s0, s1 };
}

// A least-squares solution, damped: a direction of the integrators that the design shows only
// faintly in its state (a peak filter of nearly 0 dB, the low-pass integrator of a band far below
// the sample rate) would otherwise be read off the state's rounding noise, magnified without
// bound. Such a direction starts from rest instead, which the signal barely hears.
StateVariableForm::State StateVariableForm::integratorState (const State& directForm) const noexcept
{
    constexpr double damping = 1.0e-8; // the square of the faintest visibility still read

    const auto m1 = directFormState ({ 1.0, 0.0 });
    const auto m2 = directFormState ({ 0.0, 1.0 });

    // (M^T M + damping I) c = M^T s, with the columns m1 and m2 of M.
    const double p11 = m1[0] * m1[0] + m1[1] * m1[1] + damping;
    const double p12 = m1[0] * m2[0] + m1[1] * m2[1];
    const double p22 = m2[0] * m2[0] + m2[1] * m2[1] + damping;
    const double r1 = m1[0] * directForm[0] + m1[1] * directForm[1];
    const double r2 = m2[0] * directForm[0] + m2[1] * directForm[1];
    const double determinant = p11 * p22 - p12 * p12;

    return { (p22 * r1 - p12 * r2) / determinant, (p11 * r2 - p12 * r1) / determinant };
}
