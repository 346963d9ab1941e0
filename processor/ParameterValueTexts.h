#pragma once

#include <juce_core/juce_core.h>

// The texts that hosts and the knobs' value boxes show for a parameter value, and the values
// that typed texts give. Stateless; they allocate strings, so they stay off the audio thread.

/** Two decimals in the classic locale, or "0" for anything that shows as zero. */
juce::String formatParameterValue (float value, int maximumLength);

/** The number at the start of the text; 0 for a text that does not start with one. */
float parseParameterValue (const juce::String& text);

/** "W", "P" or "B" for white, pink or brown noise. */
juce::String formatTone (float value, int maximumLength);

/** 0, 1 or 2 for exactly "W", "P" or "B"; white for anything else. */
float parseTone (const juce::String& text);

/** The text with an exponent too long for the framework's number reader (which overflows on more
    than nine digits) replaced by what the number means; any other text unchanged. */
juce::String withReadableExponent (const juce::String& text);
