#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Screens a saved state before the framework's XML reader and parameter state take it. A host may
    hand back bytes that were damaged on disk or written by anyone; the framework's reader and
    number parser mishandle some texts that the plug-in never writes, so such states are refused
    whole, and saved values that would give a parameter a non-finite value are mended. */
class SavedStateGuard
{
public:
    /** False for a blob whose text the framework's reader would mishandle. */
    static bool isSafeToRead (const void* data, int sizeInBytes);

    /** True if an element repeats an attribute: no well-formed document does that. */
    static bool repeatsAnAttribute (const juce::ValueTree& tree);

    /** Rewrites the saved values of the named parameters that the number reader cannot take. */
    static void mendUnreadableValues (juce::ValueTree& state, const juce::StringArray& parameterIds);
};
