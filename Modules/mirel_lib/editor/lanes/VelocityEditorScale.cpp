/*
 * Draws the value range as right-aligned labels with a short tick at the top and bottom edges,
 * reading valueRange afresh on each paint.
 */
namespace mirel
{
VelocityEditorScale::VelocityEditorScale() = default;

void VelocityEditorScale::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto s = valueRange.getStart();
    const auto e = valueRange.getEnd();

    g.setColour (findColour (ThemeColourIds::panelColourId));
    g.fillRect (w - 10, 0, 10, 1);
    g.fillRect (w - 10, h - 1, 10, 1);

    g.setColour (findColour (NoteGridColourIds::lineColourId));
    g.setFont (juce::Font (14.0f));
    g.drawText (juce::String (e), 0, 1, w - 4, 20, juce::Justification::topRight, true);
    g.drawText (juce::String (s), 0, h - 21, w - 4, 20, juce::Justification::bottomRight, true);

    if (s < 0 && e > s)
    {
        // The distance from the top is the share of the range above zero: for -12 to 36 at height
        // 96 it is 36 * 96 / 48 = 72. The e > s test above keeps the divisor from being zero.
        const auto y = juce::roundToInt ((float)e * ((float)h / (float)(e - s)));
        g.drawText ("0", 0, y - 10, w - 4, 20, juce::Justification::centredRight, true);
    }
}
} // namespace mirel
