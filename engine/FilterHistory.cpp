#include "FilterHistory.h"

#include "StateVariableForm.h"

#include <cmath>

bool FilterHistory::isFinite() const noexcept
{
    return std::isfinite (input1) && std::isfinite (input2) && std::isfinite (output1) && std::isfinite (output2);
}

std::array<double, 2> FilterHistory::currentState (const float* coefficients) const noexcept
{
    const double b1 = coefficients[1], b2 = coefficients[2], a1 = coefficients[3], a2 = coefficients[4];
    const double latest1 = b2 * input1 - a2 * output1;

    if (samplesSinceRetune == 0)
        return { loaded0, loaded1 };

    if (samplesSinceRetune == 1)
        return { b1 * input1 - a1 * output1 + loaded1, latest1 };

    return { b1 * input1 - a1 * output1 + (b2 * input2 - a2 * output2), latest1 };
}

void FilterHistory::retune (juce::dsp::IIR::Filter<float>& filter, const std::array<float, 6>& design) noexcept
{
    const auto* old = filter.coefficients->getRawCoefficients();
    const std::array<float, 6> oldDesign { old[0], old[1], old[2], 1.0f, old[3], old[4] };

    // The old design's state, carried through the integrators, which mean the same under both.
    const auto integrators = StateVariableForm (oldDesign).integratorState (currentState (old));
    const auto newState = StateVariableForm (design).directFormState (integrators);

    loadState (filter, static_cast<float> (newState[0]), static_cast<float> (newState[1]));
    *filter.coefficients = design;
}

// The framework's filter keeps its state to itself. From rest, one unit input through
// b0 = 0, b1 = state0, b2 = state1 and no feedback leaves exactly (state0, state1) behind.
void FilterHistory::loadState (juce::dsp::IIR::Filter<float>& filter, float state0, float state1) noexcept
{
    *filter.coefficients = std::array<float, 6> { 0.0f, state0, state1, 1.0f, 0.0f, 0.0f };
    filter.reset();
    filter.processSample (1.0f);
    loaded0 = state0;
    loaded1 = state1;
    samplesSinceRetune = 0;
}
