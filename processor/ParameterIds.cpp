/*
 * Defines, as namespace-scope constants, the identifier and display-name texts that the header
 * declares, one pair for each of the eight parameters.
 */
#include "ParameterIds.h"

// Identifiers are matched as exact text, so changing one leaves values saved under the old text
// naming no parameter.
const juce::String noiseId { "noise" };
const juce::String noiseName { "Noise" };
const juce::String toneId { "tone" };
const juce::String toneName { "Tone" };
const juce::String mixId { "mix" };
const juce::String mixName { "Mix" };
const juce::String freqId { "freq" };
const juce::String freqName { "Freq" };
const juce::String widthId { "width" };
const juce::String widthName { "Width" };
const juce::String peakId { "peak" };
const juce::String peakName { "Peak" };
const juce::String inputId { "input" };
const juce::String inputName { "Input" };
const juce::String outputId { "output" };
const juce::String outputName { "Output" };
