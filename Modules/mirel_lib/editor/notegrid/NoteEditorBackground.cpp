/*
 * Fills the rows from the editor's row range and bounds, then has the look-and-feel draw its grid
 * over them.
 */
namespace mirel
{
NoteEditorBackground::NoteEditorBackground (NoteEditor& editor)
    : owner (editor)
{
    setInterceptsMouseClicks (false, false);
    setOpaque (true);
    // The cached image outlives a change of isShadedRow alone, so such a change needs an explicit
    // repaint().
    setBufferedToImage (true);
}

void NoteEditorBackground::paint (juce::Graphics& g)
{
    const auto ground = findColour (NoteGridColourIds::backgroundColourId);
    const auto stripe = findColour (NoteGridColourIds::rowStripeColourId);
    g.fillAll (ground);

    const auto rows = owner.getRowRange().getLength();

    for (int row = 0; row < rows; ++row)
    {
        const auto shaded = owner.isShadedRow != nullptr && owner.isShadedRow (row);
        const auto colour = shaded ? ground : stripe;
        const auto band = owner.getRowBounds (row).withWidth (getWidth());
        g.setColour (colour);
        g.fillRect (band);
        g.setColour (colour.darker (0.2f));
        g.drawRect (band, 1);
    }

    // With a look-and-feel that lacks these methods the rows are drawn without grid lines.
    if (auto* grid = dynamic_cast<MusicGridBase::LookAndFeelMethods*> (&getLookAndFeel()))
        grid->drawMusicGrid (g, owner);
}
} // namespace mirel
