// The saved state's restore and the save after it, for ten megabytes (and a quarter of that) of
// each shape a blob can take: one long value, binary data, references to characters XML cannot
// carry, attributes on one element, elements with as many attributes as allowed, siblings, siblings
// with as many names as allowed, long names, and nesting as deep as allowed. Each shape stands
// beside the eight parameters.
//   StateRestore/<shape>/<bytes>   setStateInformation; bytes_per_second of blob, refused (1 or 0),
//                                  peak_mb: how far resident memory rises during one restore
//   StateSave/<shape>/<bytes>      getStateInformation after that restore; bytes_per_second of the
//                                  saved blob, saved_mb, peak_mb during one save
// Time and memory linear in the size show as the same bytes_per_second, and a peak_mb four times
// as high, at ten megabytes as at a quarter of that.

#include "SavedStateGuard.h"
#include "SkyrailAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <fstream>
#include <functional>
#include <malloc.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Each shape at a quarter of the size too: a cost linear in the size shows as the same
// bytes_per_second at both.
constexpr size_t shapeSizes[] = { 2'500'000, 10'000'000 };

std::string eightParameters()
{
    return "<PARAM id=\"freq\" value=\"1000\"/><PARAM id=\"input\" value=\"-3\"/><PARAM id=\"mix\" value=\"75\"/>"
           "<PARAM id=\"noise\" value=\"-12\"/><PARAM id=\"output\" value=\"3\"/><PARAM id=\"peak\" value=\"6\"/>"
           "<PARAM id=\"tone\" value=\"2\"/><PARAM id=\"width\" value=\"2\"/>";
}

/** The shape's text, repeated from its parts until it holds at least shapeBytes. */
std::string repeatedUpTo (size_t shapeBytes, const std::function<std::string (size_t)>& part)
{
    std::string text;
    for (size_t i = 0; text.size() < shapeBytes; ++i)
        text += part (i);
    return text;
}

std::string attributesFrom (size_t first, size_t count)
{
    std::string text;
    for (auto i = first; i < first + count; ++i)
        text += " a" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";
    return text;
}

std::string shape (const std::string& name, size_t shapeBytes)
{
    using Reader = SavedStateReader;
    const std::string filler (shapeBytes, 'A');

    if (name == "one_long_value")
        return "<PARAM id=\"gain\" value=\"1000" + filler + "\"/>";
    if (name == "binary_data")
        return "<X base64:d=\"" + std::to_string (shapeBytes * 3 / 4) + "." + filler + "\"/>";
    if (name == "references_to_control_characters")
        return "<PARAM id=\"gain\" value=\"" + repeatedUpTo (shapeBytes, [] (size_t) { return std::string ("&#1;"); }) +
               "\"/>";
    if (name == "attributes_on_one_element")
        return "<X" + repeatedUpTo (shapeBytes, [] (size_t i) { return attributesFrom (i * 1000, 1000); }) + "/>";
    if (name == "elements_with_as_many_attributes_as_allowed")
        return repeatedUpTo (shapeBytes, [] (size_t)
                             { return "<X" + attributesFrom (0, Reader::maximumAttributesPerElement) + "/>"; });
    if (name == "siblings")
        return repeatedUpTo (shapeBytes, [] (size_t) { return std::string ("<X/>"); });
    if (name == "siblings_with_as_many_names_as_allowed")
        return repeatedUpTo (shapeBytes,
                             [] (size_t i) { return "<S" + std::to_string (i % (Reader::maximumNames - 4)) + "/>"; });
    if (name == "long_element_name")
        return "<N" + filler + "/>";
    if (name == "long_attribute_name")
        return "<X N" + filler + "=\"1\"/>";
    if (name == "nested_as_deep_as_allowed")
        return repeatedUpTo (shapeBytes,
                             [] (size_t)
                             {
                                 std::string open, close;
                                 for (int level = 1; level < Reader::maximumDepth; ++level)
                                     open += "<X>", close += "</X>";
                                 return open + close;
                             });

    return {};
}

juce::MemoryBlock blobOf (const std::string& shapeName, size_t shapeBytes)
{
    const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS>" + eightParameters() +
                      shape (shapeName, shapeBytes) + "</PARAMETERS>";
    juce::MemoryOutputStream out;
    out.writeInt ((int) 0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** Resident memory in kB: now, or the highest since the last reset. */
long residentKilobytes (const char* field)
{
    std::ifstream status ("/proc/self/status");
    for (std::string line; std::getline (status, line);)
        if (line.rfind (field, 0) == 0)
            return std::stol (line.substr (std::string (field).size()));
    return 0;
}

/** How far resident memory rises above where it stood while the work runs once, in MB. Measured in
    a child process, whose heap holds nothing that earlier work freed and could hand out again. */
double peakMegabytes (const std::function<void()>& work)
{
    int channel[2];
    if (pipe (channel) != 0)
        return -1.0;

    if (const auto child = fork(); child == 0)
    {
        malloc_trim (0);
        std::ofstream ("/proc/self/clear_refs") << "5"; // resets the high-water mark
        const auto before = residentKilobytes ("VmRSS:");
        work();
        const double megabytes = (double) (residentKilobytes ("VmHWM:") - before) / 1024.0;
        [[maybe_unused]] const auto written = write (channel[1], &megabytes, sizeof (megabytes));
        _exit (0);
    }

    double megabytes = -1.0;
    [[maybe_unused]] const auto readBytes = read (channel[0], &megabytes, sizeof (megabytes));
    close (channel[0]);
    close (channel[1]);
    wait (nullptr);
    return megabytes;
}

void StateRestore (benchmark::State& state, const std::string& shapeName)
{
    const auto blob = blobOf (shapeName, (size_t) state.range (0));
    SkyrailAudioProcessor processor;
    const auto restore = [&] { processor.setStateInformation (blob.getData(), (int) blob.getSize()); };

    state.counters["peak_mb"] = peakMegabytes (restore);

    for (auto _ : state)
        restore();

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) blob.getSize());
    state.counters["blob_mb"] = (double) blob.getSize() / 1e6;
    state.counters["refused"] =
        SavedStateGuard::read (blob.getData(), (int) blob.getSize()).refusal != SavedStateGuard::Refusal::none;
}

void StateSave (benchmark::State& state, const std::string& shapeName)
{
    SkyrailAudioProcessor processor;
    {
        const auto blob = blobOf (shapeName, (size_t) state.range (0));
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
    }

    juce::MemoryBlock saved;
    const auto save = [&] { processor.getStateInformation (saved); };
    state.counters["peak_mb"] = peakMegabytes (save);

    for (auto _ : state)
        save();

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) saved.getSize());
    state.counters["saved_mb"] = (double) saved.getSize() / 1e6;
}

const char* const shapes[] = {
    "one_long_value",
    "binary_data",
    "references_to_control_characters",
    "attributes_on_one_element",
    "elements_with_as_many_attributes_as_allowed",
    "siblings",
    "siblings_with_as_many_names_as_allowed",
    "long_element_name",
    "long_attribute_name",
    "nested_as_deep_as_allowed",
};
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;

    for (const auto* name : shapes)
    {
        benchmark::RegisterBenchmark ((std::string ("StateRestore/") + name).c_str(), StateRestore, std::string (name))
            ->Unit (benchmark::kMillisecond)
            ->MinTime (1.0)
            ->Arg ((int64_t) shapeSizes[0])
            ->Arg ((int64_t) shapeSizes[1]);
        benchmark::RegisterBenchmark ((std::string ("StateSave/") + name).c_str(), StateSave, std::string (name))
            ->Unit (benchmark::kMillisecond)
            ->MinTime (1.0)
            ->Arg ((int64_t) shapeSizes[0])
            ->Arg ((int64_t) shapeSizes[1]);
    }

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
