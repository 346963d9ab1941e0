#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Screens a saved state before the framework's XML reader and parameter state take it, and keeps
    every value the parameter state is given readable and finite.

    A host may hand back bytes that were damaged on disk or written by anyone. The text is read by
    expat, a conforming parser, first: a document that is not well-formed is refused, and so is a
    well-formed one that the framework's reader or value tree would mishandle. Everything else is
    left to the framework, which restores it. */
class SavedStateGuard
{
public:
    /** Why a blob is refused. */
    enum class Refusal
    {
        none,                   // may be handed to the framework
        notWellFormed,          // not a well-formed UTF-8 XML document
        nestedTooDeeply,        // deeper than the framework's recursive reader can safely go
        declaresDocumentType,   // a document type that declares entities, defaults or an external subset
        textAfterInstruction,   // a processing instruction followed by text inside an element
        binaryLargerThanText,   // a "base64:" attribute whose stated size its text cannot hold
        sharesAPropertyName     // two attributes that become one property name in the value tree
    };

    /** Elements may nest this deep; a state the plug-in writes nests two deep. Under the address
        sanitizer the framework's reader needs some 2.5 kB of stack per level, so this depth is
        read on a 256 kB stack even then. */
    static constexpr int maximumDepth = 64;

    /** The reason to refuse the text that the framework would read from this blob, or none. A blob
        without a valid header is the framework's to ignore, and gives none. */
    static Refusal screen (const void* data, int sizeInBytes);

    /** The value, as the parameter state and a saved state can take it. A text keeps its meaning,
        except that a number the parameter cannot hold becomes the text of the value the parameter
        takes: for not-a-number what 0 gives, for an infinite magnitude the end of the range. */
    static juce::var storableValue (const juce::var& value, const juce::RangedAudioParameter& parameter);

    /** Applies storableValue to the saved value of every child that names a parameter. */
    static void mendValues (juce::ValueTree& state, const juce::AudioProcessorValueTreeState& parameters);
};
