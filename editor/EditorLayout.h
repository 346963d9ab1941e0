#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where the editor puts its controls, in window pixels. This is the one place the layout is written:
    the editor reads it, and resources/make_skin.py reads this file to draw the knob faces, value
    plates and gain-field panels under the controls. Keep each entry on one line in the form
    `name { x, y, width, height };`, which is what the script looks for. */
namespace EditorLayout
{
inline constexpr int width = 800;
inline constexpr int height = 400;

inline const juce::Rectangle<int> noiseKnob { 65, 82, 170, 170 };
inline const juce::Rectangle<int> toneKnob { 17, 271, 80, 80 };
inline const juce::Rectangle<int> mixKnob { 205, 271, 80, 80 };
inline const juce::Rectangle<int> freqKnob { 565, 82, 170, 170 };
inline const juce::Rectangle<int> widthKnob { 516, 271, 80, 80 };
inline const juce::Rectangle<int> peakKnob { 703, 271, 80, 80 };
inline const juce::Rectangle<int> inputField { 256, 175, 65, 20 };
inline const juce::Rectangle<int> outputField { 480, 175, 65, 20 };
} // namespace EditorLayout
