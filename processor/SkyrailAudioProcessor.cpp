#include "SkyrailAudioProcessor.h"

#include "ParameterValueTexts.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

// The order in which the processor walks the parameters: registration, removal, engine copy.
const juce::String* const parameterOrder[] = { &noiseId, &toneId, &mixId, &freqId,
                                               &widthId, &peakId, &inputId, &outputId };

void applyGain (juce::AudioBuffer<float>& buffer, int numChannels, const std::atomic<float>& gainDb) noexcept
{
    // The gain is read and converted for every sample, so automation lands at the next sample.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            samples[i] = juce::Decibels::decibelsToGain (gainDb.load (relaxed)) * samples[i];
    }
}
bool namesAParameter (const juce::String& id)
{
    return std::any_of (std::begin (parameterOrder), std::end (parameterOrder),
                        [&] (const auto* parameterId) { return *parameterId == id; });
}

// A saved value that the number reader takes for not-a-number would make its parameter
// non-finite; it is read as a text that holds no number, which gives 0.
void replaceUnreadableValues (juce::XmlElement& document)
{
    for (auto* child : document.getChildIterator())
    {
        const auto& value = child->getStringAttribute ("value");

        if (namesAParameter (child->getStringAttribute ("id")) && std::isnan (value.getDoubleValue()))
            child->setAttribute ("value", "0");
    }
}
} // namespace

SkyrailAudioProcessor::SkyrailAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout())
{
    for (const auto* id : parameterOrder)
        parameters.addParameterListener (*id, this);
}

SkyrailAudioProcessor::~SkyrailAudioProcessor()
{
    for (const auto* id : parameterOrder)
        parameters.removeParameterListener (*id, this);
}

void SkyrailAudioProcessor::prepareToPlay (double sampleRate, int /*maximumExpectedSamplesPerBlock*/)
{
    engine.prepare (sampleRate);
    updateEngineParameters();
}

void SkyrailAudioProcessor::releaseResources() {}

void SkyrailAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& /*midiMessages*/)
{
    juce::ScopedNoDenormals noDenormals;
    const int numInputChannels = getTotalNumInputChannels();
    const int numOutputChannels = getTotalNumOutputChannels();

    for (int channel = numInputChannels; channel < numOutputChannels; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    applyGain (buffer, numOutputChannels, engine.inputGainDb);
    engine.process (buffer);
    applyGain (buffer, numOutputChannels, engine.outputGainDb);
}

void SkyrailAudioProcessor::updateEngineParameters()
{
    std::atomic<float>* const fields[] = { &engine.noiseDb, &engine.tone,   &engine.mix,         &engine.freq,
                                           &engine.width,   &engine.peakDb, &engine.inputGainDb, &engine.outputGainDb };

    for (size_t i = 0; i < std::size (fields); ++i)
        fields[i]->store (parameters.getRawParameterValue (*parameterOrder[i])->load (relaxed), relaxed);
}

void SkyrailAudioProcessor::parameterChanged (const juce::String& /*parameterID*/, float /*newValue*/)
{
    updateEngineParameters();
}

juce::AudioProcessorEditor* SkyrailAudioProcessor::createEditor()
{
    return nullptr;
}

bool SkyrailAudioProcessor::hasEditor() const
{
    return false;
}

juce::AudioProcessorValueTreeState::ParameterLayout SkyrailAudioProcessor::createParameterLayout()
{
    struct Row
    {
        const juce::String& id;
        const juce::String& name;
        float start, end, interval, skew, defaultValue;
        bool isTone;
    };

    const Row rows[] = {
        { noiseId, noiseName, -36.0f, 0.0f, 0.01f, 1.0f, -6.0f, false },
        { toneId, toneName, 0.0f, 2.0f, 1.0f, 1.0f, 0.0f, true },
        { mixId, mixName, 0.0f, 100.0f, 0.01f, 1.0f, 50.0f, false },
        { freqId, freqName, 20.0f, 20000.0f, 1.0f, 0.5f, 800.0f, false },
        { widthId, widthName, 0.1f, 4.0f, 0.01f, 1.0f, 1.0f, false },
        { peakId, peakName, 0.0f, 24.0f, 0.01f, 1.0f, 0.0f, false },
        { inputId, inputName, -24.0f, 24.0f, 0.01f, 1.0f, 0.0f, false },
        { outputId, outputName, -24.0f, 24.0f, 0.01f, 1.0f, 0.0f, false },
    };

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> created;

    for (const auto& row : rows)
    {
        const auto attributes = juce::AudioParameterFloatAttributes()
                                    .withLabel ({})
                                    .withCategory (juce::AudioProcessorParameter::genericParameter)
                                    .withStringFromValueFunction (row.isTone ? formatTone : formatParameterValue)
                                    .withValueFromStringFunction (row.isTone ? parseTone : parseParameterValue);

        created.push_back (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { row.id, 1 },
            row.name,
            juce::NormalisableRange<float> (row.start, row.end, row.interval, row.skew),
            row.defaultValue,
            attributes));
    }

    return { created.begin(), created.end() };
}

void SkyrailAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void SkyrailAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return;

    replaceUnreadableValues (*xml);
    parameters.replaceState (juce::ValueTree::fromXml (*xml));
}

const juce::String SkyrailAudioProcessor::getName() const
{
    return "Skyrail";
}

double SkyrailAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool SkyrailAudioProcessor::acceptsMidi() const { return false; }
bool SkyrailAudioProcessor::producesMidi() const { return false; }
bool SkyrailAudioProcessor::isMidiEffect() const { return false; }

int SkyrailAudioProcessor::getNumPrograms() { return 1; }
int SkyrailAudioProcessor::getCurrentProgram() { return 0; }
void SkyrailAudioProcessor::setCurrentProgram (int) {}
const juce::String SkyrailAudioProcessor::getProgramName (int) { return {}; }
void SkyrailAudioProcessor::changeProgramName (int, const juce::String&) {}

bool SkyrailAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SkyrailAudioProcessor();
}
