/*
 * Checks what a host sees of the processor: its name, that it has no MIDI and no tail, and a
 * single unnamed program that no program call changes. Saved state is taken before and after the
 * program calls, and the two must be byte-equal. A table of bus layouts checks that only mono to
 * mono and stereo to stereo are accepted, including cases where a bus is disabled or missing.
 */
#include "SkyrailAudioProcessor.h"

#include <gtest/gtest.h>

#include <optional>

TEST (SkyrailHostPresentation, NameMidiAndTail)
{
    SkyrailAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Skyrail");
    EXPECT_EQ (processor.getAlternateDisplayNames(), juce::StringArray ({ "Skyrail" }));
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
}

TEST (SkyrailHostPresentation, OneUnnamedProgramThatNothingChanges)
{
    SkyrailAudioProcessor processor;
    juce::MemoryBlock before;
    processor.getStateInformation (before);

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // Out-of-range indices 1 and -1 also give an empty name.
    for (const int index : { 0, 1, -1 })
        EXPECT_EQ (processor.getProgramName (index), juce::String()) << index;

    // Selecting program 3, which does not exist, leaves the current program at 0.
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    processor.changeProgramName (0, "X");
    EXPECT_EQ (processor.getProgramName (0), juce::String());
    EXPECT_EQ (processor.getNumPrograms(), 1);

    juce::MemoryBlock after;
    processor.getStateInformation (after);
    // Equal bytes show that neither the program change nor the rename reached the saved state.
    EXPECT_EQ (after, before);
}

TEST (SkyrailHostPresentation, AcceptsOnlyMonoToMonoAndStereoToStereo)
{
    using Set = juce::AudioChannelSet;
    // Two channels that are not left and right, so a layout can have stereo's channel count
    // without being stereo.
    const auto leftRightSurround = [] {
        Set set;
        set.addChannel (Set::leftSurround);
        set.addChannel (Set::rightSurround);
        return set;
    }();

    struct Case
    {
        const char* label;
        std::optional<Set> input, output; // no value: the layout has no such bus
        bool accepted;
    };

    // Channel count is not enough: one or two discrete channels, and the two surround channels,
    // are refused even though they have the same counts as mono and stereo.
    const Case cases[] = {
        { "mono to mono", Set::mono(), Set::mono(), true },
        { "stereo to stereo", Set::stereo(), Set::stereo(), true },
        { "mono to stereo", Set::mono(), Set::stereo(), false },
        { "stereo to mono", Set::stereo(), Set::mono(), false },
        { "disabled input to mono", Set::disabled(), Set::mono(), false },
        { "disabled input to stereo", Set::disabled(), Set::stereo(), false },
        { "no input bus to mono", std::nullopt, Set::mono(), false },
        { "no input bus to stereo", std::nullopt, Set::stereo(), false },
        { "no output bus", Set::stereo(), std::nullopt, false },
        { "both disabled", Set::disabled(), Set::disabled(), false },
        { "LCR", Set::createLCR(), Set::createLCR(), false },
        { "quadraphonic", Set::quadraphonic(), Set::quadraphonic(), false },
        { "5.1", Set::create5point1(), Set::create5point1(), false },
        { "left and right surround", leftRightSurround, leftRightSurround, false },
        { "stereo to left and right surround", Set::stereo(), leftRightSurround, false },
        { "one discrete channel", Set::discreteChannels (1), Set::discreteChannels (1), false },
        { "two discrete channels", Set::discreteChannels (2), Set::discreteChannels (2), false },
        { "mono to one discrete channel", Set::mono(), Set::discreteChannels (1), false },
    };

    // One processor serves every case, because isBusesLayoutSupported only answers for a layout
    // and does not apply it.
    SkyrailAudioProcessor processor;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::AudioProcessor::BusesLayout layout;
        // With no value the layout gets no bus at all on that side, which differs from a disabled
        // bus.
        if (c.input.has_value())
            layout.inputBuses.add (*c.input);
        if (c.output.has_value())
            layout.outputBuses.add (*c.output);

        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.accepted);
    }
}
