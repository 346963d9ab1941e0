#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

/** The last two inputs and outputs of one of the engine's biquads.

    The framework's filters run in transposed direct form II, whose two state values only mean
    something under the coefficients that produced them: carried unchanged into a new design
    they pump up under fast automation. When a filter's design changes, its state is rebuilt from
    this history: the old design's state, carried into the new one the way a state-variable filter
    carries its integrators (see StateVariableForm), so the filter stays bounded however fast its
    design jumps. While the design stays the same nothing is rebuilt and the filter runs exactly
    as the framework's. */
class FilterHistory
{
public:
    void push (float input, float output) noexcept
    {
        input2 = input1;
        input1 = input;
        output2 = output1;
        output1 = output;
        samplesSinceRetune += samplesSinceRetune < 2 ? 1 : 0;
    }

    void clear() noexcept { *this = {}; }

    /** True unless a non-finite value went through the filter (its state is then unusable). */
    bool isFinite() const noexcept;

    /** Stores the design in the filter and carries its state over from the design it held;
        both must be stable second-order designs. */
    void retune (juce::dsp::IIR::Filter<float>& filter, const std::array<float, 6>& design) noexcept;

    float input1 = 0.0f, input2 = 0.0f, output1 = 0.0f, output2 = 0.0f;

private:
    /** The state the filter holds now, under the design it holds. */
    std::array<double, 2> currentState (const float* coefficients) const noexcept;
    void loadState (juce::dsp::IIR::Filter<float>& filter, float state0, float state1) noexcept;

    // What the last retune loaded, and how many samples (up to two) ran since, so that a design
    // changed again before two samples have run continues from that state, not the history's.
    float loaded0 = 0.0f, loaded1 = 0.0f;
    int samplesSinceRetune = 0;
};
