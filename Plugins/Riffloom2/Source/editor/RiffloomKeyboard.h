#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

/**
    An on-screen keyboard whose 128 keys always fill its width (no scrolling), with flat black keys
    and one tinted range of notes: the input keyboard tints the keyswitch octave.

    The tint goes 0.3 of the way toward the key-down overlay colour, re-read whenever the
    look-and-feel changes, so it follows the theme. Everything else (playing with the mouse, labels,
    the refresh timer) is the framework's keyboard. Message thread only.
*/
class RiffloomKeyboard : public juce::MidiKeyboardComponent
{
public:
    explicit RiffloomKeyboard (juce::MidiKeyboardState& keyboardState);
    ~RiffloomKeyboard() override;

    /** Tints notes 12 n to 12 n + 11 and repaints. */
    void setHighlightedOctave (int n);

    /** Notes start <= note < end are tinted; none while start < 0. */
    juce::Range<int> getHighlightRange() const noexcept { return highlightRange; }
    juce::Colour getHighlightColour() const noexcept { return highlightColour; }

    /** The colour moved 0.3 toward the highlight colour for a tinted note, else unchanged. */
    juce::Colour getTintedColour (juce::Colour colour, int note) const;

    void lookAndFeelChanged() override;
    juce::Range<float> getKeyPosition (int midiNoteNumber, float keyWidth) const override;

protected:
    void drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                        bool isOver, juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                        bool isOver, juce::Colour noteFillColour) override;

private:
    bool isHighlighted (int note) const noexcept;

    juce::Colour highlightColour{juce::Colours::transparentBlack};
    juce::Range<int> highlightRange{-1, -1};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RiffloomKeyboard)
};
