// Saves written by the previous release restore with every value. Its gain fields stored what was
// typed, control characters and non-characters included, and its writer wrote those as references
// that XML cannot carry; they read as the characters the plug-in now stores in their place.
#include "SavedStateTestSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock fixture (const char* name)
{
    juce::MemoryBlock blob;
    const auto file = juce::File (SKYRAIL_STATE_FIXTURES).getChildFile ("previous-release").getChildFile (name);
    EXPECT_TRUE (file.loadFileAsData (blob)) << file.getFullPathName();
    return blob;
}

juce::String withCharacter (const char* before, juce::juce_wchar c, const char* after = "")
{
    return before + juce::String::charToString (c) + after;
}

struct Save
{
    const char* file;
    std::vector<float> values; // noise, tone, mix, freq, width, peak, input, output
    juce::String storedInput, storedOutput;
};
} // namespace

TEST (SkyrailStatePreviousRelease, EverySaveRestoresWithEveryValue)
{
    const Save saves[] = {
        { "defaults.bin", { -6, 0, 50, 800, 1, 0, 0, 0 }, "0.0", "0.0" },
        { "varied.bin", { -35.99f, 2, 12.5f, 19999, 0.1f, 23.99f, -0.01000022888183594f, 24 }, "-0.01000022888183594", "24.0" },
        { "gain-control-characters.bin", { -6, 1, 50, 1000, 2.5f, 0, -3.5f, 12 }, " -3.5", withCharacter ("12", 0xfffd, " dB") },
        { "gain-non-characters.bin", { -12, 0, 75, 800, 1, 0, 6, -7.25f }, withCharacter ("6", 0xfffd),
          withCharacter ("-7.25", 0xfffd, " ") },
        { "gain-white-space.bin", { -6, 0, 50, 800, 1, 6, 7, -2 }, "\t7\n", withCharacter ("-2", 0xfffd) },
    };

    for (const auto& previous : saves)
    {
        SCOPED_TRACE (previous.file);
        SkyrailAudioProcessor processor;
        const std::pair<const char*, float> elsewhere[] = { { "noise", -30 }, { "tone", 1 },  { "mix", 1 },     { "freq", 30 },
                                                            { "width", 3.9f }, { "peak", 20 }, { "input", 20 }, { "output", -20 } };
        for (const auto& [id, value] : elsewhere)
            processor.parameters.getParameter (id)->setValueNotifyingHost (
                processor.parameters.getParameter (id)->convertTo0to1 (value));

        const auto blob = fixture (previous.file);
        ASSERT_EQ (refusalOf (blob), SavedStateGuard::Refusal::none);
        restore (processor, blob);

        const auto values = allValues (processor);
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_FLOAT_EQ (values[i], previous.values[i]) << layoutOrder[(int) i];

        EXPECT_EQ (processor.parameters.getStoredProperty ("input", "value").toString(), previous.storedInput);
        EXPECT_EQ (processor.parameters.getStoredProperty ("output", "value").toString(), previous.storedOutput);

        // Saved again, it restores elsewhere and saves the same bytes.
        const auto saved = save (processor);
        SkyrailAudioProcessor reopened;
        restore (reopened, saved);
        EXPECT_EQ (allValues (reopened), values);
        EXPECT_EQ (save (reopened), saved);
    }
}
