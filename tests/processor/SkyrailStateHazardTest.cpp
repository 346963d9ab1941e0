// Blobs that once hung the restore, aborted the process, grew a hundred-fold in the next save, were
// misread, or took minutes. Each stands inside PARAMETERS beside eight PARAM children that set every
// parameter, and the whole blob is restored or refused as stated. The restore, the save after it
// and a second restore and save elsewhere take a fraction of a second for these few megabytes in
// any build; a bound of twenty seconds tells a hang or a cost square in the size from that.
#include "SavedStateTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
constexpr double bound = 20.0;

const std::vector<std::pair<juce::String, juce::String>> eightValues {
    { "noise", "-12" }, { "tone", "2" }, { "mix", "75" }, { "freq", "1000" },
    { "width", "2" },   { "peak", "6" }, { "input", "-3" }, { "output", "3" },
};

/** The eight children, with one value written as the row needs it. */
juce::String eightChildren (const juce::String& freqText = "1000")
{
    juce::MemoryOutputStream text;
    for (const auto& [id, value] : eightValues)
        text << "<PARAM id=\"" << id << "\" value=\"" << (id == "freq" ? freqText : value) << "\"/>";
    return text.toString();
}

std::vector<float> valuesOfTheEight()
{
    std::vector<float> values;
    for (const auto& id : layoutOrder)
        for (const auto& [named, value] : eightValues)
            if (named == id)
                values.push_back (value.getFloatValue());
    return values;
}

/** An element's property as the next save holds it. */
juce::var storedProperty (SkyrailAudioProcessor& processor, const juce::String& type, const juce::Identifier& name)
{
    const juce::MemoryBlock blob = save (processor);
    const auto reading = SavedStateGuard::read (blob.getData(), (int) blob.getSize());
    return reading.state.getChildWithName (type).getProperty (name);
}

struct Hazard
{
    const char* label;
    std::function<juce::MemoryBlock()> blob;
    SavedStateGuard::Refusal refusal;
    std::function<void (SkyrailAudioProcessor&)> alsoCheck = [] (SkyrailAudioProcessor&) {};
};

juce::MemoryBlock withEight (const juce::String& more)
{
    return blobOf (documentWith (eightChildren() + more));
}

/** A binary attribute that the next save holds as the same text, not as the size it states. */
std::function<void (SkyrailAudioProcessor&)> keptAsText (const char* text)
{
    return [text] (SkyrailAudioProcessor& processor) {
        EXPECT_EQ (storedProperty (processor, "X", "base64:d"), juce::var (text));
        EXPECT_FALSE (storedProperty (processor, "X", "d").isBinaryData());
    };
}

using Refusal = SavedStateGuard::Refusal;

const Hazard hazards[] = {
    { "an instruction then a reference inside an element", [] { return withEight ("<X><?pi?>&#32;</X>"); }, Refusal::none },
    { "a stated size that wraps to minus one", [] { return withEight ("<X base64:d=\"+4294967295.AAAA\"/>"); },
      Refusal::none, keptAsText ("+4294967295.AAAA") },
    { "a stated size past two to the 64th", [] { return withEight ("<X base64:d=\"36893488147419103232.AAAA\"/>"); },
      Refusal::none, keptAsText ("36893488147419103232.AAAA") },
    { "a stated size of 100 MB in four characters", [] { return withEight ("<X base64:d=\"+100000000.AAAA\"/>"); },
      Refusal::none, keptAsText ("+100000000.AAAA") },
    { "a stated size of 2 GB in four characters", [] { return withEight ("<X base64:d=\"+2000000000.AAAA\"/>"); },
      Refusal::none, keptAsText ("+2000000000.AAAA") },
    { "references with more leading zeros than the framework reads",
      [] { return blobOf (documentWith (eightChildren ("&#x0000000031;000") + "<X note=\"&#x000000041;\"/>")); }, Refusal::none,
      [] (SkyrailAudioProcessor& processor) { EXPECT_EQ (storedProperty (processor, "X", "note"), juce::var ("A")); } },
    { "a value of one megabyte", [] { return blobOf (documentWith (eightChildren ("1000" + repeated ("A", 1 << 20)))); },
      Refusal::none },
    { "a value of three megabytes", [] { return blobOf (documentWith (eightChildren ("1000" + repeated ("A", 3 << 20)))); },
      Refusal::none },
    { "a value of three megabytes ending in a control character",
      [] { return blobOf (documentWith (eightChildren ("1000" + repeated ("A", 3 << 20) + "&#1;"))); }, Refusal::none },
    { "an element with 30,000 attributes", [] { return withEight ("<X" + attributes (30000) + "/>"); },
      Refusal::tooManyAttributes },
    { "an element with 100,000 attributes", [] { return withEight ("<X" + attributes (100000) + "/>"); },
      Refusal::tooManyAttributes },
};

void PrintTo (const Hazard& hazard, std::ostream* out)
{
    *out << hazard.label;
}

class StateHazard : public ::testing::TestWithParam<Hazard>
{
};
} // namespace

TEST_P (StateHazard, IsRestoredOrRefusedWholeWithinTheBound)
{
    const auto& hazard = GetParam();
    const auto blob = hazard.blob();
    SkyrailAudioProcessor processor, reopened;
    const auto defaults = save (processor);
    juce::MemoryBlock saved;

    withinSeconds (bound, hazard.label, [&] {
        restore (processor, blob);
        saved = save (processor);
        restore (reopened, saved);
    });

    EXPECT_EQ (refusalOf (blob), hazard.refusal);

    if (hazard.refusal != Refusal::none)
    {
        EXPECT_EQ (saved, defaults);
        return;
    }

    EXPECT_EQ (allValues (processor), valuesOfTheEight());
    EXPECT_LE (saved.getSize(), 2 * blob.getSize() + 100) << "the next save grew";
    EXPECT_EQ (allValues (reopened), valuesOfTheEight());
    EXPECT_EQ (save (reopened), saved);
    hazard.alsoCheck (processor);
}

INSTANTIATE_TEST_SUITE_P (SkyrailState, StateHazard, ::testing::ValuesIn (hazards),
                          [] (const ::testing::TestParamInfo<Hazard>& row) {
                              return juce::String (row.param.label).retainCharacters (
                                                                         "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ")
                                  .replaceCharacter (' ', '_')
                                  .toStdString();
                          });

// A text pasted into a gain field is stored with its characters made carriable, in time linear in
// its length: three megabytes with a control character at the end.
TEST (SkyrailStateHazards, ALongTypedTextIsStoredWithinTheBound)
{
    SkyrailAudioProcessor processor;
    const auto typed = "-3" + repeated ("A", 3 << 20) + juce::String::charToString (1);

    withinSeconds (bound, "storing a long typed text", [&] { processor.setParameterValueProperty ("input", typed); });

    EXPECT_EQ (valueOf (processor, "input"), -3.0f);
    const auto stored = processor.parameters.getStoredProperty ("input", "value").toString();
    EXPECT_EQ (stored.length(), typed.length());
    EXPECT_EQ (stored.getLastCharacter(), (juce::juce_wchar) 0xfffd);
}
