#pragma once

#include "FilterDesign.h"

#include <juce_dsp/juce_dsp.h>

/** One of the engine's biquads: the framework's filter, in single precision, or in double for
    the designs that single precision cannot hold (see FilterDesign). */
class Biquad
{
public:
    /** Makes room for a second-order design and its state, so that the audio thread never
        has to grow either. */
    Biquad();

    /** Stores the design. The filter's state is left alone: only a filter at rest may change
        its design (see CrossfadedFilter). */
    void setDesign (const FilterDesign::Design& newDesign) noexcept;
    const FilterDesign::Design& getDesign() const noexcept { return design; }

    void reset() noexcept;

    float processSample (float input) noexcept
    {
        return design.precise ? static_cast<float> (precise.processSample (static_cast<double> (input)))
                              : single.processSample (input);
    }

private:
    juce::dsp::IIR::Filter<float> single;
    juce::dsp::IIR::Filter<double> precise;
    FilterDesign::Design design;
};
