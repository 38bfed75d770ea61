namespace mirel
{
namespace
{
    bool isShiftHeld() { return juce::ModifierKeys::currentModifiers.isShiftDown(); }

    int noteEnd (const SequenceNote& note) { return note.timestamp + note.length; }

    /** Whether two notes are the same in every field (a field added to notes belongs here too:
        a reload keeps the component of a note that compares the same). */
    bool isSameNote (const SequenceNote& a, const SequenceNote& b)
    {
        const auto fields = [] (const SequenceNote& n)
        {
            return std::tie (n.timestamp, n.number, n.length, n.channel, n.velocityMin, n.velocityMax,
                             n.chance, n.transposeMin, n.transposeMax, n.octaveMin, n.octaveMax,
                             n.repeat.style, n.repeat.count);
        };

        return fields (a) == fields (b) && a.repeat.rate == b.repeat.rate;
    }

    /** Rounds down to a multiple of step (towards minus infinity). */
    int floorToMultiple (int value, int step)
    {
        if (step <= 0)
            return value;

        const auto remainder = value % step;
        return remainder < 0 ? value - remainder - step : value - remainder;
    }
} // namespace

NoteEditor::NoteEditor()
    : noteBodies (Note::cornerSize, Note::widestKeptBody)
    , pencilCursor (juce::Drawable::createFromImageData (BinaryData::pencil_svg, BinaryData::pencil_svgSize))
    , brushCursor (
          juce::Drawable::createFromImageData (BinaryData::paintbrush_svg, BinaryData::paintbrush_svgSize))
{
    setWantsKeyboardFocus (true);
    // Not buffered as a whole: an image of the whole editor would hold every note of a long
    // phrase, however little of it is in view. The notes keep their own images.
    setOpaque (true);

    addAndMakeVisible (overhangBox);
    addChildComponent (marquee);
    addAndMakeVisible (background);
    background.toBack();

    noteColourForRow = [this] (int) { return findColour (ThemeColourIds::primaryColourId); };
    isShadedRow = [] (int row)
    {
        const auto pitchClass = ((row % 12) + 12) % 12;
        return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
    };
}

NoteEditor::~NoteEditor()
{
    quiet::releaseChildren (*this);

    // Children must not reach back into a half-destroyed editor.
    pencilNote.reset();
    notes.clear();
    loopRegions.clear();
    retired.clear();
}

//==============================================================================
void NoteEditor::setSequence (const MidiSequence& newSequence)
{
    // A reload repaints only what it changes: the notes it replaces, and the grid behind them
    // when the bars shown change. Repainting all of it draws every note of a long phrase.
    const auto shownBefore = getLengthInTicks();
    const auto signatureBefore = sequence.getTimeSignature();
    sequence = newSequence;
    setTimeSignature (sequence.getTimeSignature());

    selectedNotes.clear();
    marqueeHits.clear();
    adoptPhraseNotes();

    if (pencilNote != nullptr)
        retire (pencilNote.release());

    if (getLengthInTicks() != shownBefore || sequence.getTimeSignature() != signatureBefore)
        background.repaint();

    noteBodies.clear();

    // Index = row, so the per-row children start at row 0 whatever the range says. Kept while
    // the rows stay: each spans its row, and replacing them repaints the whole grid.
    const auto rowCount = juce::jlimit (0, MidiSequence::numRows, rowRange.getEnd());

    if (loopRegions.size() != rowCount)
        makeRowChildren (rowCount);

    layout();
    setCursorMode (cursorMode);
    listeners.call ([this] (Listener& l) { l.sequenceLoaded (this); });
}

void NoteEditor::makeRowChildren (int rowCount)
{
    while (!loopRegions.isEmpty())
        retire (loopRegions.removeAndReturn (loopRegions.size() - 1));

    while (!loopEndShades.isEmpty())
        retire (loopEndShades.removeAndReturn (loopEndShades.size() - 1));

    while (!playheadLines.isEmpty())
        retire (playheadLines.removeAndReturn (playheadLines.size() - 1));

    for (int row = 0; row < rowCount; ++row)
    {
        auto* region = loopRegions.add (new LoopRegion (*this, row, sequence.getRowLoop (row)));
        addAndMakeVisible (region);

        auto* shade = loopEndShades.add (new BlackBox());
        addChildComponent (shade);

        auto* line = playheadLines.add (new PlayheadLine (juce::Colours::white));
        addAndMakeVisible (line);
    }
}

void NoteEditor::setLanes (const juce::Array<ControllerLane>& lanes)
{
    const auto shownBefore = getLengthInTicks();
    sequence.getLanes() = lanes;
    sequence.sortAndUpdate();

    if (getLengthInTicks() != shownBefore)
    {
        layout();
        background.repaint();
    }
}

MidiSequence NoteEditor::getSequence() const
{
    auto copy = sequence;
    auto& copyNotes = copy.getNotes();
    copyNotes.clearQuick();

    for (auto* note : notes)
        copyNotes.add (*note->note);

    copy.sortAndUpdate();
    return copy;
}

std::pair<int, int> NoteEditor::getUsedRowRange() const
{
    if (notes.isEmpty())
        return {-1, -1};

    const auto byRow = [] (const Note* a, const Note* b) { return a->note->number < b->note->number; };
    const auto [lowest, highest] = std::minmax_element (notes.begin(), notes.end(), byRow);
    return {(*lowest)->note->number, (*highest)->note->number};
}

void NoteEditor::adoptPhraseNotes()
{
    // The components in start order, as every commit leaves them (a drag may have moved some since).
    std::vector<Note*> old (notes.begin(), notes.end());
    const auto byStart = [] (const Note* a, const Note* b)
    { return a->note->timestamp < b->note->timestamp; };

    if (!std::is_sorted (old.begin(), old.end(), byStart))
        std::stable_sort (old.begin(), old.end(), byStart);

    notes.clearQuick (false);
    size_t first = 0;

    // A component already showing a note exactly as the phrase has it keeps showing it: an Undo
    // that changed one note of a long phrase replaces one component. Used ones become null.
    for (const auto& data : sequence.getNotes())
    {
        while (first < old.size() && (old[first] == nullptr || old[first]->note->timestamp < data.timestamp))
            ++first;

        Note* kept = nullptr;

        for (auto i = first; i < old.size(); ++i)
        {
            if (old[i] == nullptr)
                continue;

            if (old[i]->note->timestamp != data.timestamp)
                break;

            if (isSameNote (*old[i]->note, data))
            {
                kept = std::exchange (old[i], nullptr);
                break;
            }
        }

        if (kept != nullptr && kept->selected)
        {
            kept->selected = false;
            kept->repaint();
        }

        notes.add (kept != nullptr ? kept : createNoteComponent (data));
    }

    old.erase (std::remove (old.begin(), old.end(), nullptr), old.end());
    std::sort (old.begin(), old.end());

    // One pass over the children from the back, where a phrase's notes were added.
    for (int i = getNumChildComponents(); --i >= 0 && !old.empty();)
    {
        auto* child = getChildComponent (i);
        const auto found = std::lower_bound (old.begin(), old.end(), child,
                                             [] (const Note* a, const juce::Component* b) { return a < b; });

        if (found != old.end() && *found == child)
        {
            quiet::removeChild (*this, i);
            deleteLater (child);
            old.erase (found);
        }
    }
}

void NoteEditor::syncSequenceNotes()
{
    auto& sequenceNotes = sequence.getNotes();
    sequenceNotes.clearQuick();

    for (auto* note : notes)
        sequenceNotes.add (*note->note);

    sequence.sortAndUpdate();
}

NoteEditor::Note* NoteEditor::createNoteComponent (const SequenceNote& data)
{
    auto* note = new Note (*this, data);
    note->setRepaintsOnMouseActivity (true);

    // Placed and shown before it has a parent, where neither asks the window system anything nor
    // repaints: a long phrase adds tens of thousands of notes, and the grid repaints once for all.
    note->setBounds (getNoteBounds (data.timestamp, noteEnd (data), data.number));
    note->setVisible (true);

    // Behind the loop regions, like the notes that were there when the regions were made.
    addChildComponent (note, getIndexOfChildComponent (&background) + 1);
    return note;
}

SequenceNote NoteEditor::makeNewNote (int row, int start, int length, int velocity) const
{
    return SequenceNote (row, {velocity, velocity}, start, length, 1);
}

void NoteEditor::retire (juce::Component* component)
{
    if (component == nullptr)
        return;

    component->setVisible (false);
    quiet::removeChild (*this, *component);
    deleteLater (component);
}

void NoteEditor::deleteLater (juce::Component* component)
{
    retired.add (component);

    if (!purgeScheduled)
    {
        purgeScheduled = true;
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<NoteEditor> (this)]
            {
                if (safe != nullptr)
                {
                    safe->purgeScheduled = false;
                    safe->retired.clear();
                }
            });
    }
}

void NoteEditor::retireNote (Note* note)
{
    selectedNotes.removeAllInstancesOf (note);
    marqueeHits.removeAllInstancesOf (note);
    retire (notes.removeAndReturn (notes.indexOf (note)));
}

//==============================================================================
void NoteEditor::setCursorMode (int newMode)
{
    cursorMode = newMode;

    if (cursorMode == Loop || cursorMode == Brush)
        setSelection (nullptr, false);

    for (auto* region : loopRegions)
        region->setAlpha (cursorMode == Loop ? 1.0f : 0.3f);

    updateMouseCursor();
}

void NoteEditor::setPlayheadPosition (int tick)
{
    playheadTicks.clearQuick();

    for (int row = 0; row < MidiSequence::numRows; ++row)
    {
        const auto loop = sequence.getRowLoop (row);
        auto rowTick = tick;

        // A loop without a span (the commit can leave {P, P}) has nothing to wrap into.
        if (loop.end != -1 && tick > loop.end && loop.end - loop.start > 0)
            rowTick = loop.start + (tick - loop.start) % (loop.end - loop.start);

        playheadTicks.add ((float)rowTick);
    }

    placePlayheadLines();
}

void NoteEditor::placePlayheadLines()
{
    if (playheadTicks.isEmpty())
        return;

    for (int row = 0; row < playheadLines.size(); ++row)
    {
        const auto x = juce::jlimit (0, getWidth(), tickToX ((int)playheadTicks[row]));
        const auto band = getRowBounds (row);
        playheadLines.getUnchecked (row)->setBounds (x, band.getY(), 1, band.getHeight());
    }
}

int NoteEditor::getLengthInTicks() const
{
    const auto& signature = sequence.getTimeSignature();
    const auto shown = signature.roundUpToBar (juce::jmax (sequence.getLength(), sequence.getContentEnd()));

    if (shown > 0)
        return shown;

    // A grid must never show zero ticks: everything divides by this.
    return juce::jmax (960, signature.getBarTicks());
}

//==============================================================================
void NoteEditor::commitChanges (int changeKind)
{
    juce::Array<Note*> marked;
    juce::SortedSet<Note*> selected;

    for (auto* note : selectedNotes)
        selected.add (note);

    for (auto* edited : selectedNotes)
    {
        const auto& e = *edited->note;

        for (auto* other : notes)
        {
            if (other == edited || other->note->number != e.number)
                continue;

            auto& h = *other->note;
            const auto hEnd = noteEnd (h);
            const auto sameSpan = h.timestamp == e.timestamp && hEnd == noteEnd (e);

            // Selected notes move together and never cut each other; of two with one span exactly
            // one survives.
            if (selected.contains (other))
            {
                if (sameSpan && !marked.contains (edited))
                    marked.addIfNotAlreadyThere (other);
            }
            else if (h.timestamp < e.timestamp && hEnd > e.timestamp)
            {
                h.length = e.timestamp - h.timestamp;
            }
            else if (h.timestamp >= e.timestamp && h.timestamp < noteEnd (e) && hEnd > noteEnd (e))
            {
                h.timestamp = noteEnd (e);
                h.length = hEnd - h.timestamp;
            }
            else if (h.timestamp >= e.timestamp && hEnd <= noteEnd (e))
            {
                if (!(sameSpan && marked.contains (edited)))
                    marked.addIfNotAlreadyThere (other);
            }
        }
    }

    for (auto* note : marked)
        if (notes.contains (note))
            retireNote (note);

    const auto phraseLength = sequence.getLength();
    auto loops = sequence.getRowLoops();

    for (auto* region : loopRegions)
    {
        auto range = region->range;

        if (phraseLength < range.start)
            range = RowLoop::none();
        else if (phraseLength < range.end)
            range.end = phraseLength;

        region->range = range;
        loops.set (region->row, range);
    }

    sequence.setRowLoops (loops);

    // Keep the components in the phrase's note order; most commits leave it as it was.
    const auto byStart = [] (const Note* a, const Note* b)
    { return a->note->timestamp < b->note->timestamp; };

    if (!std::is_sorted (notes.begin(), notes.end(), byStart))
        std::stable_sort (notes.begin(), notes.end(), byStart);

    syncSequenceNotes();
    layout();
    listeners.call ([this, changeKind] (Listener& l) { l.noteEditorChanged (this, changeKind); });
}

//==============================================================================
void NoteEditor::updateSelectionMarks()
{
    const auto mark = [this] (Note* note, bool shouldBeSelected)
    {
        if (note->selected != shouldBeSelected)
        {
            note->selected = shouldBeSelected;
            note->repaint();
        }
    };

    for (auto* note : notes)
        mark (note, selectedNotes.contains (note) || marqueeHits.contains (note));

    if (pencilNote != nullptr)
        mark (pencilNote.get(), selectedNotes.contains (pencilNote.get()));
}

void NoteEditor::setSelection (Note* note, bool addToSelection)
{
    const auto previous = selectedNotes;

    if (addToSelection && note != nullptr)
    {
        selectedNotes.addIfNotAlreadyThere (note);
    }
    else
    {
        selectedNotes.clearQuick();

        if (note != nullptr)
            selectedNotes.add (note);
    }

    updateSelectionMarks();

    if (previous != selectedNotes)
        listeners.call ([this] (Listener& l) { l.selectionChanged (this); });
}

void NoteEditor::selectAll()
{
    selectedNotes.clearQuick();

    for (auto* note : notes)
        selectedNotes.add (note);

    updateSelectionMarks();
    listeners.call ([this] (Listener& l) { l.selectionChanged (this); });
}

void NoteEditor::deleteSelectedNotes()
{
    removeSelectedNotes();
    syncSequenceNotes();
    layout();
    listeners.call ([this] (Listener& l) { l.noteEditorChanged (this, notesChanged); });
}

void NoteEditor::removeSelectedNotes()
{
    const auto doomed = selectedNotes;

    for (auto* note : doomed)
        if (notes.contains (note))
            retireNote (note);

    selectedNotes.clearQuick();
}

void NoteEditor::duplicateSelection()
{
    const auto originals = selectedNotes;

    if (originals.isEmpty())
        return;

    auto first = std::numeric_limits<int>::max();
    auto last = std::numeric_limits<int>::min();

    for (auto* note : originals)
    {
        first = juce::jmin (first, note->note->timestamp);
        last = juce::jmax (last, noteEnd (*note->note));
    }

    // A copy starting at or past the phrase's end would never play.
    juce::Array<SequenceNote> wanted;

    for (auto* note : originals)
        if (note->note->timestamp + (last - first) < sequence.getLength())
            wanted.add (*note->note);

    if (wanted.isEmpty())
        return;

    setSelection (nullptr, false);
    juce::Array<Note*> copies;

    for (auto copy : wanted)
    {
        copy.timestamp += last - first;
        copy.repeat = NoteRepeat();
        copies.add (addNote (copy, false, false));
    }

    for (auto* copy : copies)
        setSelection (copy, true);

    commitChanges (notesChanged);
}

void NoteEditor::setNoteRepeatOfSelection (NoteRepeat repeat)
{
    for (auto* note : selectedNotes)
    {
        note->note->repeat = repeat;
        note->repaint();
    }

    syncSequenceNotes();
    listeners.call ([this] (Listener& l) { l.noteEditorChanged (this, notesChanged); });
    repaint();
}

void NoteEditor::flattenRepeats (Note& note)
{
    auto& data = *note.note;
    const auto oldStart = data.timestamp;
    const auto oldLength = data.length;

    if (data.repeat.isEqual() && data.repeat.count > 0)
    {
        const auto count = data.repeat.count;
        const auto step = (float)oldLength / (float)count;
        const auto newLength = juce::roundToInt (step);
        data.length = newLength;
        data.repeat = NoteRepeat();

        for (int i = 1; i < count; ++i)
            addNoteCopy (note, oldStart + juce::roundToInt ((float)i * step), newLength);
    }
    else if (data.repeat.isSync() && data.repeat.rate.getTicks() > 0)
    {
        const auto rate = data.repeat.rate.getTicks();
        data.length = rate;
        data.repeat = NoteRepeat();

        for (auto tick = oldStart + rate; tick < oldStart + oldLength; tick += rate)
            addNoteCopy (note, tick, rate);
    }

    setSelection (nullptr, false);
    commitChanges (notesChanged);
}

void NoteEditor::invertSelection()
{
    if (!selectedNotes.isEmpty())
    {
        auto lowest = 127, highest = 0;

        for (auto* note : selectedNotes)
        {
            lowest = juce::jmin (lowest, note->note->number);
            highest = juce::jmax (highest, note->note->number);
        }

        for (auto* note : selectedNotes)
            note->note->number = lowest + highest - note->note->number;
    }

    commitChanges (notesChanged);
}

void NoteEditor::reverseSelection()
{
    if (!selectedNotes.isEmpty())
    {
        auto first = std::numeric_limits<int>::max();
        auto last = std::numeric_limits<int>::min();

        for (auto* note : selectedNotes)
        {
            first = juce::jmin (first, note->note->timestamp);
            last = juce::jmax (last, noteEnd (*note->note));
        }

        for (auto* note : selectedNotes)
            note->note->timestamp = first + last - noteEnd (*note->note);
    }

    commitChanges (notesChanged);
}

void NoteEditor::invertAll()
{
    if (!notes.isEmpty())
    {
        auto lowest = 127, highest = 0;

        for (auto* note : notes)
        {
            lowest = juce::jmin (lowest, note->note->number);
            highest = juce::jmax (highest, note->note->number);
        }

        for (auto* note : notes)
            note->note->number = lowest + highest - note->note->number;
    }

    commitChanges (notesChanged);
}

void NoteEditor::reverseAll()
{
    if (!notes.isEmpty())
    {
        auto first = std::numeric_limits<int>::max();
        auto last = std::numeric_limits<int>::min();

        for (auto* note : notes)
        {
            first = juce::jmin (first, note->note->timestamp);
            last = juce::jmax (last, noteEnd (*note->note));
        }

        for (auto* note : notes)
            note->note->timestamp = first + last - noteEnd (*note->note);
    }

    commitChanges (notesChanged);
}

NoteEditor::Note* NoteEditor::addNote (SequenceNote data, bool select, bool commit)
{
    auto* note = notes.add (createNoteComponent (data));
    note->repaint();
    sequence.getNotes().add (data);

    if (select && (cursorMode == Cursor || cursorMode == Pencil))
    {
        setSelection (nullptr, false);
        setSelection (note, false);
    }

    if (commit)
        commitChanges (notesChanged);

    return note;
}

NoteEditor::Note* NoteEditor::addNoteCopy (Note& note, int start, int length)
{
    auto copy = *note.note;
    copy.timestamp = start;
    copy.length = length;
    return addNote (copy, false, false);
}

void NoteEditor::resetLoopRegion (int row)
{
    if (auto* region = loopRegions[row])
        region->range = RowLoop::none();

    sequence.setRowLoop (row, RowLoop::none());
    commitChanges (loopChanged);
}

//==============================================================================
void NoteEditor::noteMouseDown (const juce::MouseEvent&, Note* note, bool releasing)
{
    if (note == nullptr)
        return;

    if (releasing && note->selected)
    {
        selectedNotes.removeAllInstancesOf (note);
        note->selected = false;
        note->repaint();
        return;
    }

    if (!note->selected)
        setSelection (note, isShiftHeld());

    if (cursorMode != Cursor && cursorMode != Pencil)
        return;

    for (auto* selected : selectedNotes)
    {
        selected->toFront (false);
        selected->dragOriginBounds = selected->getBounds();
        selected->dragOriginRow = selected->note->number;
        selected->dragOriginStart = selected->note->timestamp;
        selected->dragOriginLength = selected->note->length;
    }
}

void NoteEditor::dragSelectedNotes (const juce::MouseEvent& event, Note* grabbed)
{
    if (grabbed == nullptr || selectedNotes.isEmpty())
        return;

    const auto e = event.getEventRelativeTo (this);
    const auto shift = isShiftHeld();
    const auto length = getLengthInTicks();
    const auto grid = getGridTicks();
    const auto tick = xToTick (juce::roundToInt (e.position.x), !shift);
    const auto minLength = shift ? 30 : grid;

    if (grabbed->resizeEdge == 1)
    {
        const auto change = tick - grabbed->dragOriginStart - grabbed->dragOriginLength;

        for (auto* note : selectedNotes)
            note->note->length = juce::jmax (
                minLength, juce::jmin (note->dragOriginLength + change, length - note->dragOriginStart));
    }
    else if (grabbed->resizeEdge == -1)
    {
        // The pointer back where it pressed leaves every note as it was, even one whose start is
        // off the grid; and a note shorter than the grid is never pushed longer by the minimum.
        const auto pressTick = xToTick (juce::roundToInt (e.mouseDownPosition.x), !shift);

        for (auto* note : selectedNotes)
        {
            const auto originEnd = note->dragOriginStart + note->dragOriginLength;
            const auto latest = originEnd - juce::jmin (minLength, note->dragOriginLength);
            const auto start =
                tick == pressTick
                    ? note->dragOriginStart
                    : juce::jmax (
                        0, juce::jmin (tick + (note->dragOriginStart - grabbed->dragOriginStart), latest));
            note->note->timestamp = start;
            note->note->length = originEnd - start;
        }
    }
    else
    {
        const auto rowDelta = yToRow (juce::roundToInt (e.position.y)) - grabbed->dragOriginRow;
        auto rowsFit = true;

        for (auto* note : selectedNotes)
            rowsFit = rowsFit && rowRange.contains (note->dragOriginRow + rowDelta);

        if (rowsFit)
            for (auto* note : selectedNotes)
                note->note->number = note->dragOriginRow + rowDelta;

        const auto width = juce::jmax (1, getWidth());
        const auto pressTick =
            (int)((float)length * ((float)juce::roundToInt (e.mouseDownPosition.x) / (float)width));
        const auto nowTick = (int)((float)length * (e.position.x / (float)width));
        auto delta = nowTick - pressTick;

        if (!shift)
        {
            const auto snapped = floorToMultiple (delta + grabbed->dragOriginStart + grid / 2, grid);
            delta = juce::jlimit (0, length, snapped) - grabbed->dragOriginStart;
        }

        // Each correction can push another note out; a group longer than the grid cannot fit at all.
        for (int pass = 0; pass <= selectedNotes.size(); ++pass)
        {
            auto changed = false;

            for (auto* note : selectedNotes)
            {
                if (note->dragOriginStart + delta < 0)
                {
                    delta = -note->dragOriginStart;
                    changed = true;
                }
                else if (note->dragOriginStart + note->dragOriginLength + delta > length)
                {
                    delta = length - (note->dragOriginStart + note->dragOriginLength);
                    changed = true;
                }
            }

            if (!changed)
                break;
        }

        for (auto* note : selectedNotes)
            note->note->timestamp = note->dragOriginStart + delta;
    }

    for (auto* note : selectedNotes)
        note->setBounds (getNoteBounds (note->note->timestamp, noteEnd (*note->note), note->note->number));

    listeners.call ([this] (Listener& l) { l.notesDragged (this); });
}

//==============================================================================
juce::PopupMenu NoteEditor::createEditorMenu() const
{
    juce::PopupMenu loopOptions;
    loopOptions.addItem (resetLoopRegionId, "Reset loop region");

    juce::PopupMenu menu;
    menu.addSubMenu ("Grid Size", NoteLength::createMenu (getGridLength().getId(),
                                                          NoteLength::Straight | NoteLength::Triplet));
    menu.addSubMenu ("Loop Options", loopOptions);
    menu.addSeparator();
    menu.addItem (selectAllId, "Select All");
    menu.addSeparator();
    menu.addItem (invertId, "Invert");
    menu.addItem (reverseId, "Reverse");
    menu.addItem (halfSpeedId, "Half Speed");
    menu.addItem (doubleSpeedId, "Double Speed");
    menu.addItem (legatoId, "Legato");
    return menu;
}

void NoteEditor::handleEditorMenuResult (int result, int row)
{
    if (result >= 100 && result <= 199)
    {
        setGridLength (NoteLength::fromId (result));
        listeners.call ([this] (Listener& l) { l.gridSizeChanged (this); });
        background.repaint();
        return;
    }

    switch (result)
    {
        case resetLoopRegionId:
            resetLoopRegion (row);
            break;
        case selectAllId:
            selectAll();
            break;
        case invertId:
            invertAll();
            break;
        case reverseId:
            reverseAll();
            break;
        case halfSpeedId:
            if (onHalfSpeed)
                onHalfSpeed();
            break;
        case doubleSpeedId:
            if (onDoubleSpeed)
                onDoubleSpeed();
            break;
        case legatoId:
            if (onLegato)
                onLegato();
            break;
        default:
            break;
    }
}

void NoteEditor::handleNoteMenuResult (int result, Note* note)
{
    // The note may have been removed while the menu was open (a rebuild, an undo).
    if (result == 0 || note == nullptr || !notes.contains (note))
        return;

    if (result >= 100 && result <= 199)
        setNoteRepeatOfSelection (NoteRepeat (NoteRepeat::Sync, result));
    else if (result == repeatOffId)
        setNoteRepeatOfSelection (NoteRepeat());
    else if (result >= 202 && result <= 216)
        setNoteRepeatOfSelection (NoteRepeat (NoteRepeat::Equal, result - repeatEqualBaseId));
    else if (result == deleteNotesId)
        deleteSelectedNotes();
    else if (result == invertSelectionId)
        invertSelection();
    else if (result == reverseSelectionId)
        reverseSelection();
    else if (result == duplicateSelectionId)
        duplicateSelection();
    else if (result == flattenRepeatsId)
        flattenRepeats (*note);
}

void NoteEditor::showEditorMenu()
{
    showPopupMenu (createEditorMenu(),
                   [safe = juce::Component::SafePointer<NoteEditor> (this), row = menuRow] (int result)
                   {
                       if (safe != nullptr)
                           safe->handleEditorMenuResult (result, row);
                   });
}

void NoteEditor::showPopupMenu (juce::PopupMenu menu, std::function<void (int)> callback)
{
    menu.showMenuAsync (
        juce::PopupMenu::Options().withMinimumWidth (140).withTargetComponent (this).withMousePosition(),
        std::move (callback));
}

//==============================================================================
void NoteEditor::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void NoteEditor::removeListener (Listener* listener) { listeners.remove (listener); }

//==============================================================================
void NoteEditor::paint (juce::Graphics& g) { g.fillAll (findColour (NoteGridColourIds::backgroundColourId)); }

void NoteEditor::resized() { layout(); }

void NoteEditor::layout()
{
    if (getWidth() == 0 || getHeight() == 0)
        return;

    const auto shown = getLengthInTicks();

    for (auto* note : notes)
        quiet::setBounds (
            *note, getNoteBounds (note->note->timestamp, noteEnd (*note->note), note->note->number, shown));

    const auto phraseLength = sequence.getLength();

    for (int row = 0; row < loopRegions.size(); ++row)
    {
        auto* region = loopRegions.getUnchecked (row);
        auto* shade = loopEndShades[row];
        const auto loop = sequence.getRowLoop (row);

        if (region->range != loop)
        {
            region->range = loop;
            region->repaint();
        }

        if (loop.end != -1)
        {
            const auto x = tickToX (loop.start);
            const auto band = getRowBounds (row);
            region->setBounds (x, band.getY(), tickToX (loop.end) - x, band.getHeight());

            if (shade != nullptr)
            {
                shade->setVisible (true);
                shade->setBounds (getNoteBounds (loop.end, phraseLength, row));
            }
        }
        else
        {
            region->setBounds (getNoteBounds (0, phraseLength, row));

            if (shade != nullptr)
                shade->setVisible (false);
        }
    }

    const auto overhangX = tickToX (phraseLength);
    overhangBox.setBounds (overhangX, 0, tickToX (getLengthInTicks()) - overhangX, getHeight());
    overhangBox.toFront (false);

    placePlayheadLines();
    background.setBounds (getLocalBounds());
}

//==============================================================================
void NoteEditor::mouseMove (const juce::MouseEvent&)
{
    if (cursorMode != NoMode)
        updateMouseCursor();
}

int NoteEditor::clipCellEnd (int cellStart, int cellEnd) const
{
    // The last cell of a bar that the grid does not divide evenly (a 1/2 grid in 3/4) would reach
    // past what is shown, and a new note there would grow the shown length.
    const auto phraseLength = getPhraseLength();
    return juce::jmin (cellEnd, cellStart < phraseLength ? phraseLength : getLengthInTicks());
}

void NoteEditor::mouseDown (const juce::MouseEvent& e)
{
    dragMode = 0;

    if (cursorMode == NoMode)
        return;

    const auto x = juce::roundToInt (e.position.x);
    const auto y = juce::roundToInt (e.position.y);
    const auto row = yToRow (y);
    const auto length = getLengthInTicks();
    const auto grid = getGridTicks();
    const auto tick = getWidth() > 0 ? (int)(((float)x / (float)getWidth()) * (float)length) : 0;
    const auto cellStart = grid > 0 ? tick - tick % grid : tick;
    const auto cellEnd = clipCellEnd (cellStart, grid > 0 ? cellStart + grid : tick);
    const auto shift = isShiftHeld();

    // A press past the grid's right end has no cell: a note there would have no length.
    const auto drawsNote = cellEnd > cellStart;

    if (e.mods.isRightButtonDown())
    {
        menuRow = row;
        setSelection (nullptr, false);
        showEditorMenu();
    }
    else if (cursorMode == Brush)
    {
        if (drawsNote)
        {
            brushedCells.add ({row, cellStart, cellEnd});
            addNote (makeNewNote (row, cellStart, cellEnd - cellStart, newNoteVelocity), true, true);
        }

        setSelection (nullptr, false);
        dragMode = 2;
    }
    else if (cursorMode == Pencil && !shift && drawsNote)
    {
        pencilNote.reset();
        pencilNote = std::make_unique<Note> (*this);
        auto& data = *pencilNote->note;
        data.number = row;
        data.timestamp = cellStart;
        data.length = cellEnd - cellStart;
        data.velocityMin = data.velocityMax = 100;
        pencilNote->resizeEdge = 1;
        addAndMakeVisible (pencilNote.get());
        pencilNote->setBounds (getNoteBounds (cellStart, cellEnd, row));
        noteMouseDown (e, pencilNote.get(), false);
        dragMode = 3;
    }
    else if (cursorMode == Cursor && e.getNumberOfClicks() >= 2 && drawsNote)
    {
        addNote (makeNewNote (row, cellStart, cellEnd - cellStart, newNoteVelocity), true, true);
    }
    else if (cursorMode == Cursor || cursorMode == Pencil)
    {
        if (!shift)
            setSelection (nullptr, false);

        marqueeRect = {x, y, 0, 0};
        marquee.setVisible (true);
        marquee.setBounds (marqueeRect);
        marquee.toFront (false);
        dragMode = 1;
    }

    updateMouseCursor();
}

void NoteEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (dragMode == 1)
    {
        marqueeRect.setSize (juce::roundToInt (e.position.x - e.mouseDownPosition.x),
                             juce::roundToInt (e.position.y - e.mouseDownPosition.y));
        updateMarquee();
    }
    else if (dragMode == 2)
    {
        const auto gridCell = getGridRangeAt (e.position);
        const juce::Range<int> cell (gridCell.getStart(),
                                     clipCellEnd (gridCell.getStart(), gridCell.getEnd()));
        const auto row = yToRow (juce::roundToInt (e.position.y));
        const BrushedCell brushed{row, cell.getStart(), cell.getEnd()};

        if (cell.getStart() >= 0 && cell.getStart() < getLengthInTicks() && !brushedCells.contains (brushed))
        {
            brushedCells.add (brushed);
            addNote (makeNewNote (row, cell.getStart(), cell.getLength(), newNoteVelocity), true, true);
        }
    }
    else if (dragMode == 3)
    {
        dragSelectedNotes (e, pencilNote.get());
    }

    updateMouseCursor();
}

void NoteEditor::mouseUp (const juce::MouseEvent&)
{
    if (dragMode == 1)
    {
        if (marquee.getWidth() == 0 && marquee.getHeight() == 0)
            setSelection (nullptr, false);

        marqueeRect = {};
        marquee.setVisible (false);

        for (auto* hit : marqueeHits)
            selectedNotes.addIfNotAlreadyThere (hit);

        marqueeHits.clearQuick();
    }
    else if (dragMode == 2)
    {
        brushedCells.clearQuick();
    }
    else if (dragMode == 3 && pencilNote != nullptr)
    {
        const auto drawn = *pencilNote->note;
        selectedNotes.removeAllInstancesOf (pencilNote.get());
        auto pencil = std::move (pencilNote);
        removeChildComponent (pencil.get());
        addNote (SequenceNote (drawn.number, {drawn.velocityMin, drawn.velocityMax}, drawn.timestamp,
                               drawn.length, 1),
                 true, true);
        pencil.reset();
    }

    updateMouseCursor();
}

void NoteEditor::updateMarquee()
{
    const auto area =
        marqueeRect.withSize (std::abs (marqueeRect.getWidth()), std::abs (marqueeRect.getHeight()))
            .withX (juce::jmin (marqueeRect.getX(), marqueeRect.getRight()))
            .withY (juce::jmin (marqueeRect.getY(), marqueeRect.getBottom()));
    marquee.setBounds (area);

    juce::Array<Note*> hits;

    for (auto* note : notes)
        if (note->getBounds().intersects (area))
            hits.add (note);

    if (hits == marqueeHits)
        return;

    marqueeHits = hits;
    updateSelectionMarks();
    listeners.call ([this] (Listener& l) { l.selectionChanged (this); });
}

//==============================================================================
bool NoteEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers().withoutMouseButtons();
    const auto ctrlOnly = mods == juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    const auto character = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar)key.getKeyCode());

    if (ctrlOnly && character == 'a')
    {
        selectAll();
        return true;
    }

    if (ctrlOnly && character == 'd' && !selectedNotes.isEmpty())
    {
        duplicateSelection();
        return true;
    }

    if (mods == juce::ModifierKeys() && character == 'l')
    {
        setCursorMode (Loop);
        return true;
    }

    if (selectedNotes.isEmpty())
        return false;

    const auto grid = getGridTicks();
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::leftKey)
        return moveSelection (-grid, 0);

    if (code == juce::KeyPress::rightKey)
        return moveSelection (grid, 0);

    if (code == juce::KeyPress::upKey)
        return moveSelection (0, 1);

    if (code == juce::KeyPress::downKey)
        return moveSelection (0, -1);

    if (code != juce::KeyPress::deleteKey)
        return false;

    // One commit: storing the phrase without the notes first would copy a long phrase twice.
    removeSelectedNotes();
    commitChanges (notesChanged);
    return true;
}

bool NoteEditor::moveSelection (int tickDelta, int rowDelta)
{
    // The selection moves as one, as a drag does: limiting each note on its own would pile the
    // ones at a limit onto their neighbours, and the commit would then delete them as overlaps.
    const auto fits = [this, tickDelta, rowDelta] (const Note* n)
    {
        const auto& note = *n->note;

        if (tickDelta < 0)
            return note.timestamp + tickDelta >= 0;

        if (tickDelta > 0)
            return noteEnd (note) + tickDelta <= sequence.getLength();

        return juce::isPositiveAndBelow (note.number + rowDelta, MidiSequence::numRows);
    };

    if (!std::all_of (selectedNotes.begin(), selectedNotes.end(), fits))
        return true;

    for (auto* n : selectedNotes)
    {
        n->note->timestamp += tickDelta;
        n->note->number += rowDelta;
    }

    commitChanges (notesChanged);
    return true;
}

void NoteEditor::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    if (dragMode == 3 && pencilNote != nullptr && mods.isShiftDown())
        return;

    updateMouseCursor();
}

void NoteEditor::focusLost (FocusChangeType)
{
    // Moving to the value lane (one of our listeners) keeps the selection it edits.
    if (auto* focused = dynamic_cast<Listener*> (juce::Component::getCurrentlyFocusedComponent()))
        if (listeners.contains (focused))
            return;

    setSelection (nullptr, false);
}

void NoteEditor::updateMouseCursor()
{
    const juce::Drawable* image = nullptr;

    if (cursorMode == Pencil && !isShiftHeld())
        image = pencilCursor.get();
    else if (cursorMode == Brush)
        image = brushCursor.get();

    if (image == currentCursorImage)
        return;

    currentCursorImage = image;
    setDrawableMouseCursor (*this, image);
}
} // namespace mirel
