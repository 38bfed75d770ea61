#pragma once

#include "phrases/RowSettings.h"

#include <mirel_lib/mirel_lib.h>

#include <memory>
#include <vector>

class Riffloom2AudioProcessor;
class RiffloomRowEditor;
class RiffloomRowPopup;

/** The row's own colour: the theme's primary colour with its hue turned by an eighth per colour
    index (0 to 7), saturation, brightness and alpha kept. */
juce::Colour getRowLabelColour (juce::Colour primary, int colourIndex);

//==============================================================================
/** One row label of the row column: shows the row's description and colour, and is the handle
    for dragging the row to another position (left button), opening its settings pop-up (right
    button) and toggling its mute (shift click).

    A row edits its own copy of its settings and writes it back through the phrase manager
    (commitSettings), which publishes it to the audio thread as a new snapshot. Message thread
    only. */
class RiffloomRow : public juce::Component, public juce::SettableTooltipClient
{
public:
    RiffloomRow (Riffloom2AudioProcessor& processor, const RowSettings& settings,
                 RiffloomRowEditor& rowEditor);
    ~RiffloomRow() override;

    /** Called after a change other views must show (mute, colour, generation lock). */
    std::function<void()> onChange = [] {};

    void setRowIndex (int newIndex) { rowIndex = newIndex; }
    int getRowIndex() const noexcept { return rowIndex; }

    /** Writes settings into the row list at the row's number, without undo and without telling
        the phrase manager's listeners; a row beyond the list writes nothing. */
    void commitSettings();

    /** Names the row and writes only the name, into the row of the list this row stands for: the
        one at its number while that still holds this row's settings, else the one that does (the
        rows were reordered under it); none when no row does (a restore replaced them). */
    void commitName (const juce::String& name);

    /** Opens the settings pop-up over the product editor; outside a product editor nothing
        happens. */
    void openPopup();

    /** Puts the open pop-up beside the row where it lies now. */
    void placePopup();

    /** Stores the name typed into the pop-up, then removes and deletes it. Not from the pop-up's
        own callbacks: requestClosePopup. */
    void closePopup();

    /** Closes the pop-up from a later message, so the pop-up is never deleted inside one of its
        own callbacks. */
    void requestClosePopup();

    bool isPopupOpen() const noexcept { return popupOpen; }
    RiffloomRowPopup* getPopup() const noexcept { return popup.get(); }

    /** The text the label shows. */
    juce::String getDisplayText() const;

    /** The colour of the label box while its pop-up is open, and of its marker. */
    juce::Colour getRowColour() const;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    RiffloomRowEditor& rowEditor;
    int rowIndex = 0;
    RowSettings settings;
    Riffloom2AudioProcessor& processor;

private:
    /** Removes and deletes the pop-up, storing nothing typed into it. */
    void dropPopup();

    juce::ComponentDragger dragger;
    juce::ComponentBoundsConstrainer constrainer;
    std::unique_ptr<RiffloomRowPopup> popup;
    bool popupOpen = false;
    std::unique_ptr<juce::Drawable> lockIcon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RiffloomRow)
};

//==============================================================================
/** The column of row labels at the left of the piano roll's note grid: one RiffloomRow per row,
    row 0 at the bottom, each as high as the note grid's row.

    It owns no model data: every layout rebuilds the rows from the phrase manager's row list
    (the row range's end says how many). Dragging a row lets the others slide into the gap it
    leaves; the release moves the row in the phrase manager ("Change row order"), and the rows
    are rebuilt from a later message, because the rebuild deletes the very row that handled the
    release.

    A row whose settings pop-up is open outlives a rebuild while the list still holds its
    settings (a phrase switch, a reorder): the pop-up stays open with what is being typed, beside
    the row's new place. A pop-up whose row is gone (deleted, replaced by a restore) closes with
    the rebuild and stores nothing typed into it. Message thread only. */
class RiffloomRowEditor : public mirel::MusicGridBase
{
public:
    explicit RiffloomRowEditor (Riffloom2AudioProcessor& processor);
    ~RiffloomRowEditor() override;

    /** Called by a row after a change other views must show; set by the product editor. */
    std::function<void()> onRowChanged = [] {};

    /** Runs a change of the phrases; the product editor sets it, so its piano roll shows the
        renumbered notes before the next event. */
    std::function<void (const std::function<void()>&)> changePhrases =
        [] (const std::function<void()>& change) { change(); };

    /** changePhrases from a row's own callback (a drop, the pop-up's Delete): a layout meanwhile
        leaves the rows as they are, since a rebuild would delete the row whose callback runs;
        the caller or the product editor rebuilds them from a later message. */
    void changePhrasesFromRow (const std::function<void()>& change);

    /** Row i's bounds: row 0 at the bottom, each row height / row count high. */
    juce::Rectangle<int> getRowGeometry (int row) const;

    void resized() override;
    void paint (juce::Graphics&) override;
    void childBoundsChanged (juce::Component* child) override;

    void beginRowDrag (RiffloomRow& row);
    void endRowDrag();

    /** Lays the row editor out again now. */
    void refresh();

    /** Rebuilds the rows from a later message (safe from a row's own callbacks). */
    void refreshAsync();

    int getNumRows() const noexcept { return rows.size(); }
    RiffloomRow* getRow (int index) const noexcept { return rows[index]; }

    int dragSourceIndex = -1;
    int dropIndex = -1;
    juce::Array<RiffloomRow*> rowSlots;
    juce::OwnedArray<RiffloomRow> rows;

private:
    /** Moves each row of from whose pop-up is open into places, at the place of list that holds
        its settings: its own place while that does, else the first free one that does. A row
        whose settings no free place holds stays in from. */
    static void keepRowsWithPopups (juce::OwnedArray<RiffloomRow>& from, const juce::Array<RowSettings>& list,
                                    std::vector<std::unique_ptr<RiffloomRow>>& places);

    Riffloom2AudioProcessor& processor;
    RiffloomRow* draggedRow = nullptr;
    bool rebuildWaits = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RiffloomRowEditor)
};
