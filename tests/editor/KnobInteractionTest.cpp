// What the user does with the six knobs, done the way the user does it: mouse and keys reach the
// host's window and the framework takes them from there to the knob or its value box.
#include "EditorTestSupport.h"

namespace
{
/** The middle of the knob face, below the value box. */
juce::Point<float> faceOf (juce::Slider& knob)
{
    // The box's bounds are used as positions on the knob, so the point below falls between the
    // box's bottom edge and the knob's.
    const auto box = valueBoxOf (knob)->getBounds();
    // Horizontally centred, vertically halfway from the box's bottom to the knob's bottom: with
    // the box ending at 20 and a knob 100 high, the press lands at y = 60.
    return {knob.getWidth() * 0.5f, (box.getBottom() + knob.getHeight()) * 0.5f};
}

// One drag case: knob and parameter, the start value, two mouse offsets, and the value and box
// text expected at the end.
struct KnobDrag
{
    const char* label;
    int knob;
    const juce::String* id;
    float before;
    juce::Point<float> move, thenMove; // from the press; thenMove is where the drag ends
    // Depends only on thenMove; the rows expect move to leave no trace once the drag goes on.
    float after;
    const char* boxAfter;
};

// Lets the test framework print a drag row by its label in failure output.
void PrintTo (const KnobDrag& row, std::ostream* out)
{
    *out << row.label;
}

// Has no members of its own; each case builds its processor and editor from its row.
class DraggingAKnob : public ::testing::TestWithParam<KnobDrag>
{
};

// Upwards raises and downwards lowers, relative to the value at the press; 250 pixels span the
// whole normalised range (so half of it is 5015 Hz on the skewed freq knob), the knob stops at both
// ends, and sideways movement counts for nothing.
TEST_P (DraggingAKnob, MovesItsParameterByTheVerticalDistanceWithinOneGesture)
{
    const auto& row = GetParam();
    SkyrailAudioProcessor processor;
    // Set before the editor opens, so knob and box start at the row's value.
    setParameter (processor, *row.id, row.before);
    const auto editor = openEditor (processor);
    auto& knob = knobOf (*editor, row.knob);
    User user (*editor);
    // Created after setup, so only the drag is counted.
    HostNotices host (processor);

    // Pressing the face, below the value box, hits the knob rather than its text.
    const auto press = faceOf (knob);
    // Moves to move, then to thenMove, both offset from the press, then releases.
    user.drag (knob, press, {row.move, row.thenMove});

    // A tolerance of 0.001, since mapping pixels through the normalised and, for freq, skewed
    // range is not exact.
    EXPECT_NEAR (rawValue (processor, *row.id), row.after, 1.0e-3f);
    EXPECT_EQ (valueBoxOf (knob)->getText(), row.boxAfter);
    // One begin and one end for the whole drag, with no change outside them.
    EXPECT_EQ (host.gestureBegins, 1);
    EXPECT_EQ (host.gestureEnds, 1);
    EXPECT_EQ (host.changesOutsideGestures, 0);
}

// Screen y grows downwards, so up is a negative y offset.
constexpr juce::Point<float> up (float pixels)
{
    return {0.0f, -pixels};
}
constexpr juce::Point<float> down (float pixels)
{
    return {0.0f, pixels};
}

// Noise spans -36 to 0, so 125 of 250 pixels up from -36 gives -18, and 50 down from 0 gives -7.2.
// Tone has three steps, so 60 pixels stays at W and 125 reaches P. MixUpAndBack ends 50 pixels up,
// a fifth, giving 20 % though it passed 100 pixels. Width's half from 0.1 gives 2.05, which
// implies a top of 4. Peak from 0 to 24 gives 4.8 at a fifth.
INSTANTIATE_TEST_SUITE_P (
    SkyrailAudioProcessorEditor, DraggingAKnob,
    ::testing::Values (
        KnobDrag{"NoiseUpHalf", noiseKnob, &noiseId, -36.0f, up (60.0f), up (125.0f), -18.0f, "-18.00 dB"},
        KnobDrag{"NoiseDownAFifth", noiseKnob, &noiseId, 0.0f, down (20.0f), down (50.0f), -7.2f, "-7.20 dB"},
        KnobDrag{"ToneUpAQuarterStaysWhite", toneKnob, &toneId, 0.0f, up (30.0f), up (60.0f), 0.0f, "W"},
        KnobDrag{"ToneUpHalfIsPink", toneKnob, &toneId, 0.0f, up (60.0f), up (125.0f), 1.0f, "P"},
        KnobDrag{"ToneUpAllTheWayIsBrown", toneKnob, &toneId, 0.0f, up (125.0f), up (250.0f), 2.0f, "B"},
        KnobDrag{"ToneDownHalfFromBrownIsPink", toneKnob, &toneId, 2.0f, down (60.0f), down (125.0f), 1.0f, "P"},
        KnobDrag{"MixUpAFifth", mixKnob, &mixId, 0.0f, up (25.0f), up (50.0f), 20.0f, "20.00 %"},
        KnobDrag{"MixDownHalf", mixKnob, &mixId, 100.0f, down (60.0f), down (125.0f), 50.0f, "50.00 %"},
        KnobDrag{"MixUpAndBackCountsFromThePress", mixKnob, &mixId, 0.0f, up (100.0f), up (50.0f), 20.0f, "20.00 %"},
        KnobDrag{"MixSidewaysStays", mixKnob, &mixId, 50.0f, {60.0f, 0.0f}, {-60.0f, 0.0f}, 50.0f, "50.00 %"},
        KnobDrag{"MixAslantCountsTheHeight", mixKnob, &mixId, 0.0f, {40.0f, -25.0f}, {80.0f, -50.0f}, 20.0f, "20.00 %"},
        KnobDrag{"FreqUpHalfIsSkewed", freqKnob, &freqId, 20.0f, up (60.0f), up (125.0f), 5015.0f, "5015.00"},
        KnobDrag{"FreqUpAllTheWay", freqKnob, &freqId, 20.0f, up (125.0f), up (250.0f), 20000.0f, "20000.00"},
        KnobDrag{"FreqStopsAtTheTop", freqKnob, &freqId, 20.0f, up (200.0f), up (400.0f), 20000.0f, "20000.00"},
        KnobDrag{"FreqStopsAtTheBottom", freqKnob, &freqId, 800.0f, down (200.0f), down (400.0f), 20.0f, "20.00"},
        KnobDrag{"WidthUpHalf", widthKnob, &widthId, 0.1f, up (60.0f), up (125.0f), 2.05f, "2.05"},
        KnobDrag{"PeakUpAFifth", peakKnob, &peakId, 0.0f, up (25.0f), up (50.0f), 4.8f, "4.80"},
        KnobDrag{"PeakDownAllTheWay", peakKnob, &peakId, 24.0f, down (125.0f), down (250.0f), 0.0f, "0"}),
    [] (const auto& testInfo) { return std::string (testInfo.param.label); });

// The parameter follows the mouse while the button is held, not only when it is released.
TEST (SkyrailAudioProcessorEditor, DraggingSetsTheParameterWhileTheMouseIsHeld)
{
    SkyrailAudioProcessor processor;
    setParameter (processor, mixId, 0.0f);
    const auto editor = openEditor (processor);
    auto& knob = knobOf (*editor, mixKnob);
    User user (*editor);
    // Created after setup, so only the moves are counted.
    HostNotices host (processor);
    const auto press = faceOf (knob);

    // Presses and holds; the moves below happen before any release.
    user.press (knob, press);
    user.moveBy (up (25.0f));
    // 25 of 250 pixels is a tenth of the range from 0 to 100.
    EXPECT_NEAR (rawValue (processor, mixId), 10.0f, 1.0e-3f);
    // Offsets are taken from the press, not added up: 125 pixels give 50, where a running total of
    // 150 would give 60.
    user.moveBy (up (125.0f));
    EXPECT_NEAR (rawValue (processor, mixId), 50.0f, 1.0e-3f);
    // One host change per move, both inside a gesture that is still open.
    EXPECT_EQ (host.changes, 2);
    EXPECT_EQ (host.gestureEnds, 0);

    user.release();
    // Only the release ends the gesture.
    EXPECT_EQ (host.gestureEnds, 1);
}

// One reset case: a value away from the default and the default itself, each with the box text it
// shows.
struct KnobReset
{
    const char* label;
    int knob;
    const juce::String* id;
    float moved, defaultValue;
    const char* movedText;
    const char* defaultText;
};

void PrintTo (const KnobReset& row, std::ostream* out)
{
    *out << row.label;
}

class ResettingAKnob : public ::testing::TestWithParam<KnobReset>
{
protected:
    // Returns true only so it can initialise movedAway, which runs the move at that member's place
    // in construction order.
    bool moveAwayFromTheDefault()
    {
        setParameter (processor, *GetParam().id, GetParam().moved);
        return true;
    }

    // Looked up from the editor on each call rather than stored.
    juce::Slider& knob() { return knobOf (*editor, GetParam().knob); }
    juce::String boxText() { return valueBoxOf (knob())->getText(); }

    SkyrailAudioProcessor processor;
    // Before the editor opens and the host starts listening: the host hears only the reset.
    const bool movedAway = moveAwayFromTheDefault();
    // Opened after the move, so knob and box start at the moved value.
    std::unique_ptr<juce::AudioProcessorEditor> editor = openEditor (processor);
    // Drives mouse input through this editor, so it must be declared after it.
    User user{*editor};
    HostNotices host{processor};
};

TEST_P (ResettingAKnob, DoubleClickSetsTheDefaultWithinAGesture)
{
    // A double-click on the face, away from the value box.
    user.doubleClick (knob(), faceOf (knob()));

    EXPECT_FLOAT_EQ (rawValue (processor, *GetParam().id), GetParam().defaultValue);
    EXPECT_EQ (boxText(), GetParam().defaultText);
    // Each press of the two touches the knob; the double-click itself is one more touch.
    EXPECT_EQ (host.changes, 1);
    EXPECT_EQ (host.changesOutsideGestures, 0);
    EXPECT_EQ (host.gestureBegins, 3);
    EXPECT_EQ (host.gestureEnds, 3);
}

TEST_P (ResettingAKnob, AltClickSetsTheDefaultWithinAGesture)
{
    // One click with Alt held.
    user.click (knob(), faceOf (knob()), juce::ModifierKeys::altModifier);

    EXPECT_FLOAT_EQ (rawValue (processor, *GetParam().id), GetParam().defaultValue);
    EXPECT_EQ (boxText(), GetParam().defaultText);
    // The single gesture carries the one change.
    EXPECT_EQ (host.changes, 1);
    EXPECT_EQ (host.changesOutsideGestures, 0);
    EXPECT_EQ (host.gestureBegins, 1);
    EXPECT_EQ (host.gestureEnds, 1);
}

// Only Alt makes a click a reset: a click alone, or with another key held, touches the knob and
// leaves its value.
TEST_P (ResettingAKnob, OtherClicksKeepTheValueButStillTouch)
{
    // A plain, a Shift and a Ctrl click, one after another on the same fixture, none of them with
    // Alt.
    for (const auto keys : {juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::shiftModifier),
                            juce::ModifierKeys (juce::ModifierKeys::ctrlModifier)})
    {
        // Names the modifier flags in any failure.
        SCOPED_TRACE (keys.getRawFlags());
        user.click (knob(), faceOf (knob()), keys);
    }

    EXPECT_FLOAT_EQ (rawValue (processor, *GetParam().id), GetParam().moved);
    EXPECT_EQ (boxText(), GetParam().movedText);
    // No change reaches the host, yet each of the three clicks opens and closes its own gesture.
    EXPECT_EQ (host.changes, 0);
    EXPECT_EQ (host.gestureBegins, 3);
    EXPECT_EQ (host.gestureEnds, 3);
}

// Defaults as the rows expect them: noise -6 dB, tone W, mix 50 %, freq 800, width 1 and peak 0,
// shown as "0"; each moved value differs from its default, so a reset is visible.
INSTANTIATE_TEST_SUITE_P (SkyrailAudioProcessorEditor, ResettingAKnob,
                          ::testing::Values (KnobReset{"Noise", noiseKnob, &noiseId, -20.0f, -6.0f, "-20.00 dB",
                                                       "-6.00 dB"},
                                             KnobReset{"Tone", toneKnob, &toneId, 2.0f, 0.0f, "B", "W"},
                                             KnobReset{"Mix", mixKnob, &mixId, 10.0f, 50.0f, "10.00 %", "50.00 %"},
                                             KnobReset{"Freq", freqKnob, &freqId, 5000.0f, 800.0f, "5000.00", "800.00"},
                                             KnobReset{"Width", widthKnob, &widthId, 3.0f, 1.0f, "3.00", "1.00"},
                                             KnobReset{"Peak", peakKnob, &peakId, 12.0f, 0.0f, "12.00", "0"}),
                          [] (const auto& testInfo) { return std::string (testInfo.param.label); });

// One typing case for a knob's value box: start value, typed text, and the value and box text
// expected afterwards.
struct KnobTyping
{
    const char* label;
    int knob;
    const juce::String* id;
    float before;
    const char* typed;
    float after;
    const char* boxAfter;
};

void PrintTo (const KnobTyping& row, std::ostream* out)
{
    *out << row.label;
}

class TypingIntoAKnob : public ::testing::TestWithParam<KnobTyping>
{
};

TEST_P (TypingIntoAKnob, SetsItsParameterWithinOneGesture)
{
    const auto& row = GetParam();
    SkyrailAudioProcessor processor;
    setParameter (processor, *row.id, row.before);
    const auto editor = openEditor (processor);
    // Created after setup, so only the typing is counted.
    HostNotices host (processor);

    // The knob's value box, which takes the typed text.
    auto* box = valueBoxOf (knobOf (*editor, row.knob));
    // Stops on a null box rather than dereferencing it.
    ASSERT_NE (box, nullptr);
    ASSERT_TRUE (typeInto (*box, row.typed));

    EXPECT_NEAR (rawValue (processor, *row.id), row.after, 1.0e-3f);
    EXPECT_EQ (box->getText(), row.boxAfter);
    // Typing gives one begin and one end, with no change outside them.
    EXPECT_EQ (host.gestureBegins, 1);
    EXPECT_EQ (host.gestureEnds, 1);
    EXPECT_EQ (host.changesOutsideGestures, 0);
}

// Numbers are read with or without their unit, and values out of range clamp: "-50" on noise gives
// -36 and "150" on mix gives 100. Tone takes upper-case W, P and B, while "p" gives W. "abc" on
// freq gives 20, the bottom of its range, and "5 dB" on noise shows "0 dB".
INSTANTIATE_TEST_SUITE_P (
    SkyrailAudioProcessorEditor, TypingIntoAKnob,
    ::testing::Values (KnobTyping{"NoiseBareNumber", noiseKnob, &noiseId, -6.0f, "-12", -12.0f, "-12.00 dB"},
                       KnobTyping{"NoiseWithSuffix", noiseKnob, &noiseId, -6.0f, "-12 dB", -12.0f, "-12.00 dB"},
                       KnobTyping{"NoiseBelowRange", noiseKnob, &noiseId, -6.0f, "-50", -36.0f, "-36.00 dB"},
                       KnobTyping{"NoiseAboveRange", noiseKnob, &noiseId, -6.0f, "5 dB", 0.0f, "0 dB"},
                       KnobTyping{"ToneUpperP", toneKnob, &toneId, 0.0f, "P", 1.0f, "P"},
                       KnobTyping{"ToneUpperB", toneKnob, &toneId, 0.0f, "B", 2.0f, "B"},
                       KnobTyping{"ToneUpperW", toneKnob, &toneId, 2.0f, "W", 0.0f, "W"},
                       KnobTyping{"ToneLowerPIsWhite", toneKnob, &toneId, 2.0f, "p", 0.0f, "W"},
                       KnobTyping{"MixBareNumber", mixKnob, &mixId, 50.0f, "25", 25.0f, "25.00 %"},
                       KnobTyping{"MixWithSuffix", mixKnob, &mixId, 50.0f, "25 %", 25.0f, "25.00 %"},
                       KnobTyping{"MixAboveRange", mixKnob, &mixId, 50.0f, "150", 100.0f, "100.00 %"},
                       KnobTyping{"FreqNumber", freqKnob, &freqId, 800.0f, "1000", 1000.0f, "1000.00"},
                       KnobTyping{"FreqAboveRange", freqKnob, &freqId, 800.0f, "30000", 20000.0f, "20000.00"},
                       KnobTyping{"FreqWithoutNumber", freqKnob, &freqId, 800.0f, "abc", 20.0f, "20.00"},
                       KnobTyping{"WidthNumber", widthKnob, &widthId, 1.0f, "2.5", 2.5f, "2.50"},
                       KnobTyping{"WidthBelowRange", widthKnob, &widthId, 1.0f, "0", 0.1f, "0.10"},
                       KnobTyping{"PeakTwoDecimals", peakKnob, &peakId, 0.0f, "6", 6.0f, "6.00"},
                       KnobTyping{"PeakAboveRange", peakKnob, &peakId, 0.0f, "30", 24.0f, "24.00"}),
    [] (const auto& testInfo) { return std::string (testInfo.param.label); });

// One edit per knob, finished each way the user can: Return and moving the focus away commit it,
// Escape leaves value and box as they were.
struct KnobEdit
{
    // The text to type, and the value and box text a commit must give.
    const char* label;
    int knob;
    const juce::String* id;
    const char* typed;
    float committed;
    const char* boxCommitted;
};

void PrintTo (const KnobEdit& row, std::ostream* out)
{
    *out << row.label;
}

// Crosses each knob's edit with every way of ending it.
class FinishingAKnobEdit : public ::testing::TestWithParam<std::tuple<KnobEdit, EditEnd>>
{
};

TEST_P (FinishingAKnobEdit, CommitsOrKeepsTheOldValue)
{
    // Edit row and ending from the combined parameter.
    const auto& [row, end] = GetParam();
    SkyrailAudioProcessor processor;
    const auto editor = openEditor (processor);
    // No value is set beforehand, so the default is read here for the non-committing endings to
    // compare against.
    const auto defaultValue = rawValue (processor, *row.id);
    auto* box = valueBoxOf (knobOf (*editor, row.knob));
    // The box text before typing, kept for the same comparison.
    const auto textBefore = box->getText();
    // Created after setup, so only the edit is counted.
    HostNotices host (processor);

    // end.finish picks how the edit is ended after the row's text is typed.
    ASSERT_TRUE (typeInto (*box, row.typed, end.finish));

    // A commit must land the typed value with exactly one host change; any other ending must leave
    // value, box text and host untouched.
    if (end.commits)
    {
        EXPECT_NEAR (rawValue (processor, *row.id), row.committed, 1.0e-3f);
        EXPECT_EQ (box->getText(), row.boxCommitted);
        EXPECT_EQ (host.changes, 1);
    }
    else
    {
        // Exact equality, since a kept edit must not move the value at all.
        EXPECT_EQ (rawValue (processor, *row.id), defaultValue);
        EXPECT_EQ (box->getText(), textBefore);
        EXPECT_EQ (host.changes, 0);
    }
}

// Six knobs times every ending, with each case named as knob label, underscore, ending label.
INSTANTIATE_TEST_SUITE_P (
    SkyrailAudioProcessorEditor, FinishingAKnobEdit,
    ::testing::Combine (::testing::Values (KnobEdit{"Noise", noiseKnob, &noiseId, "-12", -12.0f, "-12.00 dB"},
                                           KnobEdit{"Tone", toneKnob, &toneId, "B", 2.0f, "B"},
                                           KnobEdit{"Mix", mixKnob, &mixId, "25", 25.0f, "25.00 %"},
                                           KnobEdit{"Freq", freqKnob, &freqId, "1000", 1000.0f, "1000.00"},
                                           KnobEdit{"Width", widthKnob, &widthId, "2.5", 2.5f, "2.50"},
                                           KnobEdit{"Peak", peakKnob, &peakId, "6", 6.0f, "6.00"}),
                        ::testing::ValuesIn (everyEditEnd)),
    [] (const auto& testInfo)
    { return std::string (std::get<0> (testInfo.param).label) + "_" + std::get<1> (testInfo.param).label; });
} // namespace
