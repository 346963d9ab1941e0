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

    for (dispatchPendingMessages(); !done(); dispatchPendingMessages())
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
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)milliseconds;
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

/** A mouse event on the component, as the framework's mouse source would deliver it. */
inline juce::MouseEvent
mouseEvent (juce::Component& component, juce::Point<float> position, juce::Point<float> downPosition,
            int numberOfClicks, bool dragged,
            juce::ModifierKeys buttons = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    const auto now = juce::Time::getCurrentTime();

    return {juce::Desktop::getInstance().getMainMouseSource(),
            position,
            buttons,
            juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation,
            juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY,
            &component,
            &component,
            now,
            downPosition,
            now,
            numberOfClicks,
            dragged};
}

/** A window of the desktop that needs no display: it keeps its bounds, draws nothing and always has
    the focus. A click reaches a label only when the label's window is on the desktop, because the
    label checks that the mouse was released over it, and only a window can say that. */
class HeadlessPeer : public juce::ComponentPeer
{
public:
    HeadlessPeer (juce::Component& window, int windowFlags) : juce::ComponentPeer (window, windowFlags) {}

    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    bool isFocused() const override { return true; }
    void grabFocus() override {}
    void repaint (const juce::Rectangle<int>&) override {}
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return {"Software Renderer"}; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

private:
    juce::Rectangle<int> bounds;
};

/** The host's window around the editor, for as long as it exists: puts the editor on the desktop
    through a HeadlessPeer and takes it off again. */
class HostWindow : public juce::Component
{
public:
    explicit HostWindow (juce::Component& editorToShow) : editor (editorToShow)
    {
        addMonitorIfThereIsNone();
        setBounds (editor.getLocalBounds());
        addAndMakeVisible (editor);
        setVisible (true);
        addToDesktop (0);
    }

    ~HostWindow() override
    {
        removeFromDesktop();
        removeChildComponent (&editor);
    }

    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override { return new HeadlessPeer (*this, styleFlags); }

    /** Without a display the desktop knows no monitor, and the framework's mouse handling, which
        keeps a dragged pointer on its monitor, would have none to look at. */
    static void addMonitorIfThereIsNone()
    {
        auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());

        if (displays.displays.isEmpty())
        {
            juce::Displays::Display monitor;
            monitor.totalArea = monitor.userArea = {0, 0, 1920, 1080};
            monitor.isMain = true;
            displays.displays.add (monitor);
        }
    }

private:
    juce::Component& editor;
};

/** Presses and releases the left button in the middle of the component without moving. */
inline void click (juce::Component& component)
{
    const auto middle = component.getLocalBounds().getCentre().toFloat();
    component.mouseDown (mouseEvent (component, middle, middle, 1, false));
    component.mouseUp (mouseEvent (component, middle, middle, 1, false));
}

/** The user at the host's window around the editor: the mouse and the keys reach the window's peer
    as the platform would send them, so the framework itself decides which component each event
    goes to, counts clicks into double-clicks, moves the keyboard focus and keeps an open text
    editor modal. */
class User
{
public:
    explicit User (juce::Component& editorToUse) : editor (editorToUse), window (editorToUse) {}

    /** A point of the editor no control covers: a click there only takes the focus away. */
    static constexpr juce::Point<float> emptySpot{400.0f, 240.0f};

    /** Presses on a point of the target, given in the target's own coordinates. */
    void press (juce::Component& target, juce::Point<float> where, juce::ModifierKeys keys = {})
    {
        // Far enough after any earlier click never to make a double-click with it.
        clock += 1000;
        pressAgain (target, where, keys);
    }

    /** Moves the held mouse to this offset from the press, in pixels of the window: up is negative. */
    void moveBy (juce::Point<float> offset)
    {
        at = pressedAt + offset;
        send (held.withFlags (button));
    }

    void release() { send (held); }

    void click (juce::Component& target, juce::Point<float> where, juce::ModifierKeys keys = {})
    {
        press (target, where, keys);
        release();
    }

    void click (juce::Component& target) { click (target, target.getLocalBounds().getCentre().toFloat()); }

    void clickEmptySpot() { click (editor, emptySpot); }

    void doubleClick (juce::Component& target, juce::Point<float> where)
    {
        click (target, where);
        pressAgain (target, where, {});
        release();
    }

    /** Presses on the target, moves in a few steps through each offset from the press (in pixels of
        the window) and releases at the last one. */
    void drag (juce::Component& target, juce::Point<float> from, std::initializer_list<juce::Point<float>> offsets,
               juce::ModifierKeys keys = {})
    {
        press (target, from, keys);
        auto last = juce::Point<float>();

        for (const auto offset : offsets)
        {
            for (int step = 1; step <= 5; ++step)
                moveBy (last + (offset - last) * ((float)step / 5.0f));
            last = offset;
        }

        release();
    }

    /** Key by key, as typed on a keyboard: each character replaces what is selected. Typing
        nothing deletes the selection. */
    void type (const juce::String& text)
    {
        if (text.isEmpty())
            pressKey (juce::KeyPress (juce::KeyPress::backspaceKey));

        for (const auto character : text)
            pressKey (juce::KeyPress ((int)juce::CharacterFunctions::toUpperCase (character), {}, character));
    }

    void pressKey (const juce::KeyPress& key) { peer().handleKeyPress (key); }

private:
    /** Keys held with the press; the left button unless `keys` names another. */
    void pressAgain (juce::Component& target, juce::Point<float> where, juce::ModifierKeys keys)
    {
        held = keys.withoutMouseButtons();
        button = keys.isAnyMouseButtonDown() ? keys.getRawFlags() & juce::ModifierKeys::allMouseButtonModifiers
                                             : juce::ModifierKeys::leftButtonModifier;
        at = pressedAt = window.getLocalPoint (&target, where);
        send (held.withFlags (button));
    }

    void send (juce::ModifierKeys state)
    {
        clock += 10;
        juce::ModifierKeys::currentModifiers = state;
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, state,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 clock);
    }

    juce::ComponentPeer& peer() { return *window.getPeer(); }

    // The mouse is the desktop's, shared by every test: one clock for all events keeps their times apart.
    static inline juce::int64 clock = juce::Time::currentTimeMillis();

    juce::Component& editor;
    HostWindow window;
    juce::Point<float> pressedAt, at;
    juce::ModifierKeys held;
    int button = juce::ModifierKeys::leftButtonModifier;
};

enum class Finish
{
    returnKey,
    escapeKey,
    focusLoss,
    clickElsewhere
};

/** One way to finish an edit, and whether it commits the typed text. */
struct EditEnd
{
    const char* label;
    Finish finish;
    bool commits;
};

inline void PrintTo (const EditEnd& end, std::ostream* out)
{
    *out << end.label;
}

/** Every way to finish an edit: all but Escape commit. */
inline const EditEnd everyEditEnd[] = { { "Return", Finish::returnKey, true },
                                        { "FocusLoss", Finish::focusLoss, true },
                                        { "ClickElsewhere", Finish::clickElsewhere, true },
                                        { "Escape", Finish::escapeKey, false } };

/** Clicks the label to open its text editor, types over its text and finishes the edit the given
    way; returns once the text editor has closed. The label belongs to an editor not yet in a window. */
inline ::testing::AssertionResult typeInto (juce::Label& label, const juce::String& typed,
                                            Finish finish = Finish::returnKey)
{
    User user (*label.findParentComponentOfClass<juce::AudioProcessorEditor>());
    user.click (label);
    auto* textEditor = label.getCurrentTextEditor();

    if (textEditor == nullptr)
        return ::testing::AssertionFailure() << "a click on the label opened no text editor";

    if (!textEditor->hasKeyboardFocus (false))
        return ::testing::AssertionFailure() << "the opened text editor has not got the keys";

    user.type (typed);

    switch (finish)
    {
        case Finish::returnKey:
            user.pressKey (juce::KeyPress (juce::KeyPress::returnKey));
            break;
        case Finish::escapeKey:
            user.pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
            break;
        case Finish::focusLoss:
            textEditor->giveAwayKeyboardFocus();
            break;
        case Finish::clickElsewhere:
            user.clickEmptySpot();
            break;
    }

    if (!dispatchUntil ([&] { return !label.isBeingEdited(); }))
    {
        label.hideEditor (true);
        return ::testing::AssertionFailure() << "the text editor stayed open";
    }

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

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
    {
        ++changes;
        changesOutsideGestures += gestureBegins > gestureEnds ? 0 : 1;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestureBegins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestureEnds; }

    juce::AudioProcessor& processor;
    int changes = 0;
    int changesOutsideGestures = 0;
    int gestureBegins = 0;
    int gestureEnds = 0;
};

/** The editor drawn the way the framework draws a component into an image, with its software renderer. */
inline juce::Image renderEditor (juce::Component& editor)
{
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}
