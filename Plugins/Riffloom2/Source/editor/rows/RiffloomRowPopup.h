#pragma once

#include "editor/rows/RiffloomRowEditor.h"

/** A combo box that only shows a text: a press asks its listeners to show a menu of their own
    instead of opening the box's list. */
class CustomPopup : public juce::ComboBox
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void customPopupClicked (CustomPopup* box) = 0;
    };

    CustomPopup();

    /** A null listener is ignored; the same listener is added once. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void mouseDown (const juce::MouseEvent&) override;

private:
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomPopup)
};

//==============================================================================
/** The settings panel of one row: transpose, octave, channel, trigger type and value, name,
    colour, mute and generation lock, and "Delete Row".

    Every edit goes at once into the row's settings and through RiffloomRow::commitSettings into
    the row list, without undo; only "Delete Row" is an undoable transaction. A child of the
    product editor, so it can lie over the piano roll; it closes itself (from a later message)
    when the keyboard focus leaves it or on Escape. Return in the Transpose or Octave number box
    keeps the typed value and the pop-up open. Message thread only. */
class RiffloomRowPopup : public juce::Component,
                         public juce::Slider::Listener,
                         public CustomPopup::Listener,
                         public juce::TextEditor::Listener,
                         public juce::Button::Listener,
                         private juce::KeyListener,
                         private juce::FocusChangeListener
{
public:
    explicit RiffloomRowPopup (RiffloomRow& row);
    ~RiffloomRowPopup() override;

    /** Shows the row's current settings. */
    void refreshControls();

    /** Builds the chooser's menu from the row's settings; empty for the value box of a Random or
        All row. */
    juce::PopupMenu buildMenu (CustomPopup* box);

    /** What choosing item id in a chooser's menu does; 0 (dismissed) changes nothing. */
    void handleMenuResult (CustomPopup* box, int itemId);

    void customPopupClicked (CustomPopup* box) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void buttonClicked (juce::Button* button) override;
    void focusOfChildComponentChanged (FocusChangeType) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Selects colour k alone and stores it. */
    void selectColour (int k);

    /** Stores the name editor's text as the name of the row it was typed for, and nothing else
        (RiffloomRow::commitName). */
    void commitName();

    RiffloomRow& row;
    juce::Slider transposeSlider, octaveSlider;
    juce::Label transposeLabel, octaveLabel;
    CustomPopup channelBox, typeBox, valueBox;
    juce::Label channelLabel, typeLabel, valueLabel, nameLabel;
    juce::TextEditor nameEditor;
    juce::TextButton deleteButton;
    juce::TextButton muteButton;
    juce::Label lockLabel;
    mirel::IconButton lockButton;
    juce::PopupMenu menu;
    juce::StringArray triggerTypeNames, pitchRankNames, velocityRankNames, timingRankNames, noteNames;
    juce::OwnedArray<mirel::IconButton> colourSwatches;

private:
    /** Keys in a slider's number box: after Return the pop-up takes the focus back and stays
        open; Escape closes it. */
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void globalFocusChanged (juce::Component* focused) override;

    bool numberBoxReturned = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RiffloomRowPopup)
};
