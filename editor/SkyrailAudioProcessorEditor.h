#pragma once

#include "SkyrailAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in's window: the skin picture behind six knobs bound to their parameters and two
    typed gain fields. Its size is fixed at 800 x 400. */
class SkyrailAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    SkyrailAudioProcessorEditor (SkyrailAudioProcessor& processorToEdit, SkyrailParameterState& state);
    ~SkyrailAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    void initializeControls();
    void initializeKnob (juce::Slider& slider, const juce::String& parameterId, const juce::String& suffix,
                         std::unique_ptr<SliderAttachment>& attachment);
    void initializeGainField (juce::Label& field, const juce::String& parameterId);
    void commitGainText (juce::Label& field, const juce::String& parameterId);
    void showGain (juce::Label& field, const juce::String& parameterId);

    static void deleteSliderAttachment (std::unique_ptr<SliderAttachment>& attachment) noexcept;

    juce::Slider noiseSlider;
    juce::Slider toneSlider;
    juce::Slider mixSlider;
    juce::Slider freqSlider;
    juce::Slider widthSlider;
    juce::Slider peakSlider;
    juce::Label inputLabel;
    juce::Label outputLabel;

    std::unique_ptr<SliderAttachment> noiseAttachment;
    std::unique_ptr<SliderAttachment> toneAttachment;
    std::unique_ptr<SliderAttachment> mixAttachment;
    std::unique_ptr<SliderAttachment> freqAttachment;
    std::unique_ptr<SliderAttachment> widthAttachment;
    std::unique_ptr<SliderAttachment> peakAttachment;

    // The processor's own type, which keeps the tree and its writers out of reach: a gain field
    // writes only through SkyrailAudioProcessor::setParameterValueProperty.
    SkyrailParameterState& valueTreeState;
    SkyrailAudioProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkyrailAudioProcessorEditor)
};
