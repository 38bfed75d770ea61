namespace mirel
{
namespace
{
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
    setCachedComponentImage (new GatheredRepaints (*this));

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
    // when its rows or bars change (layout). Repainting all of it draws every note of a long phrase.
    sequence = newSequence;
    setTimeSignature (sequence.getTimeSignature());

    selectedNotes.clear();
    marqueeHits.clear();
    adoptPhraseNotes();

    if (pencilNote != nullptr)
        retire (pencilNote.release());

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
        layout();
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
    std::vector<Note*> adopted; // per note of the phrase: its kept component, or null
    adopted.reserve ((size_t)sequence.getNumNotes());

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

        adopted.push_back (kept);
    }

    old.erase (std::remove (old.begin(), old.end(), nullptr), old.end());
    retireNotes (old);

    // The new ones in the phrase's order right behind the loop regions, as a phrase shown anew
    // has them. Each goes in before the few children after it, never before all the notes.
    auto at = getIndexBehindLoopRegions();
    const auto& phraseNotes = sequence.getNotes();

    for (size_t i = 0; i < adopted.size(); ++i)
        notes.add (adopted[i] != nullptr ? adopted[i]
                                         : createNoteComponent (phraseNotes.getReference ((int)i), at++));
}

void NoteEditor::syncSequenceNotes()
{
    auto& sequenceNotes = sequence.getNotes();
    sequenceNotes.clearQuick();

    for (auto* note : notes)
        sequenceNotes.add (*note->note);

    sequence.sortAndUpdate();
}

int NoteEditor::getIndexBehindLoopRegions() const
{
    return loopRegions.isEmpty() ? getNumChildComponents()
                                 : juce::jmax (0, getIndexOfChildComponent (loopRegions.getFirst()));
}

NoteEditor::Note* NoteEditor::createNoteComponent (const SequenceNote& data, int zOrder)
{
    auto* note = new Note (*this, data);
    note->setRepaintsOnMouseActivity (true);

    // Placed and shown before it has a parent, where neither asks the window system anything nor
    // repaints: a long phrase adds tens of thousands of notes, and the grid repaints once for all.
    note->setBounds (getNoteBounds (data.timestamp, noteeditor::noteEnd (data), data.number));
    note->setVisible (true);

    addChildComponent (note, zOrder);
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
void NoteEditor::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void NoteEditor::removeListener (Listener* listener) { listeners.remove (listener); }
} // namespace mirel
