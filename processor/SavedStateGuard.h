#pragma once

#include "SavedStateReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Reads a saved state without the framework's XML reader, and keeps every value the parameter
    state is given readable and finite.

    A host may hand back bytes that were damaged on disk or written by anyone. The text is read
    once, by expat (SavedStateReader), straight into the tree that the parameter state takes. */
class SavedStateGuard
{
public:
    using Refusal = SavedStateReader::Refusal;

    /** What a blob holds: the tree of its document, or why there is none to restore. The tree is
        invalid both for a refused document and for a blob without a valid header, which is
        ignored without a reason. */
    struct Reading
    {
        Refusal refusal = Refusal::none;
        juce::ValueTree state;
    };

    /** Reads the text that the framework's header gives: at most the stated length, up to the
        first zero byte. References to characters that XML cannot carry, which earlier versions
        wrote, are read as the characters stored in their place (XmlCharacters). */
    static Reading read (const void* data, int sizeInBytes);

    /** The value, as the parameter state and a saved state can take it. A text keeps its meaning,
        except that a number the parameter cannot hold becomes the text of the value the parameter
        takes: for not-a-number what 0 gives, for an infinite magnitude the end of the range. */
    static juce::var storableValue (const juce::var& value, const juce::RangedAudioParameter& parameter);

    /** Applies storableValue to the saved value of every child that names a parameter. */
    static void mendValues (juce::ValueTree& state, const juce::AudioProcessorValueTreeState& parameters);
};
