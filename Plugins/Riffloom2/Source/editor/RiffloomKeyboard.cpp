/*
 * Lays out and paints a keyboard whose keys are measured against its own width, with one range of
 * notes tinted. getKeyPosition() gives the framework each key's place, and the two draw methods
 * then paint the area they are handed. Both start from getTintedColour() and then apply the
 * pressed and hover colours, in that order. setHighlightedOctave() and lookAndFeelChanged() supply
 * the range and the colour that the tint reads.
 */
#include "editor/RiffloomKeyboard.h"

namespace
{
// Ten full octaves (notes 0 to 119) hold 70 white keys, and notes 120 to 127 add five more.
constexpr int numWhiteKeys = 75; // notes 0 to 127

bool isBlackNote (int note) { return juce::MidiMessage::isMidiNoteBlack (note); }
} // namespace

RiffloomKeyboard::RiffloomKeyboard (juce::MidiKeyboardState& keyboardState)
    : juce::MidiKeyboardComponent (keyboardState, horizontalKeyboard)
{
    setScrollButtonsVisible (false);
}

RiffloomKeyboard::~RiffloomKeyboard() = default;

void RiffloomKeyboard::setHighlightedOctave (int n)
{
    // The end is exclusive: n = 2 gives 24 to 36, so notes 24 to 35 are tinted. A negative n gives
    // a negative start, which isHighlighted() treats as no tint.
    const auto start = 12 * n;
    highlightRange = {start, juce::jmax (start, start + 12)};
    repaint();
}

bool RiffloomKeyboard::isHighlighted (int note) const noexcept
{
    return highlightRange.getStart() >= 0 && highlightRange.contains (note);
}

juce::Colour RiffloomKeyboard::getTintedColour (juce::Colour colour, int note) const
{
    return isHighlighted (note) ? colour.interpolatedWith (highlightColour, 0.3f) : colour;
}

void RiffloomKeyboard::lookAndFeelChanged()
{
    highlightColour = findColour (keyDownOverlayColourId);
    juce::MidiKeyboardComponent::lookAndFeelChanged();
}

juce::Range<float> RiffloomKeyboard::getKeyPosition (int midiNoteNumber, float) const
{
    // The owner's key width is ignored: a 75th of the width makes notes 0 to 127 fill the keyboard.
    const auto w = (float)getWidth() / (float)numWhiteKeys;
    const auto ratio = getBlackNoteWidthProportion();
    // Left edges within an octave, in white-key widths from its first key. A black key straddles
    // the line between two white ones: at a ratio of 0.7 the first starts at 0.58 and ends at
    // 1.28.
    const float positionInOctave[] = {
        0.0f, 1.0f - 0.6f * ratio, 1.0f, 2.0f - 0.4f * ratio, 2.0f, 3.0f, 4.0f - 0.7f * ratio,
        4.0f, 5.0f - 0.5f * ratio, 5.0f, 6.0f - 0.3f * ratio, 6.0f};

    // A negative note would give a negative remainder and index outside the table.
    const auto note = juce::jmax (0, midiNoteNumber);
    // Seven white keys per octave: note 61 at a ratio of 0.7 starts at 0.58 + 5 * 7 = 35.58 key
    // widths.
    const auto start = w * positionInOctave[note % 12] + (float)(note / 12) * 7.0f * w;
    const auto width = isBlackNote (note) ? ratio * w : w;
    return {start, start + juce::jmax (0.0f, width)};
}

void RiffloomKeyboard::drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                      bool isDown, bool isOver, juce::Colour lineColour,
                                      juce::Colour textColour)
{
    // An untinted key stays fully transparent, so the background already painted shows through.
    auto c = getTintedColour (juce::Colours::transparentWhite, midiNoteNumber);

    // Being pressed replaces the tint here, whereas drawBlackNote() lays the pressed colour over
    // it.
    if (isDown)
        c = findColour (keyDownOverlayColourId);

    if (isOver)
        c = c.overlaidWith (findColour (mouseOverKeyOverlayColourId));

    g.setColour (c);
    g.fillRect (area);

    const auto keyOrientation = getOrientation();
    const auto text = getWhiteNoteText (midiNoteNumber);

    if (text.isNotEmpty())
    {
        g.setColour (textColour);
        g.setFont (juce::Font (juce::jmin (12.0f, getKeyWidth() * 0.9f)).withHorizontalScale (0.8f));

        if (keyOrientation == horizontalKeyboard)
            g.drawText (text, area.withTrimmedBottom (2.0f), juce::Justification::centredBottom, false);
        else if (keyOrientation == verticalKeyboardFacingLeft)
            g.drawText (text, area.reduced (2.0f), juce::Justification::centredLeft, false);
        else
            g.drawText (text, area.reduced (2.0f), juce::Justification::centredRight, false);
    }

    if (lineColour.isTransparent())
        return;

    g.setColour (lineColour);

    if (keyOrientation == horizontalKeyboard)
        g.fillRect (area.withWidth (1.0f));
    else if (keyOrientation == verticalKeyboardFacingLeft)
        g.fillRect (area.withHeight (1.0f));
    else
        g.fillRect (area.removeFromBottom (1.0f));

    // Each white key draws only its starting edge, so the last one in the range must also draw the
    // closing line, one pixel beyond its area.
    if (midiNoteNumber == getRangeEnd())
    {
        if (keyOrientation == horizontalKeyboard)
            g.fillRect (area.expanded (1.0f, 0).removeFromRight (1.0f));
        else if (keyOrientation == verticalKeyboardFacingLeft)
            g.fillRect (area.expanded (0, 1.0f).removeFromBottom (1.0f));
        else
            g.fillRect (area.expanded (0, 1.0f).removeFromTop (1.0f));
    }
}

void RiffloomKeyboard::drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                      bool isDown, bool isOver, juce::Colour noteFillColour)
{
    auto c = getTintedColour (noteFillColour, midiNoteNumber);

    if (isDown)
        c = c.overlaidWith (findColour (keyDownOverlayColourId));

    if (isOver)
        c = c.overlaidWith (findColour (mouseOverKeyOverlayColourId));

    g.setColour (c);
    g.fillRect (area);

    // Flat keys: a pressed key gets an outline in the plain key colour, an idle one no lighter top.
    if (isDown)
    {
        g.setColour (noteFillColour);
        g.drawRect (area);
    }
}
