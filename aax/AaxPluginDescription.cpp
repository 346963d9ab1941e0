/*
 * Builds the record a host registers, from the project's compile-time settings and one processor
 * made by the plug-in factory. Every pair of offered stem formats is tried as a single main input
 * and output bus. Each pair the processor accepts becomes a Configuration: its plug-in IDs come
 * from AaxStemFormats, and its MIDI, meter, side-chain and auxiliary-output figures come from the
 * processor. The processor is destroyed when describe returns.
 */
#include "AaxPluginDescription.h"

#include "AaxStemFormats.h"

#include <algorithm>

namespace
{
// Counts the parameters that pass isMeter; every configuration gets the same count as numMeters.
int countMeters (const juce::AudioProcessor& processor)
{
    const auto& parameters = processor.getParameters();
    return (int) std::count_if (parameters.begin(), parameters.end(),
                                [] (const auto* p) { return AaxPluginDescription::isMeter (*p); });
}

AaxPluginDescription::Configuration describeConfiguration (juce::AudioProcessor& processor,
                                                           const juce::AudioChannelSet& input,
                                                           const juce::AudioChannelSet& output)
{
    AaxPluginDescription::Configuration configuration;
    configuration.input = input;
    configuration.output = output;
    configuration.manufacturerId = JucePlugin_ManufacturerCode;
    configuration.productId = JucePlugin_PluginCode;
    configuration.nativePluginId = AaxStemFormats::pluginIdFor (input, output, false);
    configuration.audioSuitePluginId = AaxStemFormats::pluginIdFor (input, output, true);
    configuration.canBypass = ! JucePlugin_AAXDisableBypass;
    configuration.hasEditor = processor.hasEditor();
    // One MIDI node when the processor accepts MIDI or is a MIDI effect, otherwise none; the
    // output side follows the same rule with producesMidi.
    configuration.numMidiInputNodes = processor.acceptsMidi() || processor.isMidiEffect() ? 1 : 0;
    configuration.numMidiOutputNodes = processor.producesMidi() || processor.isMidiEffect() ? 1 : 0;
    configuration.numMeters = countMeters (processor);
    configuration.hasSideChainInput = processor.getBusCount (true) > 1;
    // Output buses past the main one, e.g. three output buses give 2; jmax stops a processor with
    // no output bus from yielding -1.
    configuration.numAuxiliaryOutputs = juce::jmax (0, processor.getBusCount (false) - 1);
    return configuration;
}
} // namespace

AaxPluginDescription AaxPluginDescription::describe()
{
    // Marks the processor as made for AAX while the factory runs, then resets the mark so later
    // creations are not tagged.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
    const std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    AaxPluginDescription description;
    description.effectIdentifier = JUCE_STRINGIFY (JucePlugin_AAXIdentifier);
    description.manufacturerName = JucePlugin_Manufacturer;
    description.packageNames = { JucePlugin_Desc, JucePlugin_Name };
    description.packageVersion = JucePlugin_VersionCode;
    description.category = JucePlugin_AAXCategory;

    description.pluginNames = processor->getAlternateDisplayNames();
    // The project name goes first. removeDuplicates with case-sensitive matching keeps the
    // earliest copy, so an alternate name equal to it is dropped and the project name stays at
    // index 0.
    description.pluginNames.insert (0, JucePlugin_Name);
    description.pluginNames.removeDuplicates (false);

    // Only the main buses are offered: both of a pair must be one of the layer's stem formats.
    for (const auto& input : AaxStemFormats::offered())
    {
        for (const auto& output : AaxStemFormats::offered())
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (input);
            layout.outputBuses.add (output);

            // Only accepted pairs produce a configuration; with 18 offered formats this tries 324
            // layouts.
            if (processor->checkBusesLayoutSupported (layout))
                description.configurations.push_back (describeConfiguration (*processor, input, output));
        }
    }

    return description;
}

bool AaxPluginDescription::isMeter (const juce::AudioProcessorParameter& parameter)
{
    // Tests the high 16 bits of the category: 0x00020001 shifts down to 2 and counts as a meter,
    // while 0x00010000 gives 1 and does not.
    return ((parameter.getCategory() & 0xffff0000) >> 16) == 2;
}
