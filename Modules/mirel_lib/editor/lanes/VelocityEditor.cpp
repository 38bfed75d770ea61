namespace mirel
{
namespace
{
    struct ModeInfo
    {
        juce::Range<int> range;
        bool rangeModeAllowed;
        int resetValue;
    };

    std::optional<ModeInfo> infoFor (int mode)
    {
        switch (mode)
        {
            case VelocityEditor::Velocity:
                return ModeInfo{{1, 127}, true, 100};
            case VelocityEditor::Chance:
                return ModeInfo{{1, 100}, false, 100};
            case VelocityEditor::Transpose:
                return ModeInfo{{-24, 24}, true, 0};
            case VelocityEditor::Octave:
                return ModeInfo{{-4, 4}, true, 0};
            default:
                return std::nullopt;
        }
    }

    /** Whether there is one slider for each of the editor's notes, in their order. */
    bool slidersMatchNotes (const juce::OwnedArray<NoteSlider>& sliders, NoteEditor* editor)
    {
        if (editor == nullptr)
            return sliders.isEmpty();

        const auto& notes = lanes::noteComponents (*editor);

        if (notes.size() != sliders.size())
            return false;

        for (int i = 0; i < notes.size(); ++i)
            if (&sliders.getUnchecked (i)->getNote() != notes.getUnchecked (i))
                return false;

        return true;
    }

    /** Whether a note's slider lies among the selected ones, which lie in front of the rest. */
    bool isSelected (const NoteSlider& slider) { return lanes::isNoteSelected (slider.getNote()); }
} // namespace

VelocityEditor::VelocityEditor()
{
    // Not buffered as a whole, like the note editor: a first paint would draw every note's slider.
    // The sliders' repaints reach the window together, as the notes' do.
    setOpaque (true);
    setCachedComponentImage (new GatheredRepaints (*this));
    setWantsKeyboardFocus (true);

    overhangBox.setInterceptsMouseClicks (false, false);
    playhead.setInterceptsMouseClicks (false, false);
    playhead.setOpaque (true);
    playhead.setBufferedToImage (true);

    addAndMakeVisible (background);
    addAndMakeVisible (overhangBox, 1000);
    addAndMakeVisible (playhead, 500);
    addAndMakeVisible (pencilOverlay);
    addAndMakeVisible (lineOverlay);

    // Start with the Cursor tool: both overlays up at once would hide the sliders from the mouse.
    setCursorMode (1);
}

VelocityEditor::~VelocityEditor()
{
    quiet::releaseChildren (*this);

    if (noteEditor != nullptr)
        noteEditor->removeListener (this);

    sliders.clear();
    retiredSliders.clear();
}

//==============================================================================
void VelocityEditor::setNoteEditor (NoteEditor* editor)
{
    if (noteEditor != editor)
    {
        if (noteEditor != nullptr)
            noteEditor->removeListener (this);

        retireSliders();
        noteEditor = editor;

        if (noteEditor != nullptr)
            noteEditor->addListener (this);
    }

    setSliderRangeMode (Velocity, false);
}

void VelocityEditor::setSliderRangeMode (Mode newMode, bool newRangeMode)
{
    // Asking again for the lane already shown (every layout of the piano roll does) keeps the
    // sliders: they follow every change of the notes already, and rebuilding them makes one
    // slider per note.
    const auto unchanged =
        newMode == mode && newRangeMode == rangeMode && slidersMatchNotes (sliders, noteEditor);
    mode = newMode;

    if (auto info = infoFor (newMode))
    {
        rowRange = info->range;
        rangeModeAllowed = info->rangeModeAllowed;
    }
    else
    {
        rangeModeAllowed = false;
    }

    rangeMode = newRangeMode;

    if (!unchanged)
        rebuildSliders();
}

void VelocityEditor::applyToNote (SequenceNote& note, int minimum, int maximum) const
{
    switch (mode)
    {
        case Velocity:
            note.velocityMin = minimum;
            note.velocityMax = maximum;
            break;
        case Chance:
            note.chance = minimum;
            break;
        case Transpose:
            note.transposeMin = minimum;
            note.transposeMax = maximum;
            break;
        case Octave:
            note.octaveMin = minimum;
            note.octaveMax = maximum;
            break;
        default:
            break;
    }
}

void VelocityEditor::setRangeMode (bool newRangeMode, bool applyToNotes)
{
    if (newRangeMode == rangeMode)
        return;

    rangeMode = newRangeMode;

    if (!newRangeMode && applyToNotes)
    {
        for (auto* slider : sliders)
        {
            auto& note = lanes::noteData (slider->getNote());

            if (mode == Velocity)
                note.velocityMax = note.velocityMin;
            else if (mode == Transpose)
                note.transposeMax = note.transposeMin;
            else if (mode == Octave)
                note.octaveMax = note.octaveMin;
        }
    }

    if (!newRangeMode && applyToNotes && noteEditor != nullptr)
        noteEditor->commitChanges (1);

    if (isShowing())
        rebuildSliders();
}

void VelocityEditor::resetAll()
{
    if (noteEditor == nullptr)
        return;

    if (auto info = infoFor (mode))
        for (auto* slider : sliders)
            applyToNote (lanes::noteData (slider->getNote()), info->resetValue, info->resetValue);

    noteEditor->commitChanges (1);
    refreshSliders();
    rebuildSliders();
}

bool VelocityEditor::isEnabledWithParents() const { return isEnabled(); }

void VelocityEditor::retireSliders()
{
    for (auto* slider : sliders)
        slider->detach();

    retireDetachedSliders();
}

void VelocityEditor::retireDetachedSliders()
{
    juce::Array<NoteSlider*> detached;

    for (auto* slider : sliders)
        if (!slider->isAttached())
            detached.add (slider);

    if (detached.isEmpty())
        return;

    for (int i = getNumChildComponents(); --i >= 0;)
        if (auto* slider = dynamic_cast<NoteSlider*> (getChildComponent (i)))
            if (!slider->isAttached())
                quiet::removeChild (*this, i);

    const juce::Array<NoteSlider*> all (sliders.begin(), sliders.size());
    sliders.clearQuick (false);

    for (auto* slider : all)
        (slider->isAttached() ? sliders : retiredSliders).add (slider);

    deleteRetiredLater();
}

void VelocityEditor::retire (const juce::Array<NoteSlider*>& gone)
{
    for (auto* slider : gone)
    {
        slider->detach();
        quiet::removeChild (*this, *slider);
        retiredSliders.add (slider);
    }

    if (!gone.isEmpty())
        deleteRetiredLater();
}

void VelocityEditor::deleteRetiredLater()
{
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<VelocityEditor> (this)]
        {
            if (safe != nullptr)
                safe->retiredSliders.clear();
        });
}

const juce::String& VelocityEditor::getColourText (juce::Colour colour)
{
    const auto argb = colour.getARGB();
    auto found = colourTexts.find (argb);

    if (found == colourTexts.end())
        found = colourTexts.emplace (argb, juce::String::toHexString (argb)).first;

    return found->second;
}

juce::Rectangle<int> VelocityEditor::boundsOf (NoteSlider& slider, int shownLength) const
{
    // Centred on its note's start, the lane's height.
    auto& note = slider.getNote();
    const auto x = lanes::noteGrid (note).tickToX (lanes::noteData (note).timestamp, shownLength);
    return {x - 10, 0, 20, getHeight()};
}

void VelocityEditor::rebuildSliders()
{
    if (!isEnabledWithParents() || noteEditor == nullptr)
        return;

    setTimeSignature (noteEditor->getTimeSignature());
    retireSliders();
    barImages.clear();
    colourTexts.clear();

    // Each placed and shown before it has a parent, where neither asks the window system anything
    // nor repaints: the lane repaints once for all of them below.
    const auto shown = noteEditor->getLengthInTicks();

    for (auto* note : lanes::noteComponents (*noteEditor))
    {
        auto* slider = sliders.add (new NoteSlider (*note, *this, mode));
        slider->setBounds (boundsOf (*slider, shown));
        slider->setVisible (true);
    }

    // Added in the order that resized keeps (unselected ones at the back, the first note's on top
    // of them, then the playhead, the selected ones and the overlays), so it moves none of them.
    for (int i = sliders.size(); --i >= 0;)
        if (!lanes::isNoteSelected (sliders.getUnchecked (i)->getNote()))
            addAndMakeVisible (sliders.getUnchecked (i));

    playhead.toFront (false);

    for (auto* slider : sliders)
    {
        slider->stackedAsSelected = isSelected (*slider);

        if (slider->stackedAsSelected)
            addAndMakeVisible (slider);
    }

    bringTopsToFront();
    background.repaint();
    resized();
}

void VelocityEditor::updateSliders()
{
    if (!isEnabledWithParents() || noteEditor == nullptr)
        return;

    // Sliders and notes both lie in note order and an edit changes few notes: the sliders before
    // and after the changed stretch are matched by their place, only the stretch by note.
    const auto& notes = lanes::noteComponents (*noteEditor);
    const auto common = juce::jmin (notes.size(), sliders.size());
    const auto showsNote = [&] (int sliderIndex, int noteIndex)
    { return &sliders.getUnchecked (sliderIndex)->getNote() == notes.getUnchecked (noteIndex); };

    auto before = 0, after = 0;

    while (before < common && showsNote (before, before))
        ++before;

    while (after < common - before && showsNote (sliders.size() - 1 - after, notes.size() - 1 - after))
        ++after;

    std::unordered_map<const NoteEditor::Note*, NoteSlider*> byNote;

    for (int i = before; i < sliders.size() - after; ++i)
        byNote.emplace (&sliders.getUnchecked (i)->getNote(), sliders.getUnchecked (i));

    // Per note of the stretch its slider, or null for a new note; what is left in byNote lost its note.
    juce::Array<NoteSlider*> stretch;
    auto newNotes = 0;

    for (int i = before; i < notes.size() - after; ++i)
    {
        const auto found = byNote.find (notes.getUnchecked (i));
        stretch.add (found != byNote.end() ? found->second : nullptr);

        if (found != byNote.end())
            byNote.erase (found);
        else
            ++newNotes;
    }

    // Past this many, placing each new slider among the others costs more than making them all anew.
    if (newNotes + (int)byNote.size() > 256)
    {
        rebuildSliders();
        return;
    }

    if (noteEditor->getTimeSignature() != getTimeSignature())
    {
        setTimeSignature (noteEditor->getTimeSignature());
        background.repaint();
    }

    // The sliders after the stretch move up or down to follow the notes.
    juce::Array<NoteSlider*> ordered;
    ordered.ensureStorageAllocated (notes.size());
    ordered.addArray (sliders.begin(), before);
    ordered.addArray (stretch);
    ordered.addArray (sliders.begin() + (sliders.size() - after), after);
    sliders.clearQuick (false);

    juce::Array<NoteSlider*> gone;

    for (auto& [note, slider] : byNote)
        gone.add (slider);

    retire (gone);
    juce::Array<NoteSlider*> misplaced;
    const auto shown = noteEditor->getLengthInTicks();

    for (int i = 0; i < ordered.size(); ++i)
    {
        auto* slider = ordered.getUnchecked (i);

        if (slider == nullptr)
        {
            slider = sliders.add (new NoteSlider (*notes.getUnchecked (i), *this, mode));
            slider->setBounds (boundsOf (*slider, shown));
            slider->setVisible (true);
            misplaced.add (slider);
            continue;
        }

        sliders.add (slider);

        // A kept note may have been edited in place (moved, cut by another, given a value).
        slider->readNote();
        slider->updateColour();
        quiet::setBounds (*slider, boundsOf (*slider, shown));

        if (slider->stackedAsSelected != isSelected (*slider))
            misplaced.add (slider);
    }

    stackSliders (misplaced);
    layOutChildren();
}

void VelocityEditor::stackSliders (const juce::Array<NoteSlider*>& misplaced)
{
    // Each placing searches the children; past a few it is cheaper to stack them all again.
    if (misplaced.size() <= 64)
    {
        for (auto* slider : misplaced)
            if (slider->getParentComponent() == this)
                quiet::removeChild (*this, *slider);

        for (auto* slider : misplaced)
            placeSlider (*slider);
    }

    if (!isInStackingOrder())
        restackChildren();
}

void VelocityEditor::placeSlider (NoteSlider& slider)
{
    // Unselected sliders lie in reverse note order, selected ones in note order: the slider goes
    // right in front of the nearest one of its kind lying behind it, or else right behind the
    // nearest one in front of it. Sliders still waiting for their place do not count.
    const auto selected = isSelected (slider);
    const auto index = sliders.indexOf (&slider);
    const auto towardsBack = selected ? -1 : 1;
    const auto nearest = [&] (int step) -> juce::Component*
    {
        for (auto i = index + step; juce::isPositiveAndBelow (i, sliders.size()); i += step)
        {
            auto* other = sliders.getUnchecked (i);

            if (isSelected (*other) == selected && other->getParentComponent() == this)
                return other;
        }

        return nullptr;
    };

    int zOrder = 1;

    if (auto* behind = nearest (towardsBack))
        zOrder = getIndexOfChildComponent (behind) + 1;
    else if (auto* inFront = nearest (-towardsBack))
        zOrder = getIndexOfChildComponent (inFront);
    else if (selected)
        zOrder = getIndexOfChildComponent (&overhangBox);

    slider.setVisible (true);
    addChildComponent (slider, zOrder);
    slider.stackedAsSelected = selected;
}

bool VelocityEditor::isInStackingOrder() const
{
    // As rebuildSliders adds them; the playhead comes to the front at every move, so it may lie
    // anywhere above the background.
    auto child = 0;
    const auto next = [&]
    {
        if (getChildComponent (child) == &playhead && child > 0)
            ++child;

        return getChildComponent (child++);
    };

    if (next() != &background)
        return false;

    for (int i = sliders.size(); --i >= 0;)
        if (!isSelected (*sliders.getUnchecked (i)) && next() != sliders.getUnchecked (i))
            return false;

    for (auto* slider : sliders)
        if (isSelected (*slider) && next() != slider)
            return false;

    for (auto* top :
         std::initializer_list<const juce::Component*>{&overhangBox, &pencilOverlay, &lineOverlay})
        if (next() != top)
            return false;

    return next() == nullptr;
}

void VelocityEditor::restackChildren()
{
    // Taken off from the back and added at the end, so that no step moves the other children.
    // Sliders are always shown; the others keep whether they were.
    std::set<juce::Component*> shown{sliders.begin(), sliders.end()};

    for (int i = getNumChildComponents(); --i >= 0;)
    {
        if (auto* child = getChildComponent (i); child != &background)
        {
            if (child->isVisible())
                shown.insert (child);

            quiet::removeChild (*this, i);
        }
    }

    const auto add = [this, &shown] (juce::Component& child)
    {
        child.setVisible (shown.count (&child) > 0);
        addChildComponent (child);
    };

    for (int i = sliders.size(); --i >= 0;)
        if (!isSelected (*sliders.getUnchecked (i)))
            add (*sliders.getUnchecked (i));

    add (playhead);

    for (auto* slider : sliders)
    {
        if (slider->stackedAsSelected != isSelected (*slider))
        {
            slider->stackedAsSelected = !slider->stackedAsSelected;
            slider->updateColour();
        }

        if (slider->stackedAsSelected)
            add (*slider);
    }

    add (overhangBox);
    add (pencilOverlay);
    add (lineOverlay);
}

void VelocityEditor::setCursorMode (int tool)
{
    pencilOverlay.setVisible (tool == 2);
    lineOverlay.setVisible (tool == 3);
}

void VelocityEditor::setPlayheadPosition (int tick)
{
    if (!isEnabledWithParents() || noteEditor == nullptr)
        return;

    // In front of the sliders, behind the overhang box and the overlays: in front of those it
    // would make the next layout move them, which repaints the whole lane.
    playhead.setBounds (noteEditor->tickToX (tick), 0, 1, getHeight());
    playhead.toBehind (&overhangBox);
}

int VelocityEditor::getLengthInTicks() const
{
    return noteEditor != nullptr ? noteEditor->getLengthInTicks() : MusicGridBase::getLengthInTicks();
}

int VelocityEditor::pencilValueAt (int y, int height) const
{
    const auto start = rowRange.getStart();
    const auto end = rowRange.getEnd();

    if (height <= 0)
        return start;

    return start - ((end - start) * (y - height)) / height;
}

bool VelocityEditor::isExcludedBySelection (const NoteSlider& slider) const
{
    if (noteEditor == nullptr || noteEditor->getSelectedNotes().isEmpty())
        return false;

    return !lanes::isNoteSelected (slider.getNote());
}

void VelocityEditor::refreshSliders()
{
    for (auto* slider : sliders)
    {
        slider->getNote().repaint();
        slider->updateColour();
        slider->repaint();
    }
}

//==============================================================================
juce::PopupMenu VelocityEditor::createMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (resetAllId, "Reset all");

    if (rangeModeAllowed)
        menu.addItem (rangeModeId, "Range mode", true, rangeMode);

    return menu;
}

void VelocityEditor::handleMenuResult (int result)
{
    if (result == resetAllId)
    {
        resetAll();
    }
    else if (result == rangeModeId)
    {
        setRangeMode (!rangeMode, true);
        onRangeModeChanged (rangeMode, mode);
    }
}

//==============================================================================
void VelocityEditor::resized()
{
    if (getWidth() == 0)
        return;

    if (noteEditor != nullptr)
    {
        const auto shown = noteEditor->getLengthInTicks();

        for (auto* slider : sliders)
            quiet::setBounds (*slider, boundsOf (*slider, shown));
    }

    layOutChildren();

    if (!isInStackingOrder())
        restackChildren();
}

void VelocityEditor::layOutChildren()
{
    if (getWidth() == 0)
        return;

    background.setBounds (getLocalBounds());
    background.toBack();

    if (noteEditor != nullptr)
    {
        const auto x = noteEditor->tickToX (lanes::phraseLength (*noteEditor));
        const auto end = noteEditor->tickToX (noteEditor->getLengthInTicks());
        overhangBox.setBounds (x, 1, end - x, juce::jmax (0, getHeight() - 2));
    }

    pencilOverlay.setBounds (getLocalBounds());
    lineOverlay.setBounds (getLocalBounds());
    bringTopsToFront();
}

void VelocityEditor::bringTopsToFront()
{
    // Each move repaints the whole lane, overlays included: after the first layout they are
    // usually in front already, and a lane of a long phrase would paint every slider twice.
    const auto count = getNumChildComponents();
    const auto inFront = count >= 3 && getChildComponent (count - 3) == &overhangBox
                         && getChildComponent (count - 2) == &pencilOverlay
                         && getChildComponent (count - 1) == &lineOverlay;

    if (inFront)
        return;

    for (auto* top : std::initializer_list<juce::Component*>{&overhangBox, &pencilOverlay, &lineOverlay})
        top->toFront (false);
}

void VelocityEditor::paint (juce::Graphics&) {}

void VelocityEditor::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        menus.show (createMenu(), juce::PopupMenu::Options().withMinimumWidth (140),
                    [safe = juce::Component::SafePointer<VelocityEditor> (this)] (int result)
                    {
                        if (safe != nullptr)
                            safe->handleMenuResult (result);
                    });
        return;
    }

    if (noteEditor != nullptr)
        noteEditor->setSelection (nullptr, false);
}

void VelocityEditor::focusLost (FocusChangeType)
{
    if (dynamic_cast<NoteEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr)
        return;

    if (isEnabledWithParents() && noteEditor != nullptr)
        noteEditor->setSelection (nullptr, false);
}

void VelocityEditor::lookAndFeelChanged()
{
    if (!isEnabledWithParents())
        return;

    // Every resize of the window sends this too: sliders that still match the notes only re-read
    // their colours, which are the notes' own, instead of making a new slider per note.
    if (!slidersMatchNotes (sliders, noteEditor))
    {
        rebuildSliders();
        return;
    }

    for (auto* slider : sliders)
        slider->updateColour (NoteSlider::Colouring::afresh);

    background.repaint();
}

void VelocityEditor::enablementChanged()
{
    if (isEnabledWithParents())
        rebuildSliders();
}

//==============================================================================
void VelocityEditor::sliderDragStarted (NoteSlider* slider)
{
    if (slider == nullptr || noteEditor == nullptr)
        return;

    if (!lanes::isNoteSelected (slider->getNote()))
        noteEditor->setSelection (&slider->getNote(), false);

    const auto twoValue = slider->isTwoValue();

    if (twoValue)
    {
        dragStartMinimum = (int)slider->getMinValue();
        dragStartMaximum = juce::jmax (dragStartMinimum, (int)slider->getMaxValue());
    }
    else
    {
        dragStartValue = slider->getValue();
    }

    for (auto* other : slidersOfSelectedNotes())
        other->storeDragStart (twoValue);
}

juce::Array<NoteSlider*> VelocityEditor::slidersOfSelectedNotes() const
{
    juce::Array<NoteSlider*> found;

    if (noteEditor == nullptr)
        return found;

    // A drag runs through here at every move. A few selected notes' sliders lie at their notes'
    // places, found without visiting every other slider; many are found in one pass over all.
    const auto& selected = noteEditor->getSelectedNotes();
    const auto& notes = lanes::noteComponents (*noteEditor);

    if (selected.size() <= 64)
    {
        for (auto* note : selected)
        {
            auto* slider = sliders[notes.indexOf (note)];

            if (slider == nullptr || &slider->getNote() != note)
                break;

            found.add (slider);
        }

        if (found.size() == selected.size())
            return found;

        found.clearQuick();
    }

    for (auto* slider : sliders)
        if (lanes::isNoteSelected (slider->getNote()))
            found.add (slider);

    return found;
}

void VelocityEditor::sliderValueChanged (NoteSlider* slider)
{
    if (slider == nullptr || !sliders.contains (slider))
        return;

    // What it moves and writes: its own value and the selected notes' ones (only those changed).
    auto group = slidersOfSelectedNotes();
    group.addIfNotAlreadyThere (slider);

    if (slider->isTwoValue())
    {
        const auto dMin = juce::roundToInt (slider->getMinValue() - dragStartMinimum);
        const auto dMax = juce::roundToInt (slider->getMaxValue() - dragStartMaximum);

        for (auto* other : group)
        {
            if (other == slider || !other->isTwoValue())
                continue;

            // Each keeps inside the range on its own, so a pair at an end stays there.
            const auto minimum = juce::jlimit (other->getMinimum(), other->getMaximum(),
                                               (double)(other->dragStartMinimum + dMin));
            const auto maximum =
                juce::jlimit (minimum, other->getMaximum(), (double)(other->dragStartMaximum + dMax));
            other->setMinAndMaxValues (minimum, maximum, juce::dontSendNotification);
        }

        if (mode != Chance)
            for (auto* other : group)
                other->commitToNote();
    }
    else
    {
        const auto d = juce::roundToInt (slider->getValue() - dragStartValue);

        for (auto* other : group)
            if (other != slider)
                other->setValue (other->dragStartValue + d, juce::dontSendNotification);

        for (auto* other : group)
            other->commitToNote();
    }

    for (auto* other : group)
    {
        if (lanes::isNoteSelected (other->getNote()))
        {
            other->getNote().repaint();
            other->updateColour();
            other->repaint();
        }
    }
}

void VelocityEditor::sliderDragEnded (NoteSlider*)
{
    if (noteEditor != nullptr)
        noteEditor->commitChanges (1);
}

//==============================================================================
void VelocityEditor::noteEditorChanged (NoteEditor*, int changeKind)
{
    if (changeKind != 1)
        updateSliders();
}

void VelocityEditor::selectionChanged (NoteEditor*)
{
    if (!isEnabledWithParents() || !isShowing())
        return;

    // Only the sliders of notes selected or unselected since they were last stacked change: their
    // colour, and their place among the selected ones.
    juce::Array<NoteSlider*> misplaced;

    for (auto* slider : sliders)
    {
        if (slider->stackedAsSelected != isSelected (*slider))
        {
            slider->updateColour();
            misplaced.add (slider);
        }
    }

    stackSliders (misplaced);
}

void VelocityEditor::noteHoverChanged (NoteEditor*)
{
    if (!isEnabledWithParents() || !isShowing())
        return;

    for (auto* slider : sliders)
        slider->updateColour();
}

void VelocityEditor::notesDragged (NoteEditor*)
{
    if (!isEnabledWithParents() || !isShowing() || noteEditor == nullptr)
        return;

    // A drag moves only the selected notes.
    const auto shown = noteEditor->getLengthInTicks();

    for (auto* slider : slidersOfSelectedNotes())
        quiet::setBounds (*slider, boundsOf (*slider, shown));
}

void VelocityEditor::gridSizeChanged (NoteEditor*) { background.repaint(); }

void VelocityEditor::sequenceLoaded (NoteEditor*) { updateSliders(); }
} // namespace mirel
