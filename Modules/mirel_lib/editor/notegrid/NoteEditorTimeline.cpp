/*
 * Draws a ruler by stepping through the beats of the shown length and turning each beat's tick
 * into a pixel position. The setter stores the signature and both lengths and asks for a repaint;
 * paint derives everything else from them. Ticks at or past the phrase's length are drawn fainter,
 * and a light wash covers the phrase itself.
 */
namespace mirel
{
NoteEditorTimeline::NoteEditorTimeline()
{
    setOpaque (true);
    setBufferedToImage (true);
}

void NoteEditorTimeline::setTimeSignatureAndLengths (TimeSignature newTimeSignature, int phraseLength,
                                                     int shownLength)
{
    setTimeSignature (newTimeSignature);
    phraseLengthInTicks = phraseLength;
    shownLengthInTicks = shownLength;
    repaint();
}

void NoteEditorTimeline::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();
    g.fillAll (findColour (backgroundColourId));

    const auto numerator = timeSignature.numerator;
    // Ticks per beat with 960 to a quarter note: 4/4 gives 960 and 6/8 gives 480. A denominator of
    // zero or less gives 0, which the check below turns away before beat is used as a divisor.
    const auto beat =
        timeSignature.denominator > 0 ? (int)(4.0f / (float)timeSignature.denominator * 960.0f) : 0;

    // Before the first lengths arrive there is nothing to mark.
    if (shownLengthInTicks <= 0 || beat <= 0 || numerator <= 0)
        return;

    const auto text = findColour (textColourId);
    const auto mark = text.getBrightness() > 0.5f ? text.darker (0.4f) : text.brighter (0.4f);
    // At 800 pixels for 3840 shown ticks, a beat of 960 is 200 pixels wide.
    const auto beatWidth = (float)width / (float)shownLengthInTicks * (float)beat;
    const auto labelHeight = juce::jmax (0, height - 10);
    g.setFont (juce::Font (17.0f, juce::Font::plain));

    for (int k = 0; (float)k * (float)beat < (float)shownLengthInTicks; ++k)
    {
        const auto tick = (float)k * (float)beat;
        // Worked out from k each time, so rounding errors do not add up along the ruler.
        const auto x = juce::roundToInt ((float)k * beatWidth);
        const auto bar = k / numerator + 1;
        const auto beatInBar = k % numerator + 1;
        const auto beyond = tick >= (float)phraseLengthInTicks;
        juce::String label;
        auto drawLabel = true;

        if (beatInBar == 1)
        {
            label = juce::String (bar);
            g.setColour (beyond ? text.withAlpha ((juce::uint8)102) : mark);
            // At height 30 a bar mark starts at 21 and is 9 pixels tall; a beat mark starts at 24
            // and is 6 tall.
            const auto top = 3 * (height / 4);
            g.fillRect (x, top, 1, height - top);
        }
        else
        {
            label = juce::String (bar) + "." + juce::String (beatInBar);
            g.setColour (beyond ? mark.withAlpha ((juce::uint8)102) : mark);
            const auto top = 4 * (height / 5);
            g.fillRect (x, top, 1, height - top);
            drawLabel = beatWidth >= 40.0f;
        }

        if (!drawLabel)
            continue;

        // The first label is set from the left edge, since centred on x = 0 half of its box would
        // lie outside. A label exactly on the phrase's end is left out, as the triangle stands
        // there.
        if (k == 0)
            g.drawText (label, juce::Rectangle<int> (0, 0, 30, labelHeight), juce::Justification::centredLeft,
                        false);
        else if (tick != (float)phraseLengthInTicks)
            g.drawText (label, juce::Rectangle<int> (x - 15, 0, 30, labelHeight),
                        juce::Justification::centred, false);
    }

    const auto end = juce::roundToInt ((float)phraseLengthInTicks / (float)beat * beatWidth);
    juce::Path triangle;
    triangle.addTriangle ((float)end, 6.0f, (float)(end - 6), (float)(height / 2), (float)end,
                          (float)(height - 6));
    g.setColour (text.withAlpha ((juce::uint8)204));
    g.fillPath (triangle);
    g.setColour (text.withAlpha ((juce::uint8)13));
    g.fillRect (0, 0, end, height);
}
} // namespace mirel
