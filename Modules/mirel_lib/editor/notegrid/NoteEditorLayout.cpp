// Where the children sit: the notes, the per-row children, the shade and the playhead lines.

namespace mirel
{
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

//==============================================================================
void NoteEditor::paint (juce::Graphics& g) { g.fillAll (findColour (NoteGridColourIds::backgroundColourId)); }

void NoteEditor::resized() { layout(); }

void NoteEditor::layout()
{
    if (getWidth() == 0 || getHeight() == 0)
        return;

    const auto shown = getLengthInTicks();

    for (auto* note : notes)
        quiet::setBounds (*note, getNoteBounds (note->note->timestamp, noteeditor::noteEnd (*note->note),
                                                note->note->number, shown));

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

    // The background keeps an image of the rows and bars it drew, whatever changed them: the
    // rows of a reload, the length a commit or a lane reaches.
    const BackgroundGrid drawn{rowRange, shown, sequence.getTimeSignature()};

    if (drawn != backgroundGrid)
    {
        backgroundGrid = drawn;
        background.repaint();
    }
}
} // namespace mirel
