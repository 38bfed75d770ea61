/*
 * Shows the phrase rows as a stack that can be reordered by dragging, muted, and edited in a
 * pop-up. RiffloomRowEditor::resized() rebuilds the stack from the phrase manager, and each row
 * works on its own copy of the settings, which it writes back through commitSettings() or
 * commitName(). A drag empties the row's slot, childBoundsChanged() shifts the other rows into the
 * free one, and endRowDrag() stores the new order. A rebuild can delete rows, so changes made from
 * a row's own mouse handler hold it back until a later message, and rows with open pop-ups are
 * carried over.
 */
#include "editor/rows/RiffloomRowEditor.h"

#include "editor/Riffloom2AudioProcessorEditor.h"
#include "editor/rows/RiffloomRowPopup.h"
#include "processor/Riffloom2AudioProcessor.h"

#include <BinaryData.h>

// Hue wraps around the colour circle: a primary hue of 0.6 with index 5 gives 1.225, and removing
// the whole part leaves 0.225. Saturation, brightness and alpha stay those of the primary colour.
juce::Colour getRowLabelColour (juce::Colour primary, int colourIndex)
{
    auto hue = primary.getHue() + 0.125f * (float)colourIndex;
    hue -= std::floor (hue);
    return juce::Colour (hue, primary.getSaturation(), primary.getBrightness(), primary.getFloatAlpha());
}

namespace
{
constexpr int popupWidth = 200;
constexpr int popupHeight = 320;
constexpr int popupRise = 160;

bool haveSameSettings (const RowSettings& a, const RowSettings& b)
{
    // Compares the saved form, so only what toValueTree() writes counts as a difference.
    return a.toValueTree().isEquivalentTo (b.toValueTree());
}
} // namespace

//==============================================================================
RiffloomRow::RiffloomRow (Riffloom2AudioProcessor& p, const RowSettings& rowSettings,
                          RiffloomRowEditor& editor)
    : rowEditor (editor)
    , settings (rowSettings)
    , processor (p)
    , lockIcon (juce::Drawable::createFromImageData (BinaryData::lock_svg, BinaryData::lock_svgSize))
{
    setTooltip ("Row: Drag to reorder. Right click to edit row settings. Shift click to toggle mute.");
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    setRepaintsOnMouseActivity (true);
}

// Only a row whose pop-up could not outlive a rebuild is deleted under it: its row is gone.
RiffloomRow::~RiffloomRow() { dropPopup(); }

// Writes the whole local copy to the row at rowIndex. An index outside the stored rows writes
// nothing, and telling the row editor through onChange is left to the caller.
void RiffloomRow::commitSettings()
{
    auto& phrases = processor.getPhraseManager();

    // The phrase manager publishes the row as a new snapshot: the audio thread never reads a
    // record while it is being written.
    if (rowIndex >= 0 && rowIndex < phrases.getNumRows())
        phrases.setRow (rowIndex, settings);

    repaint();
}

// Stores a new name even if the rows were reordered since this one was built. The target is the
// row at rowIndex if its settings still match this copy, else the first stored row that matches.
// With no match only the local copy is renamed.
void RiffloomRow::commitName (const juce::String& name)
{
    auto& phrases = processor.getPhraseManager();
    const auto rows = phrases.getRows();
    const auto isThisRow = [this, &rows] (int i)
    { return haveSameSettings (rows.getReference (i), settings); };

    auto target = juce::isPositiveAndBelow (rowIndex, rows.size()) && isThisRow (rowIndex) ? rowIndex : -1;

    for (int i = 0; target < 0 && i < rows.size(); ++i)
        if (isThisRow (i))
            target = i;

    // Changed only after the search, which compares the stored rows with this copy.
    settings.name = name;

    if (target >= 0 && rows.getReference (target).name != name)
    {
        auto stored = rows[target];
        stored.name = name;
        phrases.setRow (target, stored);
    }

    repaint();
}

void RiffloomRow::openPopup()
{
    // The pop-up becomes a child of the whole editor, because a child of this small row would be
    // clipped to the row's bounds.
    auto* editor = findParentComponentOfClass<Riffloom2AudioProcessorEditor>();

    if (editor == nullptr)
        return;

    popup.reset();
    popup = std::make_unique<RiffloomRowPopup> (*this);
    // Must come before placePopup(), which does nothing while the pop-up has no parent.
    editor->addAndMakeVisible (*popup);
    placePopup();
    popupOpen = true;
    popup->grabKeyboardFocus();
    repaint();
}

// Also called by the row editor after each rebuild, since the pop-up is not the row's child and
// does not move with it.
void RiffloomRow::placePopup()
{
    auto* parent = popup != nullptr ? popup->getParentComponent() : nullptr;

    if (parent == nullptr)
        return;

    // The rise of 160 is half the pop-up's height, which centres it on the row's top edge before
    // it is clamped.
    const auto corner = parent->getLocalPoint (
        &rowEditor, juce::Point<int> (getX() + getWidth() + getX(), getY() - popupRise));

    // Inside what the window shows of the editor, which a frame may scroll: a row near either
    // end of the view still gets its pop-up whole, its top first where the view is too small.
    const auto shown = mirel::ShownArea::of (*parent);
    // With a view from 0 to 600, a corner at y = 340 is pulled up to 280 so that the pop-up ends
    // at 600. The start edge is applied last and therefore wins.
    const auto x = juce::jmax (shown.getX(), juce::jmin (corner.x, shown.getRight() - popupWidth));
    const auto y = juce::jmax (shown.getY(), juce::jmin (corner.y, shown.getBottom() - popupHeight));
    popup->setBounds (x, y, popupWidth, popupHeight);
}

void RiffloomRow::closePopup()
{
    if (popup != nullptr)
    {
        // The name has to be taken while the pop-up and its text field still exist.
        popup->commitName();

        if (auto* parent = popup->getParentComponent())
            parent->removeChildComponent (popup.get());

        popup.reset();
    }

    popupOpen = false;
    repaint();
}

// Closes the pop-up and discards a name still being typed: the commit inside closePopup() then
// finds the name that settings already holds.
void RiffloomRow::dropPopup()
{
    // Taking the focus away from the name field stores its text: it gets the stored name back
    // first.
    if (popup != nullptr)
        popup->nameEditor.setText (settings.name, false);

    closePopup();
}

// Closing deletes the pop-up, so a call from one of its own handlers must not do it directly. The
// message runs after that handler has returned, and the safe pointer covers a row deleted in
// between.
void RiffloomRow::requestClosePopup()
{
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<RiffloomRow> (this)]
        {
            if (safe != nullptr)
                safe->closePopup();
        });
}

juce::String RiffloomRow::getDisplayText() const { return settings.getDisplayName (rowIndex > 0); }

juce::Colour RiffloomRow::getRowColour() const
{
    // Read from the default look-and-feel and not with this row's findColour(): paint() stores the
    // turned colour on the row under the same id, so the hue would turn further with each repaint.
    const auto primary =
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (ThemeColourIds::primaryColourId);
    return getRowLabelColour (primary, settings.getSafeColour());
}

//==============================================================================
void RiffloomRow::mouseEnter (const juce::MouseEvent& e)
{
    setMouseCursor (e.mods.isShiftDown() ? juce::MouseCursor::NormalCursor
                                         : juce::MouseCursor::DraggingHandCursor);
}

void RiffloomRow::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

void RiffloomRow::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    setMouseCursor (mods.isShiftDown() ? juce::MouseCursor::NormalCursor
                                       : juce::MouseCursor::DraggingHandCursor);
}

void RiffloomRow::mouseDown (const juce::MouseEvent& e)
{
    // Tested before the buttons, so a shift click with any button toggles mute and starts neither
    // a drag nor a pop-up.
    if (e.mods.isShiftDown())
    {
        settings.muted = !settings.muted;
        commitSettings();
        onChange();
    }
    else if (e.mods.isLeftButtonDown())
    {
        // Empties the row's slot before the row can move, as childBoundsChanged() needs a free
        // slot to shift the others into.
        rowEditor.beginRowDrag (*this);
        dragger.startDraggingComponent (this, e);
        toFront (true);
    }
    else if (e.mods.isRightButtonDown())
    {
        openPopup();
    }
}

void RiffloomRow::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown() && !e.mods.isShiftDown())
        dragger.dragComponent (this, e, &constrainer);
}

void RiffloomRow::mouseUp (const juce::MouseEvent& e)
{
    // The rows are rebuilt from a later message; this row is deleted then, not here.
    if (e.mods.isLeftButtonDown() && !e.mods.isShiftDown())
        rowEditor.endRowDrag();
}

//==============================================================================
void RiffloomRow::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto rowColour = getRowColour();
    setColour (ThemeColourIds::primaryColourId, rowColour);

    const auto hover = isMouseOverOrDragging();
    const auto muted = settings.muted;

    // Under another look-and-feel the box and its font are skipped, while the marker and text are
    // still drawn.
    if (auto* laf = dynamic_cast<mirel::MirelLibLookAndFeel*> (&getLookAndFeel()))
    {
        mirel::drawElementBox (*laf, g, *this, juce::Rectangle<float> (0.0f, 0.0f, (float)w, (float)h),
                               !muted || popupOpen, popupOpen, hover);
        g.setFont (laf->getFont (10.0f));
    }

    const auto marker = muted ? findColour (ThemeColourIds::disabledTextColourId) : rowColour;

    if (settings.generationLock && lockIcon != nullptr)
    {
        // Recolouring is permanent, so it is done on a copy: the next paint needs the black
        // original to find the colour to replace.
        auto icon = lockIcon->createCopy();
        icon->replaceColour (juce::Colours::black, marker);
        icon->drawWithin (g, juce::Rectangle<float> (5.0f, (float)h / 2.0f - 5.0f, 10.0f, 10.0f),
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                          1.0f);
    }
    else
    {
        g.setColour (marker);
        g.fillEllipse (7.5f, (float)h / 2.0f - 2.5f, 5.0f, 5.0f);
    }

    auto textColourId = ThemeColourIds::textColourId;

    // An open pop-up outranks muting, and muting outranks hover: a muted row under the mouse gets
    // the normal text colour, not the highlighted one.
    if (popupOpen)
        textColourId = ThemeColourIds::highlightedTextColourId;
    else if (muted)
        textColourId = hover ? ThemeColourIds::textColourId : ThemeColourIds::disabledTextColourId;
    else if (hover)
        textColourId = ThemeColourIds::highlightedTextColourId;

    g.setColour (findColour (textColourId));
    g.drawText (getDisplayText(), juce::Rectangle<int> (25, 0, juce::jmax (w - 30, 0), h),
                juce::Justification::centredLeft, true);
}

void RiffloomRow::resized()
{
    // A dragged row always stays wholly inside the row editor.
    constrainer.setMinimumOnscreenAmounts (getHeight(), getWidth(), getHeight(), getWidth());
}

//==============================================================================
RiffloomRowEditor::RiffloomRowEditor (Riffloom2AudioProcessor& p)
    : processor (p)
{
}

RiffloomRowEditor::~RiffloomRowEditor()
{
    removeAllChildren();
    rows.clear();
}

// Row 0 lies at the bottom. Both edges are rounded from the same fractions, so neighbours meet
// without gaps: at a height of 100 with three rows, row 0 spans 67 to 100, row 1 spans 33 to 67
// and row 2 spans 0 to 33.
juce::Rectangle<int> RiffloomRowEditor::getRowGeometry (int i) const
{
    const auto height = (double)getHeight();
    const auto count = rowRange.getEnd() - rowRange.getStart();

    if (count <= 0)
        return {};

    const auto r = height / (double)count;
    const auto top = height - juce::jmax ((double)(i + 1) * r, 0.0);
    const auto y = juce::roundToInt (top);
    const auto bottom = juce::roundToInt (top + juce::jmax (r, 1.0));
    return {0, y, getWidth(), bottom - y};
}

void RiffloomRowEditor::resized()
{
    // While rebuildWaits is set, a row's own handler is still running and that row must not be
    // deleted.
    if (getWidth() == 0 || rebuildWaits)
        return;

    // Cleared first, so that childBoundsChanged() does not take the bounds set below for a drag,
    // and no pointer to a deleted row remains.
    draggedRow = nullptr;
    removeAllChildren();
    rowSlots.clear();
    // The old rows live until this method returns. Those with open pop-ups are picked out below,
    // and the rest are deleted with this array.
    auto previous = std::move (rows);

    const auto end = rowRange.getEnd();
    const auto rowList = end > 0 ? processor.getPhraseManager().getRows() : juce::Array<RowSettings>();
    std::vector<std::unique_ptr<RiffloomRow>> kept ((size_t)juce::jlimit (0, rowList.size(), end));
    keepRowsWithPopups (previous, rowList, kept);

    for (int i = 0; i < (int)kept.size(); ++i)
    {
        auto& keptRow = kept[(size_t)i];
        auto* row = rows.add (
            keptRow != nullptr ? std::move (keptRow)
                               : std::make_unique<RiffloomRow> (processor, rowList.getReference (i), *this));
        // A kept row may still be sliding from a drag, and the animation would override the bounds
        // set below.
        juce::Desktop::getInstance().getAnimator().cancelAnimation (row, false);
        addAndMakeVisible (row);
        row->setBounds (getRowGeometry (i));
        row->setRowIndex (i);
        row->onChange = [this] { onRowChanged(); };
        row->placePopup();
        rowSlots.add (row);
    }
}

// Moves each row with an open pop-up to a place whose stored settings equal its own, trying its
// old index first and then any free place. If such a row moved from 2 to 0, the first pass finds
// no match at 2 and the second finds it at 0. A row that matches nowhere stays in the old array
// and is deleted with its pop-up.
void RiffloomRowEditor::keepRowsWithPopups (juce::OwnedArray<RiffloomRow>& from,
                                            const juce::Array<RowSettings>& list,
                                            std::vector<std::unique_ptr<RiffloomRow>>& places)
{
    const auto fits = [&list, &places] (const RiffloomRow& row, int i)
    { return places[(size_t)i] == nullptr && haveSameSettings (list.getReference (i), row.settings); };

    // Own places first, so a row alike elsewhere never takes a pop-up from the row it belongs to.
    for (const auto ownPlaceOnly : {true, false})
        for (int k = from.size(); --k >= 0;)
        {
            // Counting down keeps the remaining indices valid when a row is taken out of the
            // array.
            const auto& row = *from.getUnchecked (k);

            if (!row.isPopupOpen())
                continue;

            for (int i = 0; i < (int)places.size(); ++i)
                if ((!ownPlaceOnly || i == row.getRowIndex()) && fits (row, i))
                {
                    places[(size_t)i].reset (from.removeAndReturn (k));
                    break;
                }
        }
}

void RiffloomRowEditor::paint (juce::Graphics&) {}

void RiffloomRowEditor::childBoundsChanged (juce::Component* child)
{
    // Rows that are being animated or laid out report their bounds here too; only the dragged one
    // may shift others.
    if (child == nullptr || child != draggedRow)
        return;

    const auto cx = child->getX() + child->getWidth() / 2;
    const auto cy = child->getY() + child->getHeight() / 2;

    for (int i = 0; i < rowSlots.size(); ++i)
    {
        // The dragged row's centre decides. With row 0 dragged up over place 1, row 1 slides to
        // slot 0 and dropIndex becomes 1; going on to place 2 sends row 2 to slot 1. The free slot
        // itself is skipped, so nothing moves until the centre reaches an occupied place.
        const auto place = getRowGeometry (i);

        if (cx < 0 || cx >= getWidth() || cy < place.getY() || cy >= place.getBottom()
            || rowSlots[i] == nullptr)
            continue;

        // The one empty slot, left by beginRowDrag() or by the previous shift.
        const auto k = rowSlots.indexOf (nullptr);

        if (k < 0)
            continue;

        auto* moving = rowSlots[i];
        rowSlots.set (k, moving);
        rowSlots.set (i, nullptr);
        dropIndex = i;
        juce::Desktop::getInstance().getAnimator().animateComponent (moving, getRowGeometry (k), 1.0f, 200,
                                                                     false, 1.0, 1.0);
    }

    repaint();
}

// Forgets the last drag first. A row found in no slot starts no new one, and its movement then
// shifts nothing.
void RiffloomRowEditor::beginRowDrag (RiffloomRow& row)
{
    dragSourceIndex = -1;
    dropIndex = -1;
    draggedRow = nullptr;

    const auto slot = rowSlots.indexOf (&row);

    if (slot >= 0)
    {
        rowSlots.set (slot, nullptr);
        dragSourceIndex = slot;
        draggedRow = &row;
    }
}

void RiffloomRowEditor::endRowDrag()
{
    draggedRow = nullptr;

    // dropIndex is still -1 if no other place was reached, and equals the source if the row was
    // brought back; neither changes the phrase. The refresh below still runs and puts the row back
    // in its place.
    if (dropIndex >= 0 && dragSourceIndex >= 0 && dropIndex != dragSourceIndex)
        changePhrasesFromRow ([this] { processor.getPhraseManager().moveRow (dragSourceIndex, dropIndex); });

    // Called from the released row's own mouse handler: the rebuild that deletes it waits.
    refreshAsync();
}

// Holds back any rebuild that the change sets off directly, since it could delete the row whose
// handler is running. The flag returns to its old value on leaving, so the caller has to ask for
// the rebuild itself, as endRowDrag() does with refreshAsync().
void RiffloomRowEditor::changePhrasesFromRow (const std::function<void()>& change)
{
    const juce::ScopedValueSetter<bool> waiting (rebuildWaits, true);
    changePhrases (change);
}

void RiffloomRowEditor::refresh() { resized(); }

void RiffloomRowEditor::refreshAsync()
{
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<RiffloomRowEditor> (this)]
        {
            if (safe != nullptr)
                safe->refresh();
        });
}
