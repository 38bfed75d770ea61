#pragma once

// A note editor on a small grid (one bar of 4/4 over 384 pixels, 16 rows of 10 pixels), a
// listener that records what it hears, and mouse events with click counts and press points.

#include "GuiTestSupport.h"

namespace riffloom::test
{
/** Records every notification of a note editor. */
struct RecordingNoteEditorListener : public mirel::NoteEditor::Listener
{
    void noteEditorChanged (mirel::NoteEditor*, int changeKind) override { changes.add (changeKind); }
    void selectionChanged (mirel::NoteEditor*) override { ++selectionChanges; }
    void noteHoverChanged (mirel::NoteEditor*) override { ++hoverChanges; }
    void notesDragged (mirel::NoteEditor*) override { ++dragSteps; }
    void gridSizeChanged (mirel::NoteEditor*) override { ++gridChanges; }
    void sequenceLoaded (mirel::NoteEditor*) override { ++loads; }

    juce::Array<int> changes;
    int selectionChanges = 0, hoverChanges = 0, dragSteps = 0, gridChanges = 0, loads = 0;
};

inline mirel::SequenceNote makeNote (int row, int start, int length, int velocity = 100)
{
    return mirel::SequenceNote (row, {velocity, velocity}, start, length, 1);
}

/** A phrase of the given length (one bar by default) holding the notes. */
inline mirel::MidiSequence makePhrase (std::initializer_list<mirel::SequenceNote> notes, int length = 3840)
{
    mirel::MidiSequence phrase;
    phrase.setLength (length);

    for (const auto& note : notes)
        phrase.getNotes().add (note);

    phrase.sortAndUpdate();
    return phrase;
}

/** A mouse event on a component with its press point, click count and drag flag. */
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                                 juce::Point<float> pressPosition, juce::ModifierKeys mods, int clicks = 1,
                                 bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, pressPosition,
                             now, clicks, dragged);
}

/** Drives one component with press, drags and release. Points are given in the coordinates of
    a reference component (the editor) and converted at each event, as the framework does for a
    component that moves while it is dragged. */
struct Gesture
{
    Gesture (juce::Component& target, juce::Component& reference, juce::Point<float> from,
             juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
        : component (target)
        , frame (reference)
        , start (from)
        , mods (buttons)
        , clickCount (clicks)
    {
        component.mouseDown (event (start, false));
    }

    Gesture& to (juce::Point<float> position)
    {
        last = position;
        moved = true;
        component.mouseDrag (event (position, true));
        return *this;
    }

    void release() { component.mouseUp (event (last.value_or (start), moved)); }

    juce::MouseEvent event (juce::Point<float> position, bool dragged) const
    {
        return mouseAt (component, component.getLocalPoint (&frame, position),
                        component.getLocalPoint (&frame, start), mods, clickCount, dragged);
    }

    juce::Component& component;
    juce::Component& frame;
    juce::Point<float> start;
    juce::ModifierKeys mods;
    int clickCount;
    std::optional<juce::Point<float>> last;
    bool moved = false;
};

inline const juce::ModifierKeys leftButton{juce::ModifierKeys::leftButtonModifier};
inline const juce::ModifierKeys rightButton{juce::ModifierKeys::rightButtonModifier};
inline const juce::ModifierKeys shiftKey{juce::ModifierKeys::shiftModifier};
inline const juce::ModifierKeys shiftLeftButton{juce::ModifierKeys::shiftModifier
                                                | juce::ModifierKeys::leftButtonModifier};

/** A note editor whose menus are recorded instead of shown: a test picks the result. */
struct MenuRecordingNoteEditor : public mirel::NoteEditor
{
    void showPopupMenu (juce::PopupMenu menu, std::function<void (int)> callback) override
    {
        lastMenu = menu;
        lastCallback = std::move (callback);
        ++menusShown;
    }

    /** Answers the last menu as if the user picked the id. */
    void choose (int result)
    {
        if (auto callback = std::exchange (lastCallback, nullptr))
            callback (result);
    }

    juce::PopupMenu lastMenu;
    std::function<void (int)> lastCallback;
    int menusShown = 0;
};

/** One bar of 4/4 on 384 x 160 pixels: 10 ticks a pixel, 16 rows of 10 pixels (row 0 at the bottom). */
struct NoteGridFixture
{
    explicit NoteGridFixture (mirel::MidiSequence phrase = makePhrase ({}))
    {
        editor.setLookAndFeel (&lookAndFeel);
        editor.setRowRange ({0, 16});
        editor.setSize (384, 160);
        editor.setSequence (std::move (phrase));
        editor.addListener (&listener);
    }

    ~NoteGridFixture()
    {
        editor.removeListener (&listener);
        editor.setLookAndFeel (nullptr);
        pumpMessages(); // deferred deletions
    }

    mirel::NoteEditor::Note& note (int index) { return *editor.getNoteComponents()[index]; }

    /** A press, optional drags and a release, all in editor pixels, on the note or the editor. */
    void drag (juce::Component& target, juce::Point<float> from,
               std::initializer_list<juce::Point<float>> path,
               juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
    {
        Gesture gesture (target, editor, from, buttons, clicks);
        for (auto p : path)
            gesture.to (p);
        gesture.release();
    }

    /** A press and release without movement. */
    void click (juce::Component& target, juce::Point<float> at,
                juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
    {
        drag (target, at, {}, buttons, clicks);
    }

    /** Hovers over a child so it picks its resize edge, at a point in editor pixels. */
    void hover (juce::Component& target, juce::Point<float> at)
    {
        const auto local = target.getLocalPoint (&editor, at);
        target.mouseMove (mouseAt (target, local, local, {}));
    }

    juce::Array<mirel::NoteEditor::Note*> selection() const { return editor.getSelectedNotes(); }

    /** The centre of a tick on a row, in editor pixels. */
    static juce::Point<float> at (int tick, int row)
    {
        return {(float)tick / 10.0f, (float)(155 - row * 10)};
    }

    /** The notes of the editor's phrase as (row, start, length), in phrase order. */
    std::vector<std::array<int, 3>> spans() const
    {
        std::vector<std::array<int, 3>> result;
        // The editor hands out a copy: it must outlive the loop over its notes.
        const auto sequence = editor.getSequence();
        for (const auto& n : sequence.getNotes())
            result.push_back ({n.number, n.timestamp, n.length});
        return result;
    }

    TestLookAndFeel lookAndFeel;
    MenuRecordingNoteEditor editor;
    RecordingNoteEditorListener listener;
};

using Spans = std::vector<std::array<int, 3>>;
} // namespace riffloom::test
