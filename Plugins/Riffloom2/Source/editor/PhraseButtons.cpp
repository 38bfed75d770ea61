/*
 * Keeps twelve toggle buttons acting as one choice: a click arrives in buttonClicked, which sets
 * the toggle state of the whole strip and then calls the listeners with the index. The callbacks
 * for right clicks and renames are copied into each button and do not pass through the strip's
 * listeners. Captions decide the widths, so changing them lays the strip out again.
 */
#include "editor/PhraseButtons.h"

PhraseButtons::PhraseButtons()
{
    for (int i = 0; i < numButtons; ++i)
    {
        auto* button = buttons.add (new mirel::BetterTextButton());
        addAndMakeVisible (button);
        button->setButtonText (juce::String (i));
        // The index travels with the button, so a callback that receives just the button can tell
        // which phrase it belongs to.
        button->index = i;
        button->addListener (this);
        button->setClickingTogglesState (true);
    }
}

PhraseButtons::~PhraseButtons()
{
    for (auto* button : buttons)
        button->removeListener (this);
}

void PhraseButtons::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void PhraseButtons::removeListener (Listener* listener) { listeners.remove (listener); }

void PhraseButtons::setSelectedPhrase (int n)
{
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setToggleState (i == n, juce::dontSendNotification);
}

void PhraseButtons::setButtonTexts (const juce::StringArray& texts)
{
    for (int i = 0; i < juce::jmin (texts.size(), numButtons); ++i)
    {
        // An open rename field keeps its text; the caption comes back when the rename ends.
        if (buttons[i]->isRenaming())
            continue;

        buttons[i]->setButtonText (texts[i]);
        buttons[i]->endRename (false, false);
    }

    resized();
}

void PhraseButtons::setTooltips (const juce::StringArray& tooltips)
{
    for (int i = 0; i < juce::jmin (tooltips.size(), numButtons); ++i)
        buttons[i]->setTooltip (tooltips[i]);
}

void PhraseButtons::setOnRightClick (std::function<void (mirel::BetterTextButton*)> callback)
{
    for (auto* button : buttons)
        button->onRightClick = callback;
}

void PhraseButtons::setOnTextChanged (std::function<void (mirel::BetterTextButton*, juce::String)> callback)
{
    for (auto* button : buttons)
        button->onTextChanged = callback;
}

void PhraseButtons::clickButton (int n)
{
    // OwnedArray gives nullptr for an index out of range, so such an n is ignored.
    if (auto* button = buttons[n])
        button->triggerClick();
}

void PhraseButtons::buttonClicked (juce::Button* button)
{
    const auto n = buttons.indexOf (dynamic_cast<mirel::BetterTextButton*> (button));
    // A click on the button already selected has just toggled it off; this switches it on again
    // before the listeners run.
    setSelectedPhrase (n);
    listeners.call ([n] (Listener& l) { l.phraseButtonClicked (n); });
}

void PhraseButtons::resized()
{
    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::row;
    box.flexWrap = juce::FlexBox::Wrap::noWrap;
    box.alignContent = juce::FlexBox::AlignContent::stretch;
    box.alignItems = juce::FlexBox::AlignItems::stretch;
    box.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    // A phrase number takes one share of the width, a name three.
    for (auto* button : buttons)
    {
        // "12" counts as short and takes one share; "Fog" has three characters and takes three.
        const auto isShort = button->getButtonText().length() < 3;
        box.items.add (juce::FlexItem (*button).withFlex (isShort ? 1.0f : 3.0f).withMinWidth (30.0f));
    }

    box.performLayout (getLocalBounds());
}
