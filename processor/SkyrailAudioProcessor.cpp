#include "SkyrailAudioProcessor.h"

#include "ParameterValueTexts.h"
#include "SavedStateGuard.h"
#include "SkyrailAudioProcessorEditor.h"

#include <cmath>
#include <set>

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

// The framework resets a parameter that a document leaves out to its default. It keeps its
// current value instead, in a child appended for it, so that later saves carry it as well.
void addMissingParameters (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters)
{
    static const juce::Identifier idProperty ("id");
    std::set<juce::String> named;

    for (const auto& child : state)
        if (const auto id = child.getProperty (idProperty).toString(); parameters.getParameter (id) != nullptr)
            named.insert (id);

    juce::StringArray ids;
    for (const auto* id : parameterOrder)
        ids.add (*id);
    ids.sort (false);

    for (const auto& id : ids)
        if (named.count (id) == 0)
            state.appendChild (juce::ValueTree ("PARAM", { { "id", id },
                                                           { "value", (double) parameters.getRawParameterValue (id)->load() } }),
                               nullptr);
}

// The framework's snapping to the interval, except that not-a-number is taken as 0, as a text
// without a number is. Every value a parameter takes passes through here, from the host's
// normalised value, a text or the state tree alike, so none is ever non-finite.
juce::NormalisableRange<float> finiteRange (float start, float end, float interval, float skew)
{
    juce::NormalisableRange<float> range (start, end, {}, {}, [interval] (float rangeStart, float rangeEnd, float value) {
        value = std::isnan (value) ? 0.0f : value;
        value = rangeStart + interval * std::floor ((value - rangeStart) / interval + 0.5f);
        return value <= rangeStart ? rangeStart : (value >= rangeEnd ? rangeEnd : value);
    });
    range.interval = interval;
    range.skew = skew;
    return range;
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
    return new SkyrailAudioProcessorEditor (*this, parameters);
}

bool SkyrailAudioProcessor::hasEditor() const
{
    return true;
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
            finiteRange (row.start, row.end, row.interval, row.skew),
            row.defaultValue,
            attributes));
    }

    return { created.begin(), created.end() };
}

juce::ValueTree SkyrailAudioProcessor::childOf (const juce::String& parameterId) const
{
    for (int i = parameters.state.getNumChildren(); --i >= 0;)
        if (const auto child = parameters.state.getChild (i); child.getProperty ("id").toString() == parameterId)
            return child;

    return {};
}

void SkyrailAudioProcessor::setParameterValueProperty (const juce::String& parameterId, const juce::var& newValue)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& parameter = *parameters.getParameter (parameterId);
    const auto& heldValue = *parameters.getRawParameterValue (parameterId);
    const auto value = SavedStateGuard::storableValue (newValue, parameter);

    const juce::ScopedLock lock (stateLock);
    auto child = childOf (parameterId);
    child.setProperty ("value", value, nullptr);

    // The framework follows a written value only in a child whose type is spelled "PARAM"; a
    // restored document may spell it otherwise. It is followed here as the framework would.
    if (const auto number = (float) value; ! child.hasType ("PARAM") && number != heldValue.load())
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (number));

    // A restore replaces a value that its parameter does not hold by the one it does; so does this,
    // and a restored save is saved again byte for byte.
    if ((float) value != heldValue.load())
        child.setProperty ("value", (double) heldValue.load(), nullptr);
}

void SkyrailAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = [this]
    {
        const juce::ScopedLock lock (stateLock);
        return parameters.copyState();
    }();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

// Reading and mending happen on the restoring thread without the lock; it is held for the tree
// work alone. The root's type is compared with "PARAMETERS" rather than the tree's current type:
// an accepted type differs from it in letter case at most, so the outcome is the same.
void SkyrailAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto state = SavedStateGuard::read (data, sizeInBytes).state;

    if (! state.isValid() || ! state.getType().toString().equalsIgnoreCase ("PARAMETERS"))
        return;

    SavedStateGuard::mendValues (state, parameters);

    const juce::ScopedLock lock (stateLock);
    addMissingParameters (state, parameters);
    parameters.replaceState (state);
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
