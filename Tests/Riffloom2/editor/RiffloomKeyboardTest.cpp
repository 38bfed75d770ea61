/*
 * Builds a 750-pixel-wide keyboard in known flat colours and checks where its keys lie, which
 * colour the octave highlight gives them and which pixels come out when it is painted. The
 * geometry tests ask the keyboard for positions; the painting test renders it to an image through
 * the fixture and reads one pixel per key. Colour changes are followed by sendLookAndFeelChange()
 * before the highlight colour is read, and key presses go through the fixture's MidiKeyboardState,
 * as MIDI input would.
 */
#include "editor/RiffloomKeyboard.h"
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** Equal up to one step per channel (blending rounds). */
void expectNear (juce::Colour actual, juce::Colour expected, const char* what)
{
    // The channels are compared as doubles, so the order of the operands does not matter: 254
    // against 255 passes, 253 against 255 fails.
    EXPECT_NEAR (actual.getRed(), expected.getRed(), 1) << what;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 1) << what;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 1) << what;
    EXPECT_NEAR (actual.getAlpha(), expected.getAlpha(), 1) << what;
}

constexpr juce::uint32 white = 0xffffffff, black = 0xff000000, keyDown = 0xffff0000, highlight = 0xff0000ff;

/** A keyboard of known colours: white keys, black keys, a red key-down overlay, no mouse-over
    overlay and no separator lines, so a probed pixel tells which colour a key has. */
struct KeyboardFixture
{
    KeyboardFixture()
    {
        keyboard.setColour (juce::MidiKeyboardComponent::whiteNoteColourId, juce::Colour (white));
        keyboard.setColour (juce::MidiKeyboardComponent::blackNoteColourId, juce::Colour (black));
        keyboard.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, juce::Colour (keyDown));
        keyboard.setColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId,
                            juce::Colours::transparentBlack);
        keyboard.setColour (juce::MidiKeyboardComponent::keySeparatorLineColourId,
                            juce::Colours::transparentBlack);
        keyboard.setColour (juce::MidiKeyboardComponent::shadowColourId, juce::Colours::transparentBlack);
        keyboard.setBounds (0, 0, 750, 60);
        // The 16-pixel key width and the lowest visible key 23 contradict a keyboard that shows
        // the whole range in 750 pixels. The tests rely on neither having an effect.
        keyboard.setKeyWidth (16.0f);
        keyboard.setLowestVisibleKey (23);
        keyboard.setVisible (true);
    }

    juce::Colour pixelOfNote (int note, float yFraction = 0.3f)
    {
        // The probe is the key's middle in x, from the keyboard's own geometry. For a white key
        // yFraction must reach below the black keys: 0.9 gives y 54, while the default 0.3 gives y
        // 18, inside a black key.
        const auto position = keyboard.getKeyPosition (note, 16.0f);
        const auto image = riffloom::test::renderToImage (keyboard);
        return image.getPixelAt (juce::roundToInt (position.getStart() + position.getLength() / 2.0f),
                                 juce::roundToInt (60.0f * yFraction));
    }

    // Declared before the keyboard, which takes it in its constructor: members are built in this
    // order and destroyed in reverse, so the state outlives the keyboard.
    juce::MidiKeyboardState state;
    RiffloomKeyboard keyboard{state};
};
} // namespace

TEST (RiffloomKeyboard, AllNotesFillTheWidthWhateverTheKeyWidth)
{
    KeyboardFixture f;
    const auto ratio = f.keyboard.getBlackNoteWidthProportion();

    // Notes 0 to 127 hold 75 white keys (ten octaves of 7, then C to G), so one is 750 / 75 = 10
    // wide, whatever width is passed in.
    EXPECT_FLOAT_EQ (f.keyboard.getKeyPosition (0, 99.0f).getStart(), 0.0f);
    EXPECT_FLOAT_EQ (f.keyboard.getKeyPosition (0, 99.0f).getLength(), 10.0f);
    EXPECT_FLOAT_EQ (f.keyboard.getKeyPosition (127, 16.0f).getEnd(), 750.0f) << "G of the top octave";
    // Note 61 is the C sharp of octave 5: 5 * 7 white keys of 10 put its octave at 350, and the
    // black key starts 0.6 of its own width left of the line between C and D.
    EXPECT_FLOAT_EQ (f.keyboard.getKeyPosition (61, 16.0f).getStart(),
                     350.0f + 10.0f * (1.0f - 0.6f * ratio));
    EXPECT_FLOAT_EQ (f.keyboard.getKeyPosition (61, 16.0f).getLength(), 10.0f * ratio);
    EXPECT_FLOAT_EQ (f.keyboard.getKeyPosition (70, 16.0f).getStart(),
                     350.0f + 10.0f * (6.0f - 0.3f * ratio));

    // Nothing scrolls, although the lowest visible key is 23.
    EXPECT_FLOAT_EQ (f.keyboard.getKeyStartPosition (0), 0.0f);
    EXPECT_FLOAT_EQ (f.keyboard.getTotalKeyboardWidth(), 750.0f);
}

TEST (RiffloomKeyboard, HighlightTintsOneOctaveTowardTheKeyDownColour)
{
    KeyboardFixture f;
    // An empty range at -1 stands for no highlight, so no note falls inside it.
    EXPECT_EQ (f.keyboard.getHighlightRange(), juce::Range<int> (-1, -1));
    EXPECT_EQ (f.keyboard.getTintedColour (juce::Colour (white), 0), juce::Colour (white))
        << "nothing highlighted";

    f.keyboard.sendLookAndFeelChange();
    EXPECT_EQ (f.keyboard.getHighlightColour(), juce::Colour (keyDown)) << "read from the key-down overlay";

    f.keyboard.setHighlightedOctave (0);
    EXPECT_EQ (f.keyboard.getHighlightRange(), juce::Range<int> (0, 12));
    f.keyboard.setHighlightedOctave (10);
    // The range is not cut at the last MIDI note, 127, so the top octave still spans twelve
    // numbers. Below, 127 is tinted and 119, just under the start, is not.
    EXPECT_EQ (f.keyboard.getHighlightRange(), juce::Range<int> (120, 132));

    const auto tinted = juce::Colour (black).interpolatedWith (juce::Colour (keyDown), 0.3f);
    EXPECT_EQ (f.keyboard.getTintedColour (juce::Colour (black), 127), tinted);
    EXPECT_EQ (f.keyboard.getTintedColour (juce::Colour (black), 119), juce::Colour (black));

    // A theme change moves the tint with it.
    f.keyboard.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, juce::Colour (highlight));
    f.keyboard.sendLookAndFeelChange();
    EXPECT_EQ (f.keyboard.getHighlightColour(), juce::Colour (highlight));
}

TEST (RiffloomKeyboard, PressedKeysInTheHighlightShowKeyDownOverTheTint)
{
    KeyboardFixture f;
    // The start is 350 + 10 * (1 - 0.6 * 0.5) = 357 and the width 10 * 0.5 = 5. Whole pixels keep
    // the edge columns probed at the end free of blending.
    f.keyboard.setBlackNoteWidthProportion (0.5f); // note 61 covers exactly x 357 to 362
    f.keyboard.sendLookAndFeelChange();
    f.keyboard.setHighlightedOctave (5); // notes 60 to 71

    // On a white key the tint is a translucent layer over the white, so the expected colour starts
    // from transparent white and is then laid over the key.
    const auto tintedWhite = juce::Colours::transparentWhite.interpolatedWith (juce::Colour (keyDown), 0.3f);
    expectNear (f.pixelOfNote (62, 0.9f), juce::Colour (white).overlaidWith (tintedWhite), "idle, tinted");
    EXPECT_EQ (f.pixelOfNote (50, 0.9f), juce::Colour (white)) << "idle, outside the highlight";

    const auto tintedBlack = juce::Colour (black).interpolatedWith (juce::Colour (keyDown), 0.3f);
    expectNear (f.pixelOfNote (61), tintedBlack, "flat black key: one colour, no lighter top");
    EXPECT_EQ (f.pixelOfNote (49), juce::Colour (black));

    f.state.noteOn (1, 62, 1.0f);
    f.state.noteOn (1, 61, 1.0f);
    EXPECT_EQ (f.pixelOfNote (62, 0.9f), juce::Colour (keyDown)) << "key-down replaces the tint";
    expectNear (f.pixelOfNote (61), tintedBlack.overlaidWith (juce::Colour (keyDown)), "pressed black key");

    // The pressed black key's outline is the untinted key colour.
    const auto image = riffloom::test::renderToImage (f.keyboard);
    EXPECT_EQ (image.getPixelAt (357, 10), juce::Colour (black));
    EXPECT_EQ (image.getPixelAt (361, 10), juce::Colour (black));
}
