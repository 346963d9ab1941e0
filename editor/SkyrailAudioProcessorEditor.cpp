#include "SkyrailAudioProcessorEditor.h"

#include "BinaryData.h"
#include "EditorLayout.h"
#include "ParameterValueTexts.h"

#include <cmath>

namespace
{
const juce::Colour white { 0xffffffff };
const juce::Colour invisibleWhite { 0x00ffffff };
} // namespace

SkyrailAudioProcessorEditor::SkyrailAudioProcessorEditor (SkyrailAudioProcessor& processorToEdit,
                                                          SkyrailParameterState& state)
    : AudioProcessorEditor (processorToEdit), valueTreeState (state), processorRef (processorToEdit)
{
    initializeControls();

    // The editor has no look-and-feel of its own, so these land in the shared default one: only the
    // white thumb dot of each knob shows over the knob faces of the skin.
    auto& sharedLookAndFeel = getLookAndFeel();
    sharedLookAndFeel.setColour (juce::Slider::thumbColourId, juce::Colours::white);
    sharedLookAndFeel.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::transparentWhite);
    sharedLookAndFeel.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::transparentWhite);

    setSize (EditorLayout::width, EditorLayout::height);
}

SkyrailAudioProcessorEditor::~SkyrailAudioProcessorEditor()
{
    // Every knob stops following its parameter before any control is destroyed.
    deleteSliderAttachment (noiseAttachment);
    deleteSliderAttachment (toneAttachment);
    deleteSliderAttachment (mixAttachment);
    deleteSliderAttachment (freqAttachment);
    deleteSliderAttachment (widthAttachment);
    deleteSliderAttachment (peakAttachment);
}

void SkyrailAudioProcessorEditor::deleteSliderAttachment (std::unique_ptr<SliderAttachment>& attachment) noexcept
{
    // reset empties the pointer before the attachment is deleted.
    attachment.reset();
}

void SkyrailAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto skin = juce::ImageCache::getFromMemory (BinaryData::Skyrail_Skin_png, BinaryData::Skyrail_Skin_pngSize);
    g.drawImage (skin, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, false);
}

void SkyrailAudioProcessorEditor::resized()
{
    noiseSlider.setBounds (EditorLayout::noiseKnob);
    toneSlider.setBounds (EditorLayout::toneKnob);
    mixSlider.setBounds (EditorLayout::mixKnob);
    freqSlider.setBounds (EditorLayout::freqKnob);
    widthSlider.setBounds (EditorLayout::widthKnob);
    peakSlider.setBounds (EditorLayout::peakKnob);
    inputLabel.setBounds (EditorLayout::inputField);
    outputLabel.setBounds (EditorLayout::outputField);
}

void SkyrailAudioProcessorEditor::initializeControls()
{
    initializeKnob (noiseSlider, noiseId, " dB", noiseAttachment);
    initializeKnob (toneSlider, toneId, {}, toneAttachment);
    initializeKnob (mixSlider, mixId, " %", mixAttachment);
    initializeKnob (freqSlider, freqId, {}, freqAttachment);
    initializeKnob (widthSlider, widthId, {}, widthAttachment);
    initializeKnob (peakSlider, peakId, {}, peakAttachment);

    initializeGainField (inputLabel, inputId);
    initializeGainField (outputLabel, outputId);
}

void SkyrailAudioProcessorEditor::initializeKnob (juce::Slider& slider, const juce::String& parameterId,
                                                  const juce::String& suffix,
                                                  std::unique_ptr<SliderAttachment>& attachment)
{
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxAbove, false, slider.getTextBoxWidth(), slider.getTextBoxHeight());
    slider.setTextValueSuffix (suffix);
    slider.setColour (juce::Slider::textBoxOutlineColourId, invisibleWhite);
    addAndMakeVisible (slider);

    deleteSliderAttachment (attachment);
    attachment = std::make_unique<SliderAttachment> (valueTreeState, parameterId, slider);
}

void SkyrailAudioProcessorEditor::initializeGainField (juce::Label& field, const juce::String& parameterId)
{
    field.setEnabled (true);
    // A single click opens the field; losing the focus commits what was typed.
    field.setEditable (true, false, false);
    showGain (field, parameterId);
    // The identifier is copied: the handler runs long after this call, whatever its caller passed.
    field.onTextChange = [this, &field, parameterId] { commitGainText (field, parameterId); };
    field.setJustificationType (juce::Justification::horizontallyCentred);
    field.setColour (juce::Label::textColourId, white);
    field.setColour (juce::Label::outlineColourId, white);
    addAndMakeVisible (field);
}

void SkyrailAudioProcessorEditor::commitGainText (juce::Label& field, const juce::String& parameterId)
{
    // The parameter state reads the leading number of the text, clamps and snaps it, and tells the host.
    processorRef.setParameterValueProperty (parameterId, field.getTextValue().getValue());

    showGain (field, parameterId);
}

void SkyrailAudioProcessorEditor::showGain (juce::Label& field, const juce::String& parameterId)
{
    auto gainDb = (double) processorRef.parameters.getRawParameterValue (parameterId)->load();

    // Never "-0.00 dB": anything that rounds to zero, negative zero included, shows as 0.
    if (gainDb > -0.005 && gainDb < 0.005)
        gainDb = 0.0;

    field.setText (juce::String (gainDb, 2) + " dB", juce::dontSendNotification);
}
