#include "EditorTestSupport.h"

#include <atomic>
#include <thread>

namespace
{
const juce::Rectangle<int> expectedBounds[] = {
    { 65, 82, 170, 170 }, { 17, 271, 80, 80 }, { 205, 271, 80, 80 }, { 565, 82, 170, 170 },
    { 516, 271, 80, 80 }, { 703, 271, 80, 80 }, { 256, 175, 65, 20 }, { 480, 175, 65, 20 },
};

void expectFixedLayout (juce::Component& editor)
{
    ASSERT_EQ (editor.getNumChildComponents(), 8);

    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (editor.getChildComponent (i)->getBounds(), expectedBounds[i]);
        EXPECT_TRUE (editor.getChildComponent (i)->isVisible());
    }
}

struct KnobColours
{
    juce::Colour thumb, outline, fill;
};

KnobColours coloursFoundBy (const juce::Component& component)
{
    return { component.findColour (juce::Slider::thumbColourId),
             component.findColour (juce::Slider::rotarySliderOutlineColourId),
             component.findColour (juce::Slider::rotarySliderFillColourId) };
}

void expectWhiteThumbAndNoArcs (const KnobColours& colours)
{
    EXPECT_EQ (colours.thumb.getARGB(), 0xffffffffu);
    EXPECT_EQ (colours.outline.getARGB(), 0x00ffffffu);
    EXPECT_EQ (colours.fill.getARGB(), 0x00ffffffu);
}

/** Puts other colours into the shared look-and-feel, so a test sees which editor wrote them. */
void spoilSharedKnobColours()
{
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    lookAndFeel.setColour (juce::Slider::thumbColourId, juce::Colours::red);
    lookAndFeel.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::green);
    lookAndFeel.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::blue);
}

/** Presses the mouse on the knob below its value box, moves it up by the given distance and releases it. */
void dragUp (juce::Slider& knob, float pixels)
{
    const juce::Point<float> press { knob.getWidth() * 0.5f, knob.getHeight() * 0.6f };
    const auto to = press.translated (0.0f, -pixels);

    knob.mouseDown (mouseEvent (knob, press, press, 1, false));
    knob.mouseDrag (mouseEvent (knob, to, press, 1, pixels != 0.0f));
    knob.mouseUp (mouseEvent (knob, to, press, 1, pixels != 0.0f));
}
} // namespace

TEST (SkyrailAudioProcessorEditor, HasItsSizeAndFixedLayoutStraightAfterConstruction)
{
    SkyrailAudioProcessor processor;
    ASSERT_TRUE (processor.hasEditor());
    const auto editor = openEditor (processor);

    ASSERT_NE (dynamic_cast<SkyrailAudioProcessorEditor*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 800, 400));
    EXPECT_FALSE (editor->isResizable());
    EXPECT_EQ (editor->resizableCorner, nullptr);
    expectFixedLayout (*editor);
}

TEST (SkyrailAudioProcessorEditor, KeepsTheSameLayoutWhateverItsSize)
{
    SkyrailAudioProcessor processor;
    const auto editor = openEditor (processor);

    for (const auto size : { juce::Point<int> (1000, 700), { 300, 150 }, { 1, 1 }, { 800, 400 } })
    {
        SCOPED_TRACE (size.toString());
        editor->setSize (size.x, size.y);
        editor->resized();
        expectFixedLayout (*editor);
    }
}

TEST (SkyrailAudioProcessorEditor, PutsWhiteThumbsAndInvisibleArcsIntoTheSharedLookAndFeel)
{
    spoilSharedKnobColours();
    SkyrailAudioProcessor processor;
    const auto editor = openEditor (processor);

    expectWhiteThumbAndNoArcs (coloursFoundBy (knobOf (*editor, noiseKnob)));

    // A slider anywhere in the library, without colours of its own, finds the same ones.
    juce::Slider unrelated;
    expectWhiteThumbAndNoArcs (coloursFoundBy (unrelated));

    // The knobs themselves hold no such colours, and the editor has no look-and-feel of its own.
    for (int i = 0; i < numKnobs; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_FALSE (knobOf (*editor, i).isColourSpecified (juce::Slider::thumbColourId));
        EXPECT_FALSE (knobOf (*editor, i).isColourSpecified (juce::Slider::rotarySliderOutlineColourId));
        EXPECT_FALSE (knobOf (*editor, i).isColourSpecified (juce::Slider::rotarySliderFillColourId));
    }
    EXPECT_EQ (&editor->getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
}

TEST (SkyrailAudioProcessorEditor, ShowsEveryDefaultValueInTheBoxesAndFields)
{
    SkyrailAudioProcessor processor;
    const auto editor = openEditor (processor);
    const char* const boxTexts[] = { "-6.00 dB", "W", "50.00 %", "800.00", "1.00", "0" };

    for (int i = 0; i < numKnobs; ++i)
    {
        SCOPED_TRACE (i);
        auto* box = valueBoxOf (knobOf (*editor, i));
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getText(), boxTexts[i]);
        EXPECT_EQ (box->getBounds().withPosition (0, 0), juce::Rectangle<int> (0, 0, 80, 20));
        EXPECT_EQ (box->getY(), 0);
        EXPECT_TRUE (box->isEditable());
        EXPECT_EQ (box->findColour (juce::Label::outlineColourId).getAlpha(), 0);
    }

    EXPECT_EQ (fieldOf (*editor, inputField).getText(), "0.00 dB");
    EXPECT_EQ (fieldOf (*editor, outputField).getText(), "0.00 dB");
}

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

void PrintTo (const KnobTyping& row, std::ostream* out) { *out << row.label; }

class TypingIntoAKnob : public ::testing::TestWithParam<KnobTyping>
{
};

TEST_P (TypingIntoAKnob, SetsItsParameterWithinOneGesture)
{
    const auto& row = GetParam();
    SkyrailAudioProcessor processor;
    setParameter (processor, *row.id, row.before);
    const auto editor = openEditor (processor);
    HostNotices host (processor);

    auto* box = valueBoxOf (knobOf (*editor, row.knob));
    ASSERT_NE (box, nullptr);
    ASSERT_TRUE (typeInto (*box, row.typed));

    EXPECT_FLOAT_EQ (rawValue (processor, *row.id), row.after);
    EXPECT_EQ (box->getText(), row.boxAfter);
    EXPECT_EQ (host.gestureBegins, 1);
    EXPECT_EQ (host.gestureEnds, 1);
}

INSTANTIATE_TEST_SUITE_P (
    SkyrailAudioProcessorEditor, TypingIntoAKnob,
    ::testing::Values (KnobTyping { "NoiseBareNumber", noiseKnob, &noiseId, -6.0f, "-12", -12.0f, "-12.00 dB" },
                       KnobTyping { "NoiseWithSuffix", noiseKnob, &noiseId, -6.0f, "-12 dB", -12.0f, "-12.00 dB" },
                       KnobTyping { "NoiseBelowRange", noiseKnob, &noiseId, -6.0f, "-50", -36.0f, "-36.00 dB" },
                       KnobTyping { "MixBareNumber", mixKnob, &mixId, 50.0f, "25", 25.0f, "25.00 %" },
                       KnobTyping { "MixWithSuffix", mixKnob, &mixId, 50.0f, "25 %", 25.0f, "25.00 %" },
                       KnobTyping { "ToneUpperP", toneKnob, &toneId, 0.0f, "P", 1.0f, "P" },
                       KnobTyping { "ToneLowerPIsWhite", toneKnob, &toneId, 2.0f, "p", 0.0f, "W" },
                       KnobTyping { "FreqWithoutNumber", freqKnob, &freqId, 800.0f, "abc", 20.0f, "20.00" },
                       KnobTyping { "PeakTwoDecimals", peakKnob, &peakId, 0.0f, "6", 6.0f, "6.00" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.label); });

TEST (SkyrailAudioProcessorEditor, DoubleClickReturnsFreqToItsDefault)
{
    SkyrailAudioProcessor processor;
    setParameter (processor, freqId, 5000.0f);
    const auto editor = openEditor (processor);
    HostNotices host (processor);
    auto& knob = knobOf (*editor, freqKnob);
    const juce::Point<float> where { 85.0f, 110.0f };

    knob.mouseDoubleClick (mouseEvent (knob, where, where, 2, false));

    EXPECT_FLOAT_EQ (rawValue (processor, freqId), 800.0f);
    EXPECT_EQ (valueBoxOf (knob)->getText(), "800.00");
    EXPECT_EQ (host.gestureBegins, 1);
    EXPECT_EQ (host.gestureEnds, 1);
}

TEST (SkyrailAudioProcessorEditor, DragUpwardsSpansFreqOverTwoHundredFiftyPixels)
{
    struct Drag
    {
        float pixels, freq;
    };

    // Halfway in normalised value is 5015 Hz because of the range's skew; the knob stops at the top.
    for (const auto drag : { Drag { 0.0f, 20.0f }, Drag { 125.0f, 5015.0f }, Drag { 250.0f, 20000.0f },
                             Drag { 400.0f, 20000.0f } })
    {
        SCOPED_TRACE (drag.pixels);
        SkyrailAudioProcessor processor;
        setParameter (processor, freqId, 20.0f);
        const auto editor = openEditor (processor);
        HostNotices host (processor);

        dragUp (knobOf (*editor, freqKnob), drag.pixels);

        EXPECT_FLOAT_EQ (rawValue (processor, freqId), drag.freq);
        EXPECT_EQ (host.gestureBegins, 1);
        EXPECT_EQ (host.gestureEnds, 1);
    }
}

TEST (SkyrailAudioProcessorEditor, KnobFollowsHostAutomation)
{
    SkyrailAudioProcessor processor;
    const auto editor = openEditor (processor);

    setParameter (processor, peakId, 6.0f);

    EXPECT_EQ (valueBoxOf (knobOf (*editor, peakKnob))->getText(), "6.00");
    EXPECT_DOUBLE_EQ (knobOf (*editor, peakKnob).getValue(), 6.0);
}

TEST (SkyrailAudioProcessorEditor, TwoEditorsShareTheColoursAndOutliveEachOther)
{
    SkyrailAudioProcessor first, second;
    auto firstEditor = openEditor (first);
    const auto secondEditor = openEditor (second);

    // Changes in one instance stay in it.
    setParameter (first, noiseId, -20.0f);
    EXPECT_EQ (valueBoxOf (knobOf (*secondEditor, noiseKnob))->getText(), "-6.00 dB");

    firstEditor.reset();

    expectWhiteThumbAndNoArcs (coloursFoundBy (knobOf (*secondEditor, freqKnob)));
    setParameter (second, noiseId, -12.0f);
    EXPECT_EQ (valueBoxOf (knobOf (*secondEditor, noiseKnob))->getText(), "-12.00 dB");
}

TEST (SkyrailAudioProcessorEditor, ClosesSafelyWhileAnotherThreadChangesParameters)
{
    SkyrailAudioProcessor processor;
    std::atomic<bool> stop { false };
    const juce::String* const automated[] = { &noiseId, &toneId, &mixId, &freqId, &widthId, &peakId, &outputId };

    std::thread host ([&] {
        for (int step = 0; ! stop.load(); ++step)
            for (const auto* id : automated)
                processor.parameters.getParameter (*id)->setValueNotifyingHost ((float) (step % 101) / 100.0f);
    });

    for (int round = 0; round < 100; ++round)
    {
        auto editor = openEditor (processor);
        dispatchFor (2);
        renderEditor (*editor);
        editor.reset();
        dispatchFor (1);
    }

    // An editor open while the traffic stops catches up with the last values.
    const auto editor = openEditor (processor);
    dispatchFor (5);
    stop = true;
    host.join();

    const auto knobsAgree = [&] {
        for (int i = 0; i < numKnobs; ++i)
            if ((float) knobOf (*editor, i).getValue() != rawValue (processor, *automated[i]))
                return false;
        return true;
    };
    EXPECT_TRUE (dispatchUntil (knobsAgree));
}
