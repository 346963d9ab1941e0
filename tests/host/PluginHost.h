#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The plug-in formats in which the plug-in is hosted. */
enum class HostedFormat
{
    vst3,
    lv2
};

/** A host for the plug-in just built: finds it in the build tree through one of the framework's
    plug-in formats and creates instances of it, the way a digital audio workstation does. */
class PluginHost
{
public:
    explicit PluginHost (HostedFormat formatToHost);

    static juce::String getFormatName (HostedFormat format);

    /** What the format reports about the plug-in; the name is empty if the plug-in was not found. */
    const juce::PluginDescription& getDescription() const noexcept { return description; }

    /** A new instance, not yet prepared; nullptr with the format's message in `error` on failure. */
    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate, int blockSize, juce::String& error);

    /** True when this process runs the plug-in's binary from the bundle in the build tree. */
    bool runsTheBuiltBundle() const;

    /** The plug-in's own state inside a state that the format's host stored, or an empty block. */
    juce::MemoryBlock extractPluginState (const juce::MemoryBlock& hostState) const;

private:
    juce::File getBundle() const;

    HostedFormat format;
    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
};
