#pragma once

#include <array>

/** A stable biquad seen as the trapezoidal state-variable filter with the same response: the
    two integrators of an analogue state-variable filter, discretised with the bilinear
    transform, whose band-pass and low-pass outputs and the input are mixed into the output.

    The engine runs its biquads in transposed direct form II, whose state only means something
    under the coefficients that produced it. The integrators' contents mean the same under any
    design, which is why a state-variable filter stays well-behaved when its frequency or damping
    jumps. Mapping a biquad's state into the integrators under its old design and back out under
    its new one lets the engine's filters change design the same way.

    All arithmetic is in double precision; the maps are used only when a design changes. */
class StateVariableForm
{
public:
    using State = std::array<double, 2>;

    /** Takes a normalised design (b0, b1, b2, 1, a1, a2) inside the stability triangle. */
    explicit StateVariableForm (const std::array<float, 6>& design) noexcept;

    /** The transposed direct form II state that these integrator contents stand for. */
    State directFormState (const State& integrators) const noexcept;

    /** The integrator contents that give this transposed direct form II state. Where the design
        hides an integrator from its output (a neutral peak filter is the input itself), that
        integrator starts from rest. */
    State integratorState (const State& directForm) const noexcept;

private:
    State integratorOutputs (const State& integrators) const noexcept;
    /** One step of the integrators with no input. */
    State advance (const State& integrators) const noexcept;
    /** The output's dependence on the integrators: y = b0 x + gain1 c1 + gain2 c2. */
    double outputOf (const State& integrators) const noexcept;

    double a1 = 0, g = 0, k = 0;
    double bandPassGain = 0, lowPassGain = 0; // of the integrators' outputs into the biquad's output
    double step1 = 0, step2 = 0, step3 = 0;   // the filter's per-sample solution constants
};
