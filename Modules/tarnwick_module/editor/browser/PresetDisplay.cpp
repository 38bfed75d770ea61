/*
 * Holds a copy of the last record given to setPreset() and draws it as text at fixed heights.
 * Captions and their values are 15 pixels apart and blocks 30, all measured at text baselines.
 */
namespace tarnwick
{
PresetDisplay::PresetDisplay() = default;

PresetDisplay::~PresetDisplay() = default;

void PresetDisplay::setPreset (const PresetRecord& record)
{
    preset = record;
    repaint();
}

void PresetDisplay::paint (juce::Graphics& g)
{
    // Leaves before the background is filled, so the parent shows through.
    if (preset.name.isEmpty())
        return;

    g.fillAll (findColour (ThemeColourIds::backgroundColourId));

    const auto line = [&g, this] (int colourId, const juce::String& text, int baseline)
    {
        g.setColour (findColour (colourId));
        g.drawSingleLineText (text, 10, baseline);
    };

    // The name is drawn without the helper above, which takes a colour id, because its colour is
    // computed against the background.
    g.setColour (TarnwickLookAndFeel::readableOn (findColour (ThemeColourIds::backgroundColourId),
                                                  findColour (ThemeColourIds::primaryColourId),
                                                  findColour (ThemeColourIds::highlightedTextColourId)));
    g.drawSingleLineText (preset.name, 10, 20);
    line (ThemeColourIds::highlightedTextColourId, "by " + preset.author, 35);
    line (ThemeColourIds::textColourId, "Categories", 65);
    line (ThemeColourIds::highlightedTextColourId, preset.categories.joinIntoString (", "), 80);
    line (ThemeColourIds::textColourId, "Description", 110);

    g.setColour (findColour (ThemeColourIds::highlightedTextColourId));
    // The wrap width leaves 10 pixels on each side, 170 of 190, and stays at least 1 when the
    // component is narrower than that.
    g.drawMultiLineText (preset.description, 10, 125, juce::jmax (1, getWidth() - 20),
                         juce::Justification::left);
}
} // namespace tarnwick
