/*
 * Paints one key for each of the 128 rows whose bounds are not empty, with a name on those
 * divisible by 12. A new row range goes to the base class, which places the rows, and then
 * triggers the repaint.
 */
namespace mirel
{
namespace
{
    bool isBlackKey (int row)
    {
        // The second modulo keeps negative rows in 0 to 11: -1 gives 11.
        const auto pitchClass = ((row % 12) + 12) % 12;
        return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
    }
} // namespace

VerticalPianoComponent::VerticalPianoComponent() = default;

void VerticalPianoComponent::setRowRange (juce::Range<int> newRowRange)
{
    // Named with its class, since a plain call would come straight back here.
    MusicGridBase::setRowRange (newRowRange);
    repaint();
}

void VerticalPianoComponent::paint (juce::Graphics& g)
{
    // The keys are fixed black and white like a real keyboard; red shows only where no row lies.
    g.fillAll (juce::Colour (0xffff0000));
    g.setFont (juce::Font (12.0f));

    for (int row = 0; row < 128; ++row)
    {
        const auto band = getRowBounds (row);

        if (band.isEmpty())
            continue;

        g.setColour (isBlackKey (row) ? juce::Colours::black : juce::Colours::white);
        g.fillRect (band);

        if (row % 12 == 0)
        {
            g.setColour (juce::Colours::black);
            g.drawText (juce::MidiMessage::getMidiNoteName (row, true, true, 3), band,
                        juce::Justification::centred, false);
        }
    }
}
} // namespace mirel
