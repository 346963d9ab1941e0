#pragma once

// What the state tests share: blobs in the framework's binary XML form, saving and restoring
// through the host's calls, and reading back what the parameters and the engine hold.

#include "SavedStateGuard.h"
#include "SkyrailAudioProcessor.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

inline const juce::StringArray layoutOrder { "noise", "tone", "mix", "freq", "width", "peak", "input", "output" };
inline const juce::String declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

inline juce::MemoryBlock save (juce::AudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

inline void restore (juce::AudioProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
}

/** The XML text of a blob: what lies between the header and the terminator. */
inline juce::String documentOf (const juce::MemoryBlock& blob)
{
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
}

inline juce::String documentWith (const juce::String& children, const juce::String& root = "PARAMETERS")
{
    return declaration + "<" + root + ">" + children + "</" + root + ">";
}

inline juce::String repeated (const juce::String& text, int times)
{
    return juce::String::repeatedString (text, times);
}

/** Root and children nested to the given depth, "freq" set to 1000 at the second level. */
inline juce::String documentNestedTo (int depth)
{
    return documentWith ("<PARAM id=\"freq\" value=\"1000\"/>" + repeated ("<X>", depth - 1) + repeated ("</X>", depth - 1));
}

/** That many attributes, a0="0" a1="1" and so on, each after a space. */
inline juce::String attributes (int count)
{
    juce::MemoryOutputStream text;
    for (int i = 0; i < count; ++i)
        text << " a" << i << "=\"" << i << "\"";
    return text.toString();
}

/** That many empty sibling elements, each with a name of its own: S0, S1 and so on. */
inline juce::String distinctSiblings (int count)
{
    juce::MemoryOutputStream text;
    for (int i = 0; i < count; ++i)
        text << "<S" << i << "/>";
    return text.toString();
}

/** Wraps bytes the way a host hands a stored blob back, with a length field that may lie. */
inline juce::MemoryBlock blobOfBytes (const std::string& text, std::optional<juce::uint32> lengthField = {},
                                      bool terminator = true)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) 0x21324356);
    out.writeInt ((int) lengthField.value_or ((juce::uint32) text.size()));
    out.write (text.data(), text.size());
    if (terminator)
        out.writeByte (0);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock blobOf (const juce::String& text, std::optional<juce::uint32> lengthField = {},
                                 bool terminator = true)
{
    return blobOfBytes (text.toStdString(), lengthField, terminator);
}

/** Why the plug-in refuses the blob, or none. */
inline SavedStateGuard::Refusal refusalOf (const juce::MemoryBlock& blob)
{
    return SavedStateGuard::read (blob.getData(), (int) blob.getSize()).refusal;
}

inline float valueOf (SkyrailAudioProcessor& processor, const juce::String& id)
{
    return processor.parameters.getRawParameterValue (id)->load (std::memory_order_relaxed);
}

inline std::vector<float> allValues (SkyrailAudioProcessor& processor)
{
    std::vector<float> values;
    for (const auto& id : layoutOrder)
        values.push_back (valueOf (processor, id));
    return values;
}

inline float engineField (const NoiseEngine& engine, const juce::String& id)
{
    const std::atomic<float>* const fields[] = { &engine.noiseDb, &engine.tone,   &engine.mix,         &engine.freq,
                                                 &engine.width,   &engine.peakDb, &engine.inputGainDb, &engine.outputGainDb };
    return fields[layoutOrder.indexOf (id)]->load (std::memory_order_relaxed);
}

/** Runs the work on this thread. If it has not returned within the bound, the test program ends
    with a message: a hang fails its test instead of stalling the whole run. */
template <typename Work>
void withinSeconds (double bound, const char* what, Work&& work)
{
    std::promise<void> finished;
    std::thread watchdog ([done = finished.get_future(), bound, what] {
        if (done.wait_for (std::chrono::duration<double> (bound)) != std::future_status::ready)
        {
            std::fprintf (stderr, "%s did not return within %g s\n", what, bound);
            std::_Exit (EXIT_FAILURE);
        }
    });

    try
    {
        work();
    }
    catch (...)
    {
        finished.set_value();
        watchdog.join();
        throw;
    }

    finished.set_value();
    watchdog.join();
}
