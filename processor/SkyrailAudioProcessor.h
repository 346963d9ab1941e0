#pragma once

#include "NoiseEngine.h"
#include "ParameterIds.h"
#include "SkyrailParameterState.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in: the noise engine between an input gain and an output gain, eight parameters,
    and the state the host saves with its session. */
class SkyrailAudioProcessor : public juce::AudioProcessor,
                              public juce::AudioProcessorValueTreeState::Listener
{
public:
    SkyrailAudioProcessor();
    ~SkyrailAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Copies the current value of every parameter into the engine's parameter block. */
    void updateEngineParameters();

    /** Writes a parameter's `value` property in the state tree and sets the parameter from it, on
        the message thread. Direct writes to the tree go through here (the parameter state keeps
        its writing members to the processor): they share one lock with saves and restores on
        other threads. A text keeps its meaning but is made storable and finite
        (SavedStateGuard::storableValue); the tree keeps it only while the parameter holds its
        number, and otherwise the value the parameter holds, as a restore of it would. */
    void setParameterValueProperty (const juce::String& parameterId, const juce::var& newValue);

    SkyrailParameterState parameters;
    NoiseEngine engine;

private:
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** The child that the framework connects to the parameter: the last one that names it. */
    juce::ValueTree childOf (const juce::String& parameterId) const;

    juce::CriticalSection stateLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkyrailAudioProcessor)
};
