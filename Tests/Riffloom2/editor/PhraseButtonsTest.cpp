/*
 * Drives the strip of phrase buttons without an editor around it: selection by click, texts and
 * tooltips, the rename field and the sharing out of the width. Clicks travel through the message
 * queue, so a test triggers one, pumps the messages and then looks at what a recording listener
 * noted. The tests also hold the strip to its tolerance of duplicate and null listeners, of lists
 * that are too long or too short, and of an index past the last button.
 */
#include "editor/PhraseButtons.h"
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct RecordingListener : public PhraseButtons::Listener
{
    explicit RecordingListener (PhraseButtons& b)
        : buttons (b)
    {
    }

    void phraseButtonClicked (int index) override
    {
        clicked.add (index);
        // What the strip shows when the listener runs.
        selectedWhenCalled.clear();
        // The toggle states are read during the callback, not after it, because the order matters:
        // the strip has to finish its selection before it reports. The list is emptied first, so
        // it describes the latest click alone.
        for (int i = 0; i < PhraseButtons::numButtons; ++i)
            if (buttons.getButton (i)->getToggleState())
                selectedWhenCalled.add (i);
    }

    PhraseButtons& buttons;
    juce::Array<int> clicked, selectedWhenCalled;
};

juce::StringArray numbers()
{
    juce::StringArray texts;
    for (int i = 1; i <= 12; ++i)
        texts.add (juce::String (i));
    return texts;
}
} // namespace

TEST (PhraseButtons, ClickSelectsOnlyTheClickedButtonBeforeListenersRun)
{
    PhraseButtons strip;
    RecordingListener listener (strip);
    strip.addListener (&listener);
    // Adding the same listener again must not double its calls, and the null after it must be
    // ignored; otherwise the single 5 expected below would come twice or the click would crash.
    strip.addListener (&listener); // once only
    strip.addListener (nullptr);
    strip.setSelectedPhrase (2);

    strip.getButton (5)->triggerClick();
    riffloom::test::pumpMessages();
    EXPECT_EQ (listener.clicked, juce::Array<int> ({5}));
    EXPECT_EQ (listener.selectedWhenCalled, juce::Array<int> ({5}));

    // The selected button stays selected and still reports.
    strip.getButton (5)->triggerClick();
    // A second click on a toggling button would normally switch it off. Here it must stay on, yet
    // the listener still gets its call, so the record grows from one 5 to two.
    riffloom::test::pumpMessages();
    EXPECT_EQ (listener.clicked, juce::Array<int> ({5, 5}));
    EXPECT_EQ (listener.selectedWhenCalled, juce::Array<int> ({5}));

    strip.clickButton (7);
    EXPECT_EQ (listener.clicked.size(), 2) << "clickButton goes through the message queue";
    riffloom::test::pumpMessages();
    EXPECT_EQ (listener.clicked.getLast(), 7);
    strip.clickButton (12); // no such button: nothing happens
    riffloom::test::pumpMessages();
    EXPECT_EQ (listener.clicked.size(), 3);
}

TEST (PhraseButtons, StartsNumberedFromZeroWithIndicesAndTogglingButtons)
{
    PhraseButtons strip;
    for (int i = 0; i < PhraseButtons::numButtons; ++i)
    {
        EXPECT_EQ (strip.getButton (i)->getButtonText(), juce::String (i));
        EXPECT_EQ (strip.getButton (i)->index, i);
        EXPECT_TRUE (strip.getButton (i)->getClickingTogglesState());
    }
}

TEST (PhraseButtons, TextsAndTooltipsIgnoreExtrasAndKeepMissingOnes)
{
    PhraseButtons strip;
    auto texts = numbers();
    texts.add ("thirteenth");
    strip.setButtonTexts (texts);
    EXPECT_EQ (strip.getButton (11)->getButtonText(), "12");

    strip.setButtonTexts ({"Intro", "Verse"});
    EXPECT_EQ (strip.getButton (0)->getButtonText(), "Intro");
    EXPECT_EQ (strip.getButton (2)->getButtonText(), "3") << "no text in the list: unchanged";

    strip.setTooltips ({"first"});
    EXPECT_EQ (strip.getButton (0)->getTooltip(), "first");
    EXPECT_EQ (strip.getButton (1)->getTooltip(), "");
}

TEST (PhraseButtons, SetButtonTextsLeavesAnOpenRenameOpenAndEndsAClosedOne)
{
    PhraseButtons strip;
    strip.setBounds (0, 0, 600, 20);
    juce::String renamedTo;
    int renamedIndex = -1;
    strip.setOnTextChanged (
        [&] (mirel::BetterTextButton* b, juce::String text)
        {
            renamedIndex = b->index;
            renamedTo = text;
        });
    int rightClicked = -1;
    strip.setOnRightClick ([&] (mirel::BetterTextButton* b) { rightClicked = b->index; });

    // A reload while a name is typed: the field stays open with its text, nothing is reported.
    auto* button = strip.getButton (3);
    button->showEditor();
    auto* field = button->getRenameLabel().getCurrentTextEditor();
    ASSERT_NE (field, nullptr);
    field->setText ("Cho", false);
    strip.setButtonTexts (numbers());
    EXPECT_TRUE (button->getRenameLabel().isVisible());
    EXPECT_EQ (button->getRenameLabel().getCurrentTextEditor(), field);
    EXPECT_EQ (field->getText(), "Cho");
    EXPECT_EQ (renamedIndex, -1);

    // The false means that the typed text is kept, not thrown away, so this close counts as a
    // commit and runs the callback that the reload above must not have run.
    button->getRenameLabel().hideEditor (false);
    EXPECT_EQ (renamedIndex, 3);
    EXPECT_EQ (renamedTo, "Cho");

    // Once the field has closed, the next texts end the rename.
    strip.setButtonTexts (numbers());
    EXPECT_FALSE (button->getRenameLabel().isVisible());
    EXPECT_EQ (button->getButtonText(), "4");

    riffloom::test::click (*strip.getButton (9), 2, 2, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (rightClicked, 9);
}

TEST (PhraseButtons, NamedPhrasesGetThreeSharesOfTheWidth)
{
    PhraseButtons strip;
    strip.setBounds (0, 0, 840, 20);

    strip.setButtonTexts (numbers());
    // All names are short here, so each button has one share: 840 / 12 = 70 pixels.
    for (int i = 0; i < PhraseButtons::numButtons; ++i)
        EXPECT_EQ (strip.getButton (i)->getBounds(), juce::Rectangle<int> (70 * i, 0, 70, 20)) << i;

    // "12" is short, "Verse" long: every button starts from its 30-pixel minimum and the rest of the
    // width goes out in shares of 1 and 3.
    auto texts = numbers();
    texts.set (4, "Verse");
    strip.setButtonTexts (texts);
    // Twelve minimum widths take 360 of the 840 pixels and leave 480. Eleven short names and one
    // long one make 11 + 3 = 14 shares of about 34 pixels, so "Verse" gets about 103 extra and the
    // others 34. The checks allow a few pixels because widths are whole numbers, but the last
    // button must still end exactly at 840.
    const auto extraOf = [&] (int i) { return strip.getButton (i)->getWidth() - 30; };
    EXPECT_NEAR (extraOf (4), 3 * extraOf (0), 3);
    EXPECT_NEAR (extraOf (11), extraOf (0), 1);
    EXPECT_EQ (strip.getButton (11)->getRight(), 840);

    texts.set (4, "Abc");
    strip.setButtonTexts (texts);
    EXPECT_NEAR (extraOf (4), 3 * extraOf (0), 3) << "three characters count as long";

    // Narrow strip: no button below 30 pixels.
    strip.setBounds (0, 0, 380, 20);
    for (int i = 0; i < PhraseButtons::numButtons; ++i)
        EXPECT_GE (strip.getButton (i)->getWidth(), 30) << i;
}
