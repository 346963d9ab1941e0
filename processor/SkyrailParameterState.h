#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The processor's parameter state. Saves and restores may run on another thread than the one
    that writes a parameter's value straight into the tree, and the framework does not guard such
    writes, so the processor guards them, its saves and its restores with a lock of its own. The
    members that write the tree (or copy it, which writes pending values into it first) are
    therefore the processor's alone: everyone else writes through
    SkyrailAudioProcessor::setParameterValueProperty. */
class SkyrailParameterState : public juce::AudioProcessorValueTreeState
{
public:
    using AudioProcessorValueTreeState::AudioProcessorValueTreeState;

    /** A copy of a property of the tree's child that carries this parameter's id (void if none). */
    juce::var getStoredProperty (const juce::String& parameterId, const juce::Identifier& property) const
    {
        return state.getChildWithProperty ("id", parameterId).getProperty (property);
    }

private:
    friend class SkyrailAudioProcessor;

    using AudioProcessorValueTreeState::state;
    using AudioProcessorValueTreeState::copyState;
    using AudioProcessorValueTreeState::getParameterAsValue;
    using AudioProcessorValueTreeState::replaceState;
};
