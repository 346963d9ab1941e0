#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <vector>

/** What the AAX layer registers with a host: the effect, its package and one configuration per
    pair of stem formats that the processor accepts. Built once, from the project settings and
    the answers of a processor that exists only while it is read. */
struct AaxPluginDescription
{
    /** One main input and output stem pair, as the host sees it. */
    struct Configuration
    {
        juce::AudioChannelSet input, output;
        std::uint32_t manufacturerId = 0, productId = 0;
        std::uint32_t nativePluginId = 0, audioSuitePluginId = 0;
        bool canBypass = false;
        bool hasEditor = false;
        int numMidiInputNodes = 0, numMidiOutputNodes = 0;
        int numMeters = 0;
        bool hasSideChainInput = false;
        int numAuxiliaryOutputs = 0;
    };

    juce::String effectIdentifier;
    juce::String manufacturerName;
    juce::StringArray packageNames;
    std::uint32_t packageVersion = 0;
    juce::StringArray pluginNames;
    std::uint32_t category = 0;
    std::vector<Configuration> configurations;

    /** Builds the description with a temporary processor from the plug-in's factory. */
    static AaxPluginDescription describe();

    /** Whether a parameter is a meter, which the host shows as a meter instead of a control. */
    static bool isMeter (const juce::AudioProcessorParameter& parameter);
};
