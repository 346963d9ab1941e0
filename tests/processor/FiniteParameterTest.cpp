// No non-finite value reaches a parameter, the engine, the audio or a saved state, whichever way it
// comes: a host's normalised value, a typed text, or a saved state.
#include "SavedStateGuard.h"
#include "SavedStateTestSupport.h"
#include "SkyrailAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<float>::infinity();
// One row per parameter: the plain value a not-a-number must give, and the range ends that
// -infinity and +infinity must clamp to.
struct Row
{
    const char* id;
    // For freq, 0 clamps up to 20, so fromNotANumber is 20; for width it is 0.1 for the same
    // reason.
    float fromNotANumber, lowest, highest;
};

// Not-a-number gives what 0 gives, snapped and clamped into the range, as the text "nan" does.
const Row rows[] = {
    { "noise", 0.0f, -36.0f, 0.0f }, { "tone", 0.0f, 0.0f, 2.0f },    { "mix", 0.0f, 0.0f, 100.0f },
    { "freq", 20.0f, 20.0f, 20000.0f }, { "width", 0.1f, 0.1f, 4.0f }, { "peak", 0.0f, 0.0f, 24.0f },
    { "input", 0.0f, -24.0f, 24.0f },   { "output", 0.0f, -24.0f, 24.0f },
};

/** The saved `value` of a parameter, as written. */
juce::String savedValueOf (SkyrailAudioProcessor& processor, const juce::String& id)
{
    // The check reads the `value` attribute of the saved XML as text, so a stored "nan" or "inf"
    // fails even where the parsed number would look right.
    const auto blob = save (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    return xml->getChildByAttribute ("id", id)->getStringAttribute ("value");
}

// The first Label among the editor's direct children is taken as the input gain's field; throwing
// turns an editor without one into a failed test.
juce::Label& inputField (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return *label;

    throw std::logic_error ("no gain field");
}
} // namespace

TEST (FiniteParameters, NonFiniteNormalisedValuesFromTheHostGiveFiniteValues)
{
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        // A fresh processor for each row, so no row starts from a value another row left at an
        // extreme.
        SkyrailAudioProcessor processor;
        processor.prepareToPlay (48000.0, 64);
        auto* parameter = processor.parameters.getParameter (row.id);

        // The value the text "nan" gives, which a non-finite normalised value must agree with.
        EXPECT_EQ (parameter->convertFrom0to1 (parameter->getValueForText ("nan")), row.fromNotANumber);

        // Not-a-number of either sign gives the row's fromNotANumber; the infinities clamp to the
        // range ends, so for freq +infinity gives 20000 and -infinity gives 20.
        const std::pair<float, float> cases[] = { { notANumber, row.fromNotANumber }, { -notANumber, row.fromNotANumber },
                                                  { infinity, row.highest },        { -infinity, row.lowest } };

        for (const auto& [normalised, expected] : cases)
        {
            SCOPED_TRACE (normalised);

            // Both ways a host sets a value: with the notice, and as the plug-in wrappers do.
            for (const bool asWrapper : { false, true })
            {
                // Moving to 0.5 first makes every case a real change: for freq, 0.5 is 5015 Hz,
                // which none of 20, 20000 or the not-a-number value equals, so listeners always
                // run.
                parameter->setValueNotifyingHost (0.5f);

                if (asWrapper)
                {
                    // setValue stores without telling anyone; the following call hands the raw
                    // non-finite value straight to the listeners, so they must cope with it
                    // themselves.
                    parameter->setValue (normalised);
                    parameter->sendValueChangedMessageToListeners (normalised);
                }
                else
                {
                    parameter->setValueNotifyingHost (normalised);
                }

                // A not-a-number anywhere fails these checks, since it compares equal to nothing;
                // the four cover the value, the engine's copy, the parameter's normalised value
                // and the saved text.
                EXPECT_FLOAT_EQ (valueOf (processor, row.id), expected);
                EXPECT_FLOAT_EQ (engineField (processor.engine, row.id), expected);
                EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getValue()), expected);
                EXPECT_FLOAT_EQ (savedValueOf (processor, row.id).getFloatValue(), expected);
            }
        }
    }
}

// Five parameters get not-a-number from the host, then freq is moved back to a finite value while
// the others keep what not-a-number gave them; the output must stay finite through both runs of 20
// blocks.
TEST (FiniteParameters, AudioStaysFiniteAfterTheHostSendsNotANumber)
{
    SkyrailAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    juce::Random random (7);

    // An ASSERT inside the lambda returns only from the lambda; the failure is still recorded and
    // the test goes on to the next run.
    const auto processSome = [&] {
        for (int n = 0; n < 20; ++n)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    block.setSample (channel, i, random.nextFloat() - 0.5f);

            processor.processBlock (block, midi);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (block.getSample (channel, i)));
        }
    };

    for (const auto* id : { "freq", "width", "peak", "noise", "input" })
        processor.parameters.getParameter (id)->setValueNotifyingHost (notANumber);
    processSome();

    processor.parameters.getParameter ("freq")->setValueNotifyingHost (0.5f);
    processSome();
}

// Per the table, only "-3.5 dB" is stored as typed; every other text, whether non-finite or finite
// only through an overlong exponent, is stored as a text of the value it gives.
TEST (FiniteParameters, TextsOfNonFiniteNumbersAreStoredAsTheValueTheyGive)
{
    struct Case
    {
        const char* typed;
        float expected;
        const char* stored;
    };

    const Case cases[] = {
        { "nan", 0.0f, "0.0" },           { " -NaN dB", 0.0f, "0.0" },         { "inf", 24.0f, "24.0" },
        { "-inf", -24.0f, "-24.0" },      { "1e99999999999", 24.0f, "24.0" }, { "-1e99999999999 dB", -24.0f, "-24.0" },
        { "2e-99999999999", 0.0f, "0" },  { "-3.5 dB", -3.5f, "-3.5 dB" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        SkyrailAudioProcessor processor;
        // Normalised 0.75 is +12 dB on the -24 to 24 range, a value no case expects, so a text
        // that changes nothing shows up as a failure.
        processor.parameters.getParameter ("input")->setValueNotifyingHost (0.75f);

        // The text goes in through the processor's value property rather than as a normalised
        // value.
        processor.setParameterValueProperty ("input", juce::String (c.typed));

        EXPECT_EQ (valueOf (processor, "input"), c.expected);
        EXPECT_EQ (savedValueOf (processor, "input"), c.stored);

        SkyrailAudioProcessor reopened;
        // Reopening from the saved blob must give the same value, so what was stored reads back.
        restore (reopened, save (processor));
        EXPECT_EQ (valueOf (reopened, "input"), c.expected);
    }
}

TEST (FiniteParameters, SavedNonFiniteValuesAreNotSavedAgain)
{
    // All three go to freq: not-a-number gives 0 and -infinity clamps, both to 20, while "INF"
    // clamps to 20000.
    const std::pair<const char*, float> cases[] = { { "nan", 20.0f }, { "-inf", 20.0f }, { "INF", 20000.0f } };

    for (const auto& [text, value] : cases)
    {
        // Also when the parameter already holds the value the text gives, and so does not change.
        for (const bool alreadyThere : { false, true })
        {
            SCOPED_TRACE (juce::String (text) + (alreadyThere ? ", already there" : ""));
            SkyrailAudioProcessor processor;
            // With alreadyThere the parameter holds the value and a state was saved before the
            // restore, so the restore changes nothing and sends no change notice; the stored text
            // must still be replaced.
            if (alreadyThere)
            {
                auto* freq = processor.parameters.getParameter ("freq");
                freq->setValueNotifyingHost (freq->convertTo0to1 (value));
                save (processor);
            }

            restore (processor, blobOf (documentWith ("<PARAM id=\"freq\" value=\"" + juce::String (text) + "\"/>")));
            EXPECT_EQ (valueOf (processor, "freq"), value);
            // The saved text must be the number as a var writes it, never the "nan" or "INF" that
            // was read in.
            EXPECT_EQ (savedValueOf (processor, "freq"), juce::var ((double) value).toString());
        }
    }
}

TEST (FiniteParameters, CharactersASavedStateCannotCarryAreReplacedWithoutChangingTheValue)
{
    const std::pair<juce::String, float> cases[] = {
        { juce::String::charToString (1) + "5", 0.0f },       // no number at the start
        { juce::String::charToString (0x0b) + "5", 5.0f },    // white space before the number
        { "5" + juce::String::charToString (0xfffe), 5.0f },  // after the number
        { "-7" + juce::String::charToString (0x1f) + "1", -7.0f },
    };

    // A leading control character stops the number, giving 0; vertical tab counts as white space
    // before "5"; characters after the number end it, so "-7", a control character and "1" give
    // -7.
    for (const auto& [typed, expected] : cases)
    {
        SCOPED_TRACE (typed.toStdString());
        SkyrailAudioProcessor processor;
        processor.parameters.getParameter ("input")->setValueNotifyingHost (0.75f);
        processor.setParameterValueProperty ("input", typed);
        EXPECT_EQ (valueOf (processor, "input"), expected);

        const auto blob = save (processor);
        // The saved state must not be refused for the characters it was given, and reopening it
        // must give the same value.
        EXPECT_EQ (refusalOf (blob), SavedStateGuard::Refusal::none);
        SkyrailAudioProcessor reopened;
        restore (reopened, blob);
        EXPECT_EQ (valueOf (reopened, "input"), expected);
    }
}

TEST (FiniteParameters, TypingAfterRestoringChildrenSpelledInLowerCaseSetsTheRunningParameter)
{
    SkyrailAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    // The children are spelled "param" in lower case; restoring must still set input to 3, which
    // the assert confirms before typing.
    restore (processor, blobOf (documentWith ("<param id=\"input\" value=\"3\"/><param id=\"freq\" value=\"1000\"/>")));
    ASSERT_EQ (valueOf (processor, "input"), 3.0f);

    {
        const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        // A synchronous notification runs the label's listeners before setText returns, so the
        // value has changed by the next line.
        inputField (*editor).setText ("7", juce::sendNotificationSync);
        // The label's text after editing is the formatted value with its unit, not the "7" that
        // was typed.
        EXPECT_EQ (inputField (*editor).getText(), "7.00 dB");
    }

    // What is heard is what the saved state says.
    EXPECT_EQ (valueOf (processor, "input"), 7.0f);
    // The engine's own atomic copy is read directly, so the value that reaches the audio is
    // checked as well as the parameter.
    EXPECT_EQ (processor.engine.inputGainDb.load(), 7.0f);
    EXPECT_EQ (savedValueOf (processor, "input").getFloatValue(), 7.0f);

    SkyrailAudioProcessor reopened;
    restore (reopened, save (processor));
    EXPECT_EQ (valueOf (reopened, "input"), 7.0f);
}
