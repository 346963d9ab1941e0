/*
 * Checks the plugin editor from the outside: a fixed layout of eight children at any size, knob
 * colours that live in the shared default look-and-feel rather than on the knobs, value boxes that
 * show each default, and knobs that follow parameter changes. The anonymous-namespace helpers come
 * in pairs. `expectedBounds` feeds `expectFixedLayout`, and `coloursFoundBy` feeds
 * `expectWhiteThumbAndNoArcs`. `spoilSharedKnobColours` must run before an editor is built, so
 * that the colours found afterwards can only have been written by that editor.
 */
#include "EditorTestSupport.h"

#include <atomic>
#include <thread>

namespace
{
// Entry i is the bounds of the editor's child at index i, so changing the order of the editor's
// children breaks every layout check.
const juce::Rectangle<int> expectedBounds[] = {
    {65, 82, 170, 170}, {17, 271, 80, 80},  {205, 271, 80, 80}, {565, 82, 170, 170},
    {516, 271, 80, 80}, {703, 271, 80, 80}, {256, 175, 65, 20}, {480, 175, 65, 20},
};

void expectFixedLayout (juce::Component& editor)
{
    // This is an ASSERT rather than an EXPECT because the loop below dereferences children 0 to 7
    // and would read null pointers if there were fewer.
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
    // `findColour` returns the colour the component holds itself or, failing that, the one from
    // its look-and-feel, so this shows what a slider would actually draw with.
    return {component.findColour (juce::Slider::thumbColourId),
            component.findColour (juce::Slider::rotarySliderOutlineColourId),
            component.findColour (juce::Slider::rotarySliderFillColourId)};
}

void expectWhiteThumbAndNoArcs (const KnobColours& colours)
{
    // The thumb is opaque white, while the outline and fill have zero alpha, so the rotary arcs
    // are drawn invisibly.
    EXPECT_EQ (colours.thumb.getARGB(), 0xffffffffu);
    EXPECT_EQ (colours.outline.getARGB(), 0x00ffffffu);
    EXPECT_EQ (colours.fill.getARGB(), 0x00ffffffu);
}

/** Puts other colours into the shared look-and-feel, so a test sees which editor wrote them. */
void spoilSharedKnobColours()
{
    // The default look-and-feel is one object for the whole process, so these colours stay set
    // after the function returns.
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    lookAndFeel.setColour (juce::Slider::thumbColourId, juce::Colours::red);
    lookAndFeel.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::green);
    lookAndFeel.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::blue);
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
    // A null corner shows that no resizer component was created, on top of the flag being off.
    EXPECT_EQ (editor->resizableCorner, nullptr);
    expectFixedLayout (*editor);
}

TEST (SkyrailAudioProcessorEditor, KeepsTheSameLayoutWhateverItsSize)
{
    SkyrailAudioProcessor processor;
    const auto editor = openEditor (processor);

    // The sizes cover a larger size, a smaller one, a degenerate 1 by 1 and a return to 800 by
    // 400, and the layout must be identical after each.
    for (const auto size : {juce::Point<int> (1000, 700), {300, 150}, {1, 1}, {800, 400}})
    {
        SCOPED_TRACE (size.toString());
        editor->setSize (size.x, size.y);
        editor->resized();
        expectFixedLayout (*editor);
    }
}

TEST (SkyrailAudioProcessorEditor, PutsWhiteThumbsAndInvisibleArcsIntoTheSharedLookAndFeel)
{
    // The editor is built after the spoiling, so it has to overwrite all three colours; a leftover
    // red, green or blue fails the check.
    spoilSharedKnobColours();
    SkyrailAudioProcessor processor;
    const auto editor = openEditor (processor);

    expectWhiteThumbAndNoArcs (coloursFoundBy (knobOf (*editor, noiseKnob)));

    // A slider anywhere in the library, without colours of its own, finds the same ones.
    juce::Slider unrelated;
    // A newly made slider has no parent and no colours of its own, so it can only be reading what
    // the editor wrote into the default look-and-feel.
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
    // Holds one expected text per knob index, in the same order as `knobOf` numbers the knobs.
    const char* const boxTexts[] = {"-6.00 dB", "W", "50.00 %", "800.00", "1.00", "0"};

    for (int i = 0; i < numKnobs; ++i)
    {
        SCOPED_TRACE (i);
        auto* box = valueBoxOf (knobOf (*editor, i));
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getText(), boxTexts[i]);
        // Only the size is compared here, whatever the position; the y of 0 then puts the box at
        // the top of its knob.
        EXPECT_EQ (box->getBounds().withPosition (0, 0), juce::Rectangle<int> (0, 0, 80, 20));
        EXPECT_EQ (box->getY(), 0);
        EXPECT_TRUE (box->isEditable());
        EXPECT_EQ (box->findColour (juce::Label::outlineColourId).getAlpha(), 0);
    }

    EXPECT_EQ (fieldOf (*editor, inputField).getText(), "0.00 dB");
    EXPECT_EQ (fieldOf (*editor, outputField).getText(), "0.00 dB");
}

TEST (SkyrailAudioProcessorEditor, KnobFollowsHostAutomation)
{
    SkyrailAudioProcessor processor;
    const auto editor = openEditor (processor);

    // The change is made on the processor side, and both the box text and the knob value have to
    // reflect it.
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
    // The second editor still shows its default after the first processor's noise changed, which
    // shows that parameter state belongs to each processor.
    EXPECT_EQ (valueBoxOf (knobOf (*secondEditor, noiseKnob))->getText(), "-6.00 dB");

    // The first editor is destroyed before the second is checked, so the shared colours and the
    // second editor's updates must outlive it.
    firstEditor.reset();

    expectWhiteThumbAndNoArcs (coloursFoundBy (knobOf (*secondEditor, freqKnob)));
    setParameter (second, noiseId, -12.0f);
    EXPECT_EQ (valueBoxOf (knobOf (*secondEditor, noiseKnob))->getText(), "-12.00 dB");
}

TEST (SkyrailAudioProcessorEditor, ClosesSafelyWhileAnotherThreadChangesParameters)
{
    SkyrailAudioProcessor processor;
    std::atomic<bool> stop{false};
    // `knobsAgree` compares `automated[i]` with knob i, so this list must stay in knob order.
    const juce::String* const automated[] = {&noiseId, &toneId, &mixId, &freqId, &widthId, &peakId, &outputId};

    std::thread host (
        [&]
        {
            // Each step sets every parameter to (step % 101) / 100, sweeping the normalised value
            // from 0.00 to 1.00 over and over; for example, step 150 gives 49 / 100 = 0.49.
            for (int step = 0; !stop.load(); ++step)
                for (const auto* id : automated)
                    processor.parameters.getParameter (*id)->setValueNotifyingHost ((float)(step % 101) / 100.0f);
        });

    // Each of the 100 rounds opens, paints and destroys an editor while the host thread keeps
    // writing, so the editor is built and torn down in the middle of parameter traffic.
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
    // The thread is stopped only after this editor is open, and joined before any comparison, so
    // the final values are fixed and were written while the editor existed.
    stop = true;
    host.join();

    const auto knobsAgree = [&]
    {
        for (int i = 0; i < numKnobs; ++i)
            if ((float)knobOf (*editor, i).getValue() != rawValue (processor, *automated[i]))
                return false;
        return true;
    };
    // The check passes only once every knob matches, which gives updates still queued at the stop
    // time a chance to arrive.
    EXPECT_TRUE (dispatchUntil (knobsAgree));
}
