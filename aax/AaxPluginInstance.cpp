/*
 * Wraps one processor for an AAX host. The constructor builds the processor; initialise fixes its
 * bus layout, prepares it and builds the parameter list that every identifier-based call searches.
 * render passes the host's buffers through a preallocated scratch buffer into the processor, under
 * the processor's callback lock. Saved state travels as two chunks: identifier and value pairs for
 * the listed parameters, and the processor's own state. The state chunk's bytes are made when the
 * host asks for the size and are held per thread until that thread fetches them.
 */
#include "AaxPluginInstance.h"

#include "AaxPluginDescription.h"

#include <cmath>
#include <limits>

namespace
{
// Hosts deliver at most this many samples per block; preparing for it means never preparing again.
constexpr int minimumPreparedBlockSize = 1024;

// Some control surfaces cannot cope with more steps than this.
constexpr int maximumParameterSteps = 2048;

// Uses the parameter's ID when it has one, otherwise its position as text, e.g. index 3 gives "3".
juce::String identifierOf (const juce::AudioProcessorParameter& parameter, int index)
{
    if (const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (&parameter))
        return withId->paramID;

    return juce::String (index);
}

// NaN and infinities become 0; finite values are clamped, so 1.5 gives 1 and -0.2 gives 0.
float clampedNormalised (double value)
{
    return std::isfinite (value) ? (float) juce::jlimit (0.0, 1.0, value) : 0.0f;
}
} // namespace

AaxPluginInstance::AaxPluginInstance (AaxHost& hostToUse) : host (hostToUse)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
    processor.reset (createPluginFilter());
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
}

AaxPluginInstance::~AaxPluginInstance()
{
    // Only a prepared processor is released, so an instance whose layout was refused never gets
    // releaseResources.
    if (prepared)
        processor->releaseResources();
}

int AaxPluginInstance::initialise (const juce::AudioChannelSet& inputStem, const juce::AudioChannelSet& outputStem,
                                   double sampleRate, int hostMaximumBlockSize)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (inputStem);
    layout.outputBuses.add (outputStem);

    // A refused layout returns before anything is prepared or published, and the parameter list
    // stays empty.
    if (! processor->setBusesLayout (layout))
        return resultRefused;

    // Prepares for at least 1024 samples: a host maximum of 256 prepares 1024, and one of 4096
    // prepares 4096.
    prepare (sampleRate, juce::jmax (minimumPreparedBlockSize, hostMaximumBlockSize));
    // Latency is read after prepareToPlay, so the host gets the value of the prepared processor.
    host.latencyReported (processor->getLatencySamples());
    publishParameters();
    return resultOk;
}

void AaxPluginInstance::prepare (double sampleRate, int blockSize)
{
    preparedSampleRate = sampleRate;
    maximumBlockSize = blockSize;
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    // Scratch is as wide as the wider side, so render can feed inputs and collect outputs in one
    // buffer without allocating.
    scratch.setSize (juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels()),
                     blockSize);
    prepared = true;
}

void AaxPluginInstance::publishParameters()
{
    // The list is rebuilt from empty. Identifier lookups, parameter indices and the controls chunk
    // all follow its order.
    hostParameters.clear();
    bypass = processor->getBypassParameter();

    if (bypass == nullptr)
    {
        // The processor declares no bypass, so the host's bypass control gets one of the layer's.
        ownedBypass = std::make_unique<juce::AudioParameterBool> (juce::ParameterID { bypassIdentifier },
                                                                  "Master Bypass", false);
        bypass = ownedBypass.get();
    }

    const auto& parameters = processor->getParameters();

    // Meters and the bypass are skipped here. The bypass is appended last, so the list holds the
    // other non-meter parameters in processor order, plus one.
    for (int i = 0; i < parameters.size(); ++i)
        if (parameters[i] != bypass && ! AaxPluginDescription::isMeter (*parameters[i]))
            hostParameters.push_back ({ identifierOf (*parameters[i], i), parameters[i] });

    // The layer's own bypass gets bypassIdentifier; a processor's bypass keeps its ID or its
    // index.
    hostParameters.push_back ({ ownedBypass != nullptr ? juce::String (bypassIdentifier)
                                                       : identifierOf (*bypass, parameters.indexOf (bypass)),
                                bypass });
}

int AaxPluginInstance::getNumParameters() const
{
    return (int) hostParameters.size();
}

AaxParameterInfo AaxPluginInstance::getParameterInfo (int index) const
{
    // at throws std::out_of_range for an index outside 0..getNumParameters()-1.
    const auto& [identifier, parameter] = hostParameters.at ((size_t) index);

    AaxParameterInfo info;
    info.identifier = identifier;
    info.name = parameter->getName (31);
    info.shortName = parameter->getName (4);
    info.defaultValue = parameter->getDefaultValue();
    // Step counts above 2048 are capped, e.g. a parameter reporting 100000 steps is listed with
    // 2048.
    info.numberOfSteps = juce::jmin (parameter->getNumSteps(), maximumParameterSteps);
    info.discrete = parameter->isDiscrete();
    info.automatable = parameter->isAutomatable();
    return info;
}

// Linear search that returns the first match, or nullptr for an unknown identifier; the callers
// below turn that into 0, an empty string or no change.
juce::AudioProcessorParameter* AaxPluginInstance::find (const juce::String& identifier) const
{
    for (const auto& hostParameter : hostParameters)
        if (hostParameter.identifier == identifier)
            return hostParameter.parameter;

    return nullptr;
}

double AaxPluginInstance::getNormalisedValue (const juce::String& identifier) const
{
    const auto* parameter = find (identifier);
    return parameter != nullptr ? parameter->getValue() : 0.0;
}

void AaxPluginInstance::setNormalisedValue (const juce::String& identifier, double normalisedValue)
{
    if (auto* parameter = find (identifier))
        parameter->setValueNotifyingHost (clampedNormalised (normalisedValue));
}

juce::String AaxPluginInstance::getTextForValue (const juce::String& identifier, double normalisedValue,
                                                 int maximumLength) const
{
    const auto* parameter = find (identifier);
    return parameter != nullptr ? parameter->getText (clampedNormalised (normalisedValue), maximumLength)
                                : juce::String();
}

double AaxPluginInstance::getValueForText (const juce::String& identifier, const juce::String& text) const
{
    const auto* parameter = find (identifier);
    return parameter != nullptr ? parameter->getValueForText (text) : 0.0;
}

void AaxPluginInstance::render (const float* const* inputs, float* const* outputs, int numSamples)
{
    const int numInputs = processor->getTotalNumInputChannels();
    const int numOutputs = processor->getTotalNumOutputChannels();

    // Before a successful initialise, the outputs are silenced and the processor is not called.
    if (! prepared)
    {
        for (int channel = 0; channel < numOutputs; ++channel)
            juce::FloatVectorOperations::clear (outputs[channel], numSamples);
        return;
    }

    // Only a host that breaks its promised maximum gets here; the framework prepares anew as well.
    if (numSamples > maximumBlockSize)
        prepare (preparedSampleRate, numSamples);

    // Wraps scratch's channel pointers with numSamples as the length, so no memory is allocated
    // per block.
    juce::AudioBuffer<float> block (scratch.getArrayOfWritePointers(), scratch.getNumChannels(), numSamples);

    for (int channel = 0; channel < block.getNumChannels(); ++channel)
    {
        // Channels past the input count are output-only; they are cleared so the processor never
        // reads the previous block's samples.
        if (channel < numInputs)
            block.copyFrom (channel, 0, inputs[channel], numSamples);
        else
            block.clear (channel, 0, numSamples);
    }

    // The MIDI buffer is emptied for each block; no host MIDI is passed in.
    midi.clear();
    {
        const juce::ScopedLock scope (processor->getCallbackLock());

        // processBlockBypassed runs only when the bypass is the layer's own and is at 0.5 or
        // above; when the processor owns the bypass, processBlock runs whatever its value.
        if (bypass->getValue() >= 0.5f && ownedBypass != nullptr)
            processor->processBlockBypassed (block, midi);
        else
            processor->processBlock (block, midi);
    }

    for (int channel = 0; channel < numOutputs; ++channel)
        juce::FloatVectorOperations::copy (outputs[channel], block.getReadPointer (channel), numSamples);
}

int AaxPluginInstance::getNumberOfChunks() const
{
    return 2;
}

int AaxPluginInstance::getChunkIdFromIndex (int index, std::uint32_t& chunkId) const
{
    if (index == 0)
        chunkId = controlsChunkId;
    else if (index == 1)
        chunkId = stateChunkId;
    else
        return resultRefused;

    return resultOk;
}

int AaxPluginInstance::getChunkSize (std::uint32_t chunkId, std::uint32_t& size)
{
    if (chunkId == controlsChunkId)
    {
        // The controls are serialised here just to measure them; getChunk serialises them again.
        size = (std::uint32_t) writeControls().getSize();
        return resultOk;
    }

    if (chunkId != stateChunkId)
        return resultRefused;

    juce::MemoryBlock state;
    // The state is made here and kept for this thread, so the getChunk that follows returns
    // exactly the bytes whose size was reported, even if parameters change in between.
    processor->getStateInformation (state);
    size = (std::uint32_t) state.getSize();
    chunkBlocks.keep (std::move (state));
    return resultOk;
}

int AaxPluginInstance::getChunk (std::uint32_t chunkId, AaxChunk& chunk)
{
    if (chunkId == controlsChunkId)
    {
        chunk = { chunkId, controlsChunkName, writeControls() };
        return resultOk;
    }

    if (chunkId != stateChunkId)
        return resultRefused;

    // take removes the block, so a second getChunk, or one on a thread that never asked for the
    // size, returns resultInvalidThread.
    auto state = chunkBlocks.take();

    if (! state.has_value())
        return resultInvalidThread;

    chunk = { chunkId, {}, std::move (*state) };
    return resultOk;
}

int AaxPluginInstance::setChunk (std::uint32_t chunkId, const AaxChunk& chunk)
{
    if (chunkId == controlsChunkId)
    {
        readControls (chunk.data);
        return resultOk;
    }

    if (chunkId != stateChunkId)
        return resultRefused;

    // The size passed is capped at the largest int.
    processor->setStateInformation (chunk.data.getData(), (int) juce::jmin (chunk.data.getSize(), (size_t) std::numeric_limits<int>::max()));

    // The host learns the restored values at once; the bypass is the host's own and stays as it is.
    for (const auto& [identifier, parameter] : hostParameters)
        if (parameter != ownedBypass.get())
            host.parameterValueSent (identifier, parameter->getValue());

    return resultOk;
}

juce::MemoryBlock AaxPluginInstance::writeControls() const
{
    juce::MemoryOutputStream out;

    // Writes one string and one double per listed parameter, in list order, the bypass included.
    for (const auto& [identifier, parameter] : hostParameters)
    {
        out.writeString (identifier);
        out.writeDouble (parameter->getValue());
    }

    return out.getMemoryBlock();
}

void AaxPluginInstance::readControls (const juce::MemoryBlock& controls)
{
    juce::MemoryInputStream in (controls, false);

    // Pairs are read until the stream ends. Unknown identifiers are skipped by setNormalisedValue
    // and values are clamped, so identifiers that still exist are restored.
    while (! in.isExhausted())
    {
        const auto identifier = in.readString();
        const auto value = in.readDouble();
        setNormalisedValue (identifier, value);
    }
}
