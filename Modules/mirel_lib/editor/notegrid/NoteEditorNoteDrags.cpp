// Moving and resizing the selected notes by a grabbed note.

namespace mirel
{
namespace
{
    /** Rounds down to a multiple of step (towards minus infinity). */
    int floorToMultiple (int value, int step)
    {
        if (step <= 0)
            return value;

        const auto remainder = value % step;
        return remainder < 0 ? value - remainder - step : value - remainder;
    }
} // namespace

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
        setSelection (note, noteeditor::isShiftHeld());

    if (cursorMode != Cursor && cursorMode != Pencil)
        return;

    bringSelectionToFront();

    for (auto* selected : selectedNotes)
    {
        selected->dragOriginBounds = selected->getBounds();
        selected->dragOriginRow = selected->note->number;
        selected->dragOriginStart = selected->note->timestamp;
        selected->dragOriginLength = selected->note->length;
    }
}

void NoteEditor::bringSelectionToFront()
{
    // As bringing each to the front in turn would leave them, without searching and moving the
    // children once per selected note. A selection already in front stays.
    std::vector<Note*> front;

    for (auto* note : selectedNotes)
        if (note->getParentComponent() == this)
            front.push_back (note);

    const auto numChildren = getNumChildComponents();
    const auto first = numChildren - (int)front.size();
    auto inFront = true;

    for (size_t i = 0; inFront && i < front.size(); ++i)
        inFront = getChildComponent (first + (int)i) == front[i];

    if (inFront)
        return;

    std::vector<const juce::Component*> moving (front.begin(), front.end());
    std::sort (moving.begin(), moving.end());

    // Taken off from the back, where removing one moves only the children after it.
    for (int i = numChildren; --i >= 0;)
        if (std::binary_search (moving.begin(), moving.end(), getChildComponent (i)))
            quiet::removeChild (*this, i);

    for (auto* note : front)
    {
        addChildComponent (note);
        note->setVisible (true);
    }
}

void NoteEditor::dragSelectedNotes (const juce::MouseEvent& event, Note* grabbed)
{
    if (grabbed == nullptr || selectedNotes.isEmpty())
        return;

    const auto e = event.getEventRelativeTo (this);
    const auto shift = noteeditor::isShiftHeld();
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
        quiet::setBounds (*note, getNoteBounds (note->note->timestamp, noteeditor::noteEnd (*note->note),
                                                note->note->number));

    listeners.call ([this] (Listener& l) { l.notesDragged (this); });
}
} // namespace mirel
