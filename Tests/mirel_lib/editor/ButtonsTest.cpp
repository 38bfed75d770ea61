/*
 * Drives the mirel buttons without real input: made-up mouse events, key presses and file drags go
 * straight to the components, and the checks read back callbacks, toggle states, bounds and
 * rendered pixels. Some effects arrive later, so the tests flush them before looking, with
 * pumpMessages for the rename editor and handleUpdateNowIfNeeded for the choice rows. The choice
 * rows work on a small processor with one three-way parameter, and the file chooser tests share a
 * fixture with real files on disk.
 */
#include "GuiTestSupport.h"
#include "TestEnvironment.h"

#include <BinaryData.h>
#include <gtest/gtest.h>
#include <thread>

using riffloom::test::TestLookAndFeel;

namespace
{
const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);
} // namespace

//==============================================================================
TEST (IconButton, LeftPressClicksAtOnceRightPressOnlyCallsBack)
{
    mirel::IconButton button (BinaryData::plus_svg, BinaryData::plus_svgSize);
    button.setBounds (0, 0, 30, 30);
    button.setVisible (true);
    int clicks = 0, rightClicks = 0;
    button.onClick = [&] { ++clicks; };

    EXPECT_EQ (button.getName(), "Icon Button");
    EXPECT_FALSE (button.getWantsKeyboardFocus());

    // Press and release are sent separately to tell which one counts: the total is already 1 after
    // the press and must stay 1 after the release, or one click would act twice.
    button.mouseDown (riffloom::test::makeMouseEvent (button, 5, 5, leftButton));
    EXPECT_EQ (clicks, 1) << "fires on the press";
    button.mouseUp (riffloom::test::makeMouseEvent (button, 5, 5, leftButton));
    EXPECT_EQ (clicks, 1);

    riffloom::test::click (button, 5, 5, rightButton);
    EXPECT_EQ (clicks, 1) << "a right click without a callback does nothing";
    EXPECT_FALSE (button.isDown());

    button.onRightClick = [&] { ++rightClicks; };
    riffloom::test::click (button, 5, 5, rightButton);
    EXPECT_EQ (rightClicks, 1);
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (button.getState(), juce::Button::buttonNormal);
}

TEST (IconButton, IconIsRecolouredByStateAndCanHideWhileOff)
{
    TestLookAndFeel lf;
    mirel::IconButton button (BinaryData::minus_svg, BinaryData::minus_svgSize);
    button.setLookAndFeel (&lf);
    button.setBounds (0, 0, 34, 34);
    button.setClickingTogglesState (true);

    // Renders anew on every call, so each reading shows the state set just before it. The pixel is
    // the middle of the 34 by 34 button, where the icon is drawn over the box.
    const auto centre = [&] { return riffloom::test::renderToImage (button).getPixelAt (17, 17); };

    EXPECT_EQ (centre(), juce::Colour (TestLookAndFeel::text)) << "off: text colour";
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (centre(), juce::Colour (TestLookAndFeel::highlightedText)) << "on: highlighted text";
    // The toggle is still on here, so this also shows that the disabled colour wins over the
    // highlighted one.
    button.setEnabled (false);
    EXPECT_EQ (centre(), juce::Colour (TestLookAndFeel::disabledText));

    button.setEnabled (true);
    button.iconOnlyWhenOn = true;
    button.setToggleState (false, juce::dontSendNotification);
    EXPECT_EQ (centre(), juce::Colour (TestLookAndFeel::element)) << "only the box while off";
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (centre(), juce::Colour (TestLookAndFeel::highlightedText));

    button.setLookAndFeel (nullptr);
}

//==============================================================================
struct FileChooserButtonFixture : public ::testing::Test
{
    // Sets up one path for each kind of answer: two files whose names differ only in case, which
    // needs a case-sensitive file system, a file with another suffix, and a directory whose suffix
    // fits. The MIDI files hold just four bytes, so accepting them cannot depend on parsing their
    // contents.
    FileChooserButtonFixture()
    {
        folder = riffloom::test::makeTemporaryFolder ("drops");
        song = folder.getChildFile ("song.mid");
        song.replaceWithText ("MThd");
        shout = folder.getChildFile ("Song.MID");
        shout.replaceWithText ("MThd");
        folder.getChildFile ("notes.txt").replaceWithText ("x");
        folder.getChildFile ("folder.mid").createDirectory();

        // Every report is appended, so a test can check how often the callback ran as well as what
        // it was given.
        button.setChooserSettings (folder, {".mid", ".midi"}, "Please select a MIDI file...");
        button.onFileChosen = [this] (juce::String path) { reported.add (path); };
    }

    juce::String path (const char* name) const { return folder.getChildFile (name).getFullPathName(); }

    mirel::FileChooserIconButton button{BinaryData::fileimport_svg, BinaryData::fileimport_svgSize};
    juce::File folder, song, shout;
    juce::StringArray reported;
};

TEST_F (FileChooserButtonFixture, AcceptsOneRegularFileWithAnySuffixCase)
{
    EXPECT_EQ (button.getFilePatterns(), "*.mid,*.midi");

    struct Case
    {
        juce::StringArray files;
        bool accepted;
    };
    // The rejected rows each break one condition: two files at once, none at all, a wrong suffix,
    // a directory, a path that does not exist, and a bare name instead of a full path.
    const Case cases[] = {
        {{path ("song.mid")}, true},
        {{path ("Song.MID")}, true},
        {{path ("song.mid"), path ("Song.MID")}, false},
        {{}, false},
        {{path ("notes.txt")}, false},
        {{path ("folder.mid")}, false},
        {{path ("missing.mid")}, false},
        {{"song.mid"}, false},
    };

    for (const auto& k : cases)
        EXPECT_EQ (button.isInterestedInFileDrag (k.files), k.accepted) << k.files.joinIntoString (";");
}

TEST_F (FileChooserButtonFixture, DropReportsAtOnceAndHoverLightsTheButton)
{
    // The toggle state serves as the hover light. Leaving and dropping must both switch it off,
    // because the drop below comes without a fileDragExit.
    button.fileDragEnter ({path ("song.mid")}, 1, 1);
    EXPECT_TRUE (button.getToggleState());
    button.fileDragExit ({path ("song.mid")});
    EXPECT_FALSE (button.getToggleState());

    button.fileDragEnter ({path ("Song.MID")}, 1, 1);
    button.filesDropped ({path ("Song.MID")}, 1, 1);
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (reported, juce::StringArray (path ("Song.MID")));

    // No isInterestedInFileDrag call comes first, so filesDropped has to turn the directory down
    // by itself. The one entry still in the list is the earlier drop.
    button.filesDropped ({path ("folder.mid")}, 1, 1);
    EXPECT_EQ (reported.size(), 1) << "a directory is never reported";
}

TEST_F (FileChooserButtonFixture, ChooserResultIsReportedOnlyForAnExistingFile)
{
    // The empty string is what a cancelled dialog hands over; the other two are a directory and a
    // path where nothing exists.
    for (const auto& cancelledOrBad : {juce::String(), path ("folder.mid"), path ("missing.mid")})
        button.chooserFinished (cancelledOrBad);
    EXPECT_TRUE (reported.isEmpty());

    // This suffix is in neither pattern and would be refused as a drop, but a chooser result only
    // has to be an existing regular file.
    button.chooserFinished (path ("notes.txt"));
    EXPECT_EQ (reported, juce::StringArray (path ("notes.txt"))) << "the dialog's own filter chose it";
}

//==============================================================================
TEST (BetterTextButton, RightClickCallsBackWithoutToggling)
{
    mirel::BetterTextButton button;
    // With toggling on, a right click treated like an ordinary one would flip the state, which the
    // last check on this button would catch.
    button.setClickingTogglesState (true);
    button.setBounds (0, 0, 60, 20);
    button.setVisible (true);
    mirel::BetterTextButton* reportedButton = nullptr;
    button.onRightClick = [&] (mirel::BetterTextButton* b) { reportedButton = b; };

    // A button that stands alone keeps -1; buttons in a choice row carry their position instead.
    EXPECT_EQ (button.index, -1);
    riffloom::test::click (button, 5, 5, rightButton);
    EXPECT_EQ (reportedButton, &button);
    EXPECT_FALSE (button.getToggleState());

    // The default callbacks do nothing.
    mirel::BetterTextButton plain;
    riffloom::test::click (plain, 5, 5, rightButton);
}

TEST (BetterTextButton, RenameReportsTypedTextOnReturnAndOldTextOnEscape)
{
    struct Case
    {
        int key;
        const char* reported;
    };

    for (const auto& k :
         {Case{juce::KeyPress::returnKey, "Chorus"}, Case{juce::KeyPress::escapeKey, "Intro"}})
    {
        mirel::BetterTextButton button;
        button.setBounds (0, 0, 80, 20);
        button.setButtonText ("Intro");
        juce::StringArray names;
        button.onTextChanged = [&] (mirel::BetterTextButton* b, juce::String text)
        {
            EXPECT_EQ (b, &button);
            names.add (text);
        };

        // The old text moves from the button into the label's editor, so the button itself is
        // blank while the rename runs.
        button.showEditor();
        EXPECT_EQ (button.getButtonText(), "");
        ASSERT_TRUE (button.getRenameLabel().isVisible());
        auto* editor = button.getRenameLabel().getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getText(), "Intro");

        editor->setText ("Chorus", false); // typed while the field has focus
        editor->keyPressed (juce::KeyPress (k.key));
        // JUCE's text editor posts Return and Escape as messages instead of acting on them inside
        // keyPressed, so nothing is reported until the loop has run.
        riffloom::test::pumpMessages();

        // Joining the names also catches a double report, which would read "Chorus|Chorus".
        EXPECT_EQ (names.joinIntoString ("|"), k.reported);
        EXPECT_TRUE (button.getRenameLabel().isVisible()) << "the owner ends the rename";

        // Even after Return the button gets "Intro" back: with these arguments the typed text is
        // dropped, and the owner knows it only from the callback.
        button.endRename (false, true);
        EXPECT_EQ (button.getButtonText(), "Intro");
        EXPECT_FALSE (button.getRenameLabel().isVisible());
    }
}

//==============================================================================
namespace
{
// The base answers every framework question; only the block and MIDI answers are left.
struct ChoiceProcessor : public mirel::BaseEffectProcessor
{
    // The default index 1 selects "Poly". Three choices lie at 0, 0.5 and 1 on the normalised
    // scale, and those are the values the click test compares with.
    ChoiceProcessor()
        : state (*this, nullptr, "state",
                 {std::make_unique<juce::AudioParameterChoice> (
                     "mode", "Mode", juce::StringArray{"Mono", "Poly", "Chords"}, 1)})
    {
    }

    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    // Tests declare the processor before the row that is built on this state, so the row is
    // destroyed first.
    juce::AudioProcessorValueTreeState state;
};

std::vector<bool> toggles (const mirel::ParameterChoiceButtons& row)
{
    std::vector<bool> result;
    for (int i = 0; i < row.getNumButtons(); ++i)
        result.push_back (row.getButton (i)->getToggleState());
    return result;
}
} // namespace

TEST (ParameterChoiceButtons, NeighboursShareTheirBorderPixel)
{
    ChoiceProcessor processor;
    mirel::ParameterChoiceButtons row ("mode", processor.state, {"Mono", "Poly", "Chords"});

    row.setBounds (0, 0, 300, 20);
    // Thirds of 300 have edges at 0, 100, 200 and 300. Every button after the first starts one
    // pixel early and is one pixel wider, so the second covers 99 to 199 and shares pixel 99 with
    // the first.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (row.getButton (i)->getBounds(),
                   juce::Rectangle<int> (std::array{0, 99, 199}[(size_t)i], 0,
                                         std::array{100, 101, 101}[(size_t)i], 20));

    // The row is now taller than wide and stacks its buttons without being told to; the same
    // numbers apply along the other axis.
    row.setBounds (0, 0, 20, 300);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (row.getButton (i)->getBounds(),
                   juce::Rectangle<int> (0, std::array{0, 99, 199}[(size_t)i], 20,
                                         std::array{100, 101, 101}[(size_t)i]));

    row.setBounds (0, 0, 300, 20);
    // The gap comes off both ends of a button along the row's direction only. In the vertical case
    // the middle button spans 8 pixels from 5, so 4 off each end leaves a height of 0 at 9. In the
    // horizontal case the middle one shrinks from 99 and 101 wide to 103 and 93 wide.
    row.setGap (4);
    row.setOrientation (1);
    EXPECT_EQ (row.getButton (1)->getBounds(), juce::Rectangle<int> (0, 9, 300, 0)) << "forced vertical";
    row.setOrientation (0);
    EXPECT_EQ (row.getButton (0)->getBounds(), juce::Rectangle<int> (4, 0, 92, 20));
    EXPECT_EQ (row.getButton (1)->getBounds(), juce::Rectangle<int> (103, 0, 93, 20));
    EXPECT_EQ (row.getButton (2)->getBounds(), juce::Rectangle<int> (203, 0, 93, 20));
}

TEST (ParameterChoiceButtons, ClicksSetTheParameterAndButtonsFollowIt)
{
    ChoiceProcessor processor;
    auto* parameter = processor.state.getParameter ("mode");
    mirel::ParameterChoiceButtons row ("mode", processor.state, {"Mono", "Poly", "Chords"});
    row.setBounds (0, 0, 300, 20);

    EXPECT_EQ (toggles (row), (std::vector<bool>{false, true, false})) << "starts from the parameter";

    row.getButton (1)->triggerClick();
    row.handleUpdateNowIfNeeded();
    EXPECT_EQ (toggles (row), (std::vector<bool>{false, true, false})) << "the selected button stays on";
    EXPECT_FLOAT_EQ (parameter->getValue(), 0.5f);

    // Index 2 of three choices is 2 / 2 = 1.0 on the normalised scale. The row's pending update is
    // run by hand because no message loop is running here.
    riffloom::test::click (*row.getButton (2), 5, 5);
    row.handleUpdateNowIfNeeded();
    EXPECT_FLOAT_EQ (parameter->getValue(), 1.0f);
    EXPECT_EQ (toggles (row), (std::vector<bool>{false, false, true}));

    // Host automation arrives on another thread; only the message thread touches the buttons.
    std::thread automation ([parameter] { parameter->setValueNotifyingHost (0.0f); });
    automation.join();
    // The parameter has changed by now, but the buttons still show the old choice: the other
    // thread only left an update pending. The next call carries it out on this thread, and only
    // then do they follow.
    EXPECT_EQ (toggles (row), (std::vector<bool>{false, false, true}));
    row.handleUpdateNowIfNeeded();
    EXPECT_EQ (toggles (row), (std::vector<bool>{true, false, false}));
}

TEST (ParameterChoiceButtons, ColoursTextsAndCallbacksReachEveryButton)
{
    ChoiceProcessor processor;
    mirel::ParameterChoiceButtons row ("mode", processor.state, {"Mono", "Poly", "Chords"});

    // findColour does not ask parent components by default, so finding the colour on a button
    // shows that the row passed it on.
    row.setColour (juce::TextButton::buttonOnColourId, juce::Colours::orange);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (row.getButton (i)->findColour (juce::TextButton::buttonOnColourId), juce::Colours::orange);

    // A list shorter than the row changes only the buttons it reaches, so the third keeps its
    // text.
    row.setChoiceTexts ({"One", "Two"});
    EXPECT_EQ (row.getButton (0)->getButtonText(), "One");
    EXPECT_EQ (row.getButton (2)->getButtonText(), "Chords");

    // A list longer than the row is cut off: the fourth tooltip has no button to go to.
    row.setTooltips ({"a", "b", "c", "d"});
    EXPECT_EQ (row.getButton (2)->getTooltip(), "c");

    int rightClicks = 0;
    // Adding up the index instead of counting calls checks the sender too: one click on the last
    // button gives 2, while a button without a position would give -1.
    row.setOnRightClick ([&] (mirel::BetterTextButton* b) { rightClicks += b->index; });
    riffloom::test::click (*row.getButton (2), 5, 5, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (rightClicks, 2);
}

TEST (ParameterChoiceButtons, NoChoicesAndMissingParameterAreHarmless)
{
    ChoiceProcessor processor;
    mirel::ParameterChoiceButtons empty ("mode", processor.state, {});
    // Setting a size runs the layout with no buttons to share the space between.
    empty.setBounds (0, 0, 100, 20);
    EXPECT_EQ (empty.getNumButtons(), 0);

    mirel::ParameterChoiceButtons unbound ("nothing", processor.state, {"A", "B"});
    unbound.setBounds (0, 0, 100, 20);
    // The state has no parameter of that name, so the click has no value to set, and no change
    // comes back to switch the other button off.
    riffloom::test::click (*unbound.getButton (1), 5, 5);
    EXPECT_EQ (toggles (unbound), (std::vector<bool>{true, true})) << "clicked on, nothing set";
}
