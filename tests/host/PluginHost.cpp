#include "PluginHost.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
// The framework's LV2 host always reads ~/.lv2 before the folders it is given, and lilv keeps the
// first bundle it finds for a URI, so an installed copy would hide the bundle under test. The
// process gets a home folder without plug-ins, set during start-up before any thread runs.
const bool homeWithoutPlugins = ::setenv ("HOME", SKYRAIL_HOME_WITHOUT_PLUGINS, 1) == 0;

std::unique_ptr<juce::AudioPluginFormat> createFormat (HostedFormat format)
{
    if (format == HostedFormat::vst3)
        return std::make_unique<juce::VST3PluginFormat>();

    return std::make_unique<juce::LV2PluginFormat>();
}

// JUCE's LV2 wrapper stores the processor's state as one string property, in the framework's
// base-64 text, inside the Turtle document that the LV2 host saves.
juce::MemoryBlock pluginStateFromTurtle (const juce::String& turtle)
{
    const auto property = juce::String ("<") + SKYRAIL_LV2_URI + ":StateString>";
    const auto afterProperty = turtle.fromFirstOccurrenceOf (property, false, false);
    const auto literal = afterProperty.fromFirstOccurrenceOf ("\"", false, false)
                             .upToFirstOccurrenceOf ("\"", false, false);

    juce::MemoryBlock state;

    if (afterProperty.isEmpty() || ! state.fromBase64Encoding (literal))
        return {};

    return state;
}

// JUCE's VST3 host keeps the component's state stream as base-64 text inside an XML document.
juce::MemoryBlock pluginStateFromVst3Document (const juce::MemoryBlock& hostState)
{
    const auto document = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    const auto* component = document != nullptr ? document->getChildByName ("IComponent") : nullptr;

    juce::MemoryBlock state;

    if (component == nullptr || ! state.fromBase64Encoding (component->getAllSubText()))
        return {};

    return state;
}
} // namespace

PluginHost::PluginHost (HostedFormat formatToHost) : format (formatToHost)
{
    auto owned = createFormat (format);
    auto& pluginFormat = *owned;
    formats.addFormat (owned.release());

    juce::OwnedArray<juce::PluginDescription> found;

    if (format == HostedFormat::vst3)
    {
        pluginFormat.findAllTypesForFile (found, getBundle().getFullPathName());
    }
    else if (homeWithoutPlugins)
    {
        // An LV2 plug-in is known by its URI: its bundle's folder joins the format's world first.
        pluginFormat.searchPathsForPlugins (juce::FileSearchPath (getBundle().getParentDirectory().getFullPathName()),
                                            false);
        pluginFormat.findAllTypesForFile (found, SKYRAIL_LV2_URI);
    }

    if (found.size() == 1)
        description = *found.getFirst();
}

juce::String PluginHost::getFormatName (HostedFormat format)
{
    return format == HostedFormat::vst3 ? "VST3" : "LV2";
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::createInstance (double sampleRate,
                                                                       int blockSize,
                                                                       juce::String& error)
{
    return formats.createPluginInstance (description, sampleRate, blockSize, error);
}

bool PluginHost::runsTheBuiltBundle() const
{
    // The kernel lists every mapped file by its canonical path.
    const std::unique_ptr<char, decltype (&std::free)> canonical (
        ::realpath (getBundle().getFullPathName().toRawUTF8(), nullptr), &std::free);

    if (canonical == nullptr)
        return false;

    const auto bundlePath = std::string (canonical.get()) + "/";
    std::ifstream maps ("/proc/self/maps");

    for (std::string line; std::getline (maps, line);)
        if (line.find (bundlePath) != std::string::npos)
            return true;

    return false;
}

juce::MemoryBlock PluginHost::extractPluginState (const juce::MemoryBlock& hostState) const
{
    if (format == HostedFormat::vst3)
        return pluginStateFromVst3Document (hostState);

    return pluginStateFromTurtle (hostState.toString());
}

juce::File PluginHost::getBundle() const
{
    return juce::File (format == HostedFormat::vst3 ? SKYRAIL_VST3_BUNDLE : SKYRAIL_LV2_BUNDLE);
}
