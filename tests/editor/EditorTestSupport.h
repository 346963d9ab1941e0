#pragma once

#include "SkyrailAudioProcessor.h"
#include "SkyrailAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <functional>

// The editor's children, in the order it adds them.
enum Child
{
    noiseKnob,
    toneKnob,
    mixKnob,
    freqKnob,
    widthKnob,
    peakKnob,
    inputField,
    outputField
};

inline constexpr int numKnobs = 6;

namespace juce
{
// The framework's own step of its message loop. Plug-in builds leave out the modal-loop wrapper
// around it (MessageManager::runDispatchLoopUntil), so the tests drive the loop with it directly.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/** Delivers the messages waiting for the message thread, and those they post in turn. */
inline void dispatchPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

/** Runs the message loop until done() holds; false if it never did within a few seconds. */
inline bool dispatchUntil (const std::function<bool()>& done)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;

    for (dispatchPendingMessages(); ! done(); dispatchPendingMessages())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}

/** Runs the message loop for a while, for traffic that has no end to wait for. */
inline void dispatchFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    dispatchUntil ([&] { return juce::Time::getMillisecondCounter() >= end; });
}

inline void setParameter (SkyrailAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline float rawValue (SkyrailAudioProcessor& processor, const juce::String& id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

inline std::unique_ptr<juce::AudioProcessorEditor> openEditor (SkyrailAudioProcessor& processor)
{
    return std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditor());
}

inline juce::Slider& knobOf (juce::Component& editor, int index)
{
    return *dynamic_cast<juce::Slider*> (editor.getChildComponent (index));
}

inline juce::Label& fieldOf (juce::Component& editor, int index)
{
    return *dynamic_cast<juce::Label*> (editor.getChildComponent (index));
}

/** The editable box in which a knob shows its value. */
inline juce::Label* valueBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
            return box;

    return nullptr;
}

enum class Finish
{
    returnKey,
    escapeKey,
    focusLoss
};

/** Opens the label's text editor as a click does, replaces its text with what the user types, and
    finishes the edit the given way; returns once the text editor has closed. */
inline ::testing::AssertionResult typeInto (juce::Label& label, const juce::String& typed,
                                            Finish finish = Finish::returnKey)
{
    label.showEditor();
    auto* textEditor = label.getCurrentTextEditor();

    if (textEditor == nullptr)
        return ::testing::AssertionFailure() << "the label opened no text editor";

    textEditor->setText (typed, false);

    switch (finish)
    {
        case Finish::returnKey:
            textEditor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            break;
        case Finish::escapeKey:
            textEditor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            break;
        case Finish::focusLoss:
            textEditor->focusLost (juce::Component::focusChangedByMouseClick);
            break;
    }

    if (! dispatchUntil ([&] { return ! label.isBeingEdited(); }))
        return ::testing::AssertionFailure() << "the text editor stayed open";

    return ::testing::AssertionSuccess();
}

/** What the host hears from the processor: value changes and touch gestures. */
struct HostNotices : public juce::AudioProcessorListener
{
    explicit HostNotices (juce::AudioProcessor& processorToWatch) : processor (processorToWatch)
    {
        processor.addListener (this);
    }

    ~HostNotices() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestureBegins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestureEnds; }

    juce::AudioProcessor& processor;
    int changes = 0;
    int gestureBegins = 0;
    int gestureEnds = 0;
};

/** The editor drawn the way the framework draws a component into an image, with its software renderer. */
inline juce::Image renderEditor (juce::Component& editor)
{
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}
