#pragma once

#include "AaxFourCharCode.h"
#include "AaxHost.h"
#include "AaxThreadChunkBlocks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>
#include <vector>

/** A parameter as the AAX host lists it. */
struct AaxParameterInfo
{
    juce::String identifier, name, shortName;
    double defaultValue = 0.0;
    int numberOfSteps = 0;
    bool discrete = false;
    bool automatable = false;
};

/** A chunk of saved state as the host stores it with a session. */
struct AaxChunk
{
    std::uint32_t id = 0;
    juce::String name;
    juce::MemoryBlock data;
};

/** One instance of the plug-in as the AAX layer presents it to a host: it owns the processor made
    by the plug-in's factory, publishes its parameters with a bypass parameter of the layer's own,
    renders audio and carries the saved state in chunks. */
class AaxPluginInstance
{
public:
    static constexpr int resultOk = 0;
    static constexpr int resultRefused = -1;
    /** A chunk fetched on a thread that holds no block sized for it. */
    static constexpr int resultInvalidThread = 20700;

    static constexpr std::uint32_t controlsChunkId = aaxFourCharCode ("elck");
    static constexpr std::uint32_t stateChunkId = aaxFourCharCode ("juce");
    static constexpr const char* controlsChunkName = "Complete Controls State";
    static constexpr const char* bypassIdentifier = "MasterBypassID";

    explicit AaxPluginInstance (AaxHost& host);
    ~AaxPluginInstance();

    /** Instance start: takes the layout of the host's stems, prepares the processor, reports its
        latency and publishes the parameters. */
    int initialise (const juce::AudioChannelSet& inputStem, const juce::AudioChannelSet& outputStem,
                    double sampleRate, int hostMaximumBlockSize);

    int getNumParameters() const;
    AaxParameterInfo getParameterInfo (int index) const;
    double getNormalisedValue (const juce::String& identifier) const;
    void setNormalisedValue (const juce::String& identifier, double normalisedValue);
    juce::String getTextForValue (const juce::String& identifier, double normalisedValue, int maximumLength) const;
    double getValueForText (const juce::String& identifier, const juce::String& text) const;

    /** Renders one block; with the bypass parameter on, the processor's bypass processing runs. */
    void render (const float* const* inputs, float* const* outputs, int numSamples);

    int getNumberOfChunks() const;
    int getChunkIdFromIndex (int index, std::uint32_t& chunkId) const;
    int getChunkSize (std::uint32_t chunkId, std::uint32_t& size);
    int getChunk (std::uint32_t chunkId, AaxChunk& chunk);
    int setChunk (std::uint32_t chunkId, const AaxChunk& chunk);

    juce::AudioProcessor& getProcessor() noexcept { return *processor; }

private:
    struct HostParameter
    {
        juce::String identifier;
        juce::AudioProcessorParameter* parameter;
    };

    void prepare (double sampleRate, int maximumBlockSize);
    void publishParameters();
    juce::AudioProcessorParameter* find (const juce::String& identifier) const;
    juce::MemoryBlock writeControls() const;
    void readControls (const juce::MemoryBlock& controls);

    AaxHost& host;
    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<juce::AudioParameterBool> ownedBypass;
    juce::AudioProcessorParameter* bypass = nullptr;
    std::vector<HostParameter> hostParameters;
    AaxThreadChunkBlocks chunkBlocks;

    juce::AudioBuffer<float> scratch;
    juce::MidiBuffer midi;
    double preparedSampleRate = 0.0;
    int maximumBlockSize = 0;
    bool prepared = false;

    JUCE_DECLARE_NON_COPYABLE (AaxPluginInstance)
};
