#pragma once

#include <juce_core/juce_core.h>

// Every parameter's identifier and display name, defined once and shared by the processor, the
// saved state and the editor. Identifiers are the keys; display names are read only by the layout.
extern const juce::String noiseId;
extern const juce::String noiseName;
extern const juce::String toneId;
extern const juce::String toneName;
extern const juce::String mixId;
extern const juce::String mixName;
extern const juce::String freqId;
extern const juce::String freqName;
extern const juce::String widthId;
extern const juce::String widthName;
extern const juce::String peakId;
extern const juce::String peakName;
extern const juce::String inputId;
extern const juce::String inputName;
extern const juce::String outputId;
extern const juce::String outputName;
