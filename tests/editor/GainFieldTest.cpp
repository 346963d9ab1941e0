/*
 * Tests the editor's two gain text fields by typing into them, ending edits in different ways and
 * clicking them, then reading back the parameter, the shown text and what the host was told. A
 * parameterised fixture crosses each field with a table of typed texts. It sets the start value
 * before the editor opens and wraps the field's change handler to count its runs. Further tests
 * check that negative zero is never shown, that commits which change nothing are not reported to
 * the host, how each way of ending an edit commits or keeps the old value, how a field opens, and
 * that typed text survives saving and restoring state.
 */
#include "EditorTestSupport.h"

#include <cmath>

namespace
{
// Describes one gain field for the parameterised tests: a label for test names and output, its
// child index and parameter id, and the same pair for the other field, which the tests expect to
// stay untouched.
struct GainField
{
    const char* label;
    int child;
    const juce::String* id;
    int otherChild;
    const juce::String* otherId;
};

// The two rows name each other as the other field, so every case also checks that an edit stays on
// its own field.
const GainField inputGain{"Input", inputField, &inputId, outputField, &outputId};
const GainField outputGain{"Output", outputField, &outputId, inputField, &inputId};

// One typing case: the value set before the editor opens, the text typed, the value the parameter
// must then hold, the text the field must show, and whether the field's change handler runs.
struct GainTyping
{
    const char* label;
    // Rows that type no number start from 6, so falling back to 0 shows as a real change.
    float before;
    const char* typed;
    // The value after clamping to ±24 and rounding to a 0.01 grid, as the rows show: "1.234"
    // becomes 1.23, "100" becomes 24 and "-0.001" becomes 0.
    float after;
    // Every row expects two decimals and " dB", with zero unsigned: "-0.001" shows "0.00 dB".
    const char* shownAfter;
    // False only where the typed text equals what the field already shows; the test then expects
    // the handler not to run at all.
    bool handlerRuns;
};

// The framework's number reader gives not-a-number for texts starting with "nan"; they are read as 0.
const GainTyping gainTypings[] = {
    {"Number", 0.0f, "-3.5", -3.5f, "-3.50 dB", true},
    {"NumberWithUnit", 0.0f, "-3.5 dB", -3.5f, "-3.50 dB", true},
    {"OffTheGrid", 0.0f, "1.234", 1.23f, "1.23 dB", true},
    {"AboveRange", 0.0f, "100", 24.0f, "24.00 dB", true},
    {"BelowRange", 0.0f, "-30", -24.0f, "-24.00 dB", true},
    {"NoNumber", 6.0f, "abc", 0.0f, "0.00 dB", true},
    {"Empty", 6.0f, "", 0.0f, "0.00 dB", true},
    {"RoundsToZero", 0.0f, "-0.001", 0.0f, "0.00 dB", true},
    {"SameValueOtherForm", -3.5f, "-3.5", -3.5f, "-3.50 dB", true},
    {"UnchangedText", -3.5f, "-3.50 dB", -3.5f, "-3.50 dB", false},
    {"NotANumber", 6.0f, "nan", 0.0f, "0.00 dB", true},
    {"NegativeNotANumber", 6.0f, "-NaN", 0.0f, "0.00 dB", true},
    {"NotANumberWithUnit", 6.0f, "nan dB", 0.0f, "0.00 dB", true},
    {"NotANumberAfterBlanks", 6.0f, "  NAN", 0.0f, "0.00 dB", true},
    {"Infinity", 0.0f, "inf", 24.0f, "24.00 dB", true},
    {"NegativeInfinity", 0.0f, "-inf", -24.0f, "-24.00 dB", true},
};

// Lets the test framework print a field by its label in failure output instead of as raw bytes.
void PrintTo (const GainField& field, std::ostream* out)
{
    *out << field.label;
}
void PrintTo (const GainTyping& row, std::ostream* out)
{
    *out << row.label;
}

// Runs every gain field against every typing row, 2 × 16 cases, each on a fresh processor and
// editor.
class TypingIntoAGainField : public ::testing::TestWithParam<std::tuple<GainField, GainTyping>>
{
protected:
    // The parameter is set before the editor opens, so the field starts at the row's before value;
    // the handler is wrapped afterwards, so opening the editor is not counted.
    void SetUp() override
    {
        setParameter (processor, *field().id, row().before);
        editor = openEditor (processor);

        // Counts the runs of the field's own handler while keeping it in place.
        auto& label = fieldOf (*editor, field().child);
        // The original handler is captured by value before it is replaced, so the wrapper can
        // still call it and the field commits as usual.
        label.onTextChange = [this, handler = label.onTextChange]
        {
            ++handlerRuns;
            handler();
        };
    }

    // Field and typing row come from the combined parameter, in the order given to Combine.
    const GainField& field() const { return std::get<0> (GetParam()); }
    const GainTyping& row() const { return std::get<1> (GetParam()); }

    // Declared before editor, so the editor is destroyed first, since members are destroyed in
    // reverse order.
    SkyrailAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    int handlerRuns = 0;
};

TEST_P (TypingIntoAGainField, SetsTheParameterAndShowsTheValueItTook)
{
    auto& label = fieldOf (*editor, field().child);
    // A false return stops the test here rather than checking a value that was never typed.
    ASSERT_TRUE (typeInto (label, row().typed));

    const auto after = rawValue (processor, *field().id);
    // Checked on its own so the not-a-number rows fail with a plain message before the tolerance
    // check.
    EXPECT_TRUE (std::isfinite (after));
    EXPECT_NEAR (after, row().after, 1.0e-5f);
    EXPECT_EQ (label.getText(), row().shownAfter);
    // One run per commit that changes the text, none for the unchanged row.
    EXPECT_EQ (handlerRuns, row().handlerRuns ? 1 : 0);

    // The other field and its parameter are left alone.
    EXPECT_EQ (rawValue (processor, *field().otherId), 0.0f);
    // Both checks assume the other parameter's default is 0, shown as "0.00 dB".
    EXPECT_EQ (fieldOf (*editor, field().otherChild).getText(), "0.00 dB");
}

// Names each case as field label, underscore, row label, for example Input_NotANumber; the labels
// hold only letters and digits, as the framework needs for test names.
INSTANTIATE_TEST_SUITE_P (
    SkyrailAudioProcessorEditor, TypingIntoAGainField,
    ::testing::Combine (::testing::Values (inputGain, outputGain), ::testing::ValuesIn (gainTypings)),
    [] (const auto& testInfo)
    { return std::string (std::get<0> (testInfo.param).label) + "_" + std::get<1> (testInfo.param).label; });

// Fixture on an editor opened at default parameter values; tests that need another start value set
// it and open a new editor, which replaces and destroys the first.
class GainFieldEdits : public ::testing::Test
{
protected:
    // Looked up on each call, so it follows the current editor after that member is replaced.
    juce::Label& input() { return fieldOf (*editor, inputField); }

    SkyrailAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor = openEditor (processor);
};
} // namespace

// Each value is written raw, past the parameter's rounding, and a new editor must show it without
// a minus on zero: -0.004 rounds to 0.00 and shows "0.00 dB", while -0.006 rounds to -0.01 and
// keeps its sign.
TEST (SkyrailAudioProcessorEditor, GainFieldsNeverShowNegativeZero)
{
    struct Shown
    {
        float value;
        const char* text;
    };

    for (const auto shown :
         {Shown{-0.0f, "0.00 dB"}, Shown{-0.004f, "0.00 dB"}, Shown{0.004f, "0.00 dB"}, Shown{-0.006f, "-0.01 dB"},
          Shown{1.23f, "1.23 dB"}, Shown{24.0f, "24.00 dB"}, Shown{-24.0f, "-24.00 dB"}})
    {
        // Names the value in any failure, since all seven cases run in one test.
        SCOPED_TRACE (shown.value);
        // A new processor per value, so nothing from the previous case is left in the parameter.
        SkyrailAudioProcessor processor;
        // Written straight into the raw value: the parameter's grid would not hold most of these.
        processor.parameters.getRawParameterValue (outputId)->store (shown.value);
        // Opened after the store, so the field's text is formatted from the value written above.
        const auto editor = openEditor (processor);

        EXPECT_EQ (fieldOf (*editor, outputField).getText(), shown.text);
    }
}

TEST_F (GainFieldEdits, ReturnWithoutTypingTellsTheHostNothing)
{
    setParameter (processor, inputId, -3.5f);
    editor = openEditor (processor);
    // Created after the parameter is set and the editor opened, so only what the typing causes is
    // counted.
    HostNotices host (processor);

    // Types exactly the text already shown, as pressing Return without editing would.
    ASSERT_TRUE (typeInto (input(), input().getText()));

    EXPECT_EQ (host.changes, 0);
    EXPECT_EQ (rawValue (processor, inputId), -3.5f);
    EXPECT_EQ (input().getText(), "-3.50 dB");
}

TEST_F (GainFieldEdits, RetypingTheValueInAnotherFormTellsTheHostNothing)
{
    setParameter (processor, inputId, -3.5f);
    editor = openEditor (processor);
    HostNotices host (processor);

    // Different text, same value: the field reformats it to "-3.50 dB", but nothing reaches the
    // host because the value did not move.
    ASSERT_TRUE (typeInto (input(), "-3.5"));

    EXPECT_EQ (host.changes, 0);
    EXPECT_EQ (input().getText(), "-3.50 dB");
}

// Crosses both gain fields with every way of ending an edit; each EditEnd row carries how the edit
// is finished and whether that commits.
class FinishingAGainFieldEdit : public ::testing::TestWithParam<std::tuple<GainField, EditEnd>>
{
};

// Return, the focus moving away and a click elsewhere in the window commit the typed text; Escape
// leaves text and parameter as they were and tells the host nothing.
TEST_P (FinishingAGainFieldEdit, CommitsOrKeepsTheOldValue)
{
    // Field row and edit ending from the combined parameter.
    const auto& [field, end] = GetParam();
    SkyrailAudioProcessor processor;
    // Starts at -3.5, away from the typed 12 and the other field's 0, so commit and keep give
    // different results.
    setParameter (processor, *field.id, -3.5f);
    const auto editor = openEditor (processor);
    auto& label = fieldOf (*editor, field.child);
    HostNotices host (processor);

    // end.finish picks how the edit is ended after "12" is typed.
    ASSERT_TRUE (typeInto (label, "12", end.finish));

    // A commit gives 12, which is within range; any other ending keeps the start value.
    EXPECT_EQ (rawValue (processor, *field.id), end.commits ? 12.0f : -3.5f);
    EXPECT_EQ (label.getText(), end.commits ? "12.00 dB" : "-3.50 dB");
    // Exactly one host change on commit, none otherwise.
    EXPECT_EQ (host.changes, end.commits ? 1 : 0);
    EXPECT_EQ (rawValue (processor, *field.otherId), 0.0f);
}

// Names each case as field label, underscore, ending label.
INSTANTIATE_TEST_SUITE_P (
    SkyrailAudioProcessorEditor, FinishingAGainFieldEdit,
    ::testing::Combine (::testing::Values (inputGain, outputGain),
                        ::testing::ValuesIn (everyEditEnd)),
    [] (const auto& testInfo)
    { return std::string (std::get<0> (testInfo.param).label) + "_" + std::get<1> (testInfo.param).label; });

TEST_F (GainFieldEdits, ASingleClickOpensTheFieldWithItsTextSelected)
{
    // Output starts at -3.5 and input at 0, so both a nonzero and a zero text are opened.
    setParameter (processor, outputId, -3.5f);
    editor = openEditor (processor);
    User user (*editor);

    // The casts give both elements the type int, so the braced list deduces one element type.
    for (const int child : {(int)inputField, (int)outputField})
    {
        SCOPED_TRACE (child);
        auto& label = fieldOf (*editor, child);
        // Each field starts closed, so the opening below comes from the click.
        ASSERT_FALSE (label.isBeingEdited());

        user.click (label);

        ASSERT_TRUE (label.isBeingEdited());
        auto* textEditor = label.getCurrentTextEditor();
        ASSERT_NE (textEditor, nullptr);
        // The text editor itself has focus, not just one of its children, so keystrokes reach it.
        EXPECT_TRUE (textEditor->hasKeyboardFocus (false));
        // Everything is selected, so what the user types replaces it.
        EXPECT_EQ (textEditor->getHighlightedText(), label.getText());
        // Guards against both sides being empty, which would let the equality above pass with
        // nothing selected.
        EXPECT_FALSE (textEditor->getHighlightedText().isEmpty());

        // Escape closes the field without committing.
        user.pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
        // Waits, dispatching messages, until the field is closed, so the next field starts from
        // the same state; the test stops if it never closes.
        ASSERT_TRUE (dispatchUntil ([&] { return !label.isBeingEdited(); }));
    }
}

TEST_F (GainFieldEdits, NeitherADragNorARightClickOpensTheField)
{
    User user (*editor);
    auto& label = input();
    // Both gestures start in the middle of the field.
    const auto middle = label.getLocalBounds().getCentre().toFloat();

    // One move of 12 pixels to the right while the button is held.
    user.drag (label, middle, {{12.0f, 0.0f}});
    EXPECT_FALSE (label.isBeingEdited()) << "after a drag";

    // A right-button click at the same spot.
    user.click (label, middle, juce::ModifierKeys::rightButtonModifier);
    EXPECT_FALSE (label.isBeingEdited()) << "after a right-click";
}

TEST_F (GainFieldEdits, TextIsCentredHorizontally)
{
    // Compared for equality, so any vertical flag, as in juce::Justification::centred, would fail
    // the check.
    EXPECT_EQ (input().getJustificationType().getFlags(), juce::Justification::horizontallyCentred);
}

TEST_F (GainFieldEdits, HostAutomationShowsOnlyInTheNextEditor)
{
    // Sets the parameter from outside the editor, as host automation would.
    setParameter (processor, outputId, 6.0f);

    // Wait until the parameter state has written the new value into its tree, its last asynchronous step.
    ASSERT_TRUE (
        dispatchUntil ([&] { return (float)processor.parameters.getStoredProperty (outputId, "value") == 6.0f; }));
    // The open editor keeps showing the value it had when it opened.
    EXPECT_EQ (fieldOf (*editor, outputField).getText(), "0.00 dB");

    // A new editor reads the current value when it opens.
    editor = openEditor (processor);
    EXPECT_EQ (fieldOf (*editor, outputField).getText(), "6.00 dB");
}

TEST_F (GainFieldEdits, SavedStateKeepsTheTypedTextAndRestoresItsValue)
{
    // Typed with its unit, so the check below shows that the state keeps this exact text.
    ASSERT_TRUE (typeInto (input(), "-3.5 dB"));

    juce::MemoryBlock saved;
    // Serialises the processor's state; the next lines read it back with the framework's binary
    // XML reader.
    processor.getStateInformation (saved);

    // Null if the block does not hold XML in that binary form, which the next line turns into a
    // stopped test.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int)saved.getSize());
    ASSERT_NE (xml, nullptr);
    // The parameter's element is found by its id attribute.
    const auto* param = xml->getChildByAttribute ("id", inputId);
    ASSERT_NE (param, nullptr);
    // The stored value is the typed text itself, not the number formatted again.
    EXPECT_EQ (param->getStringAttribute ("value"), "-3.5 dB");

    SkyrailAudioProcessor restored;
    // A second processor loads the saved block, so only what the state holds carries over.
    restored.setStateInformation (saved.getData(), (int)saved.getSize());
    EXPECT_EQ (rawValue (restored, inputId), -3.5f);
    // The editor is a temporary that lives until the end of this statement, long enough for
    // getText on its field.
    EXPECT_EQ (fieldOf (*openEditor (restored), inputField).getText(), "-3.50 dB");
}
