#pragma once

#include <mirel_lib/mirel_lib.h>

/**
    The strip of twelve phrase buttons above the piano roll, one per phrase, the current one shown
    selected. A click selects the clicked button at once and then reports its phrase index to the
    listeners; the editor makes that phrase current and later selects it again after its reload.

    The editor gives the buttons their texts, tooltips, right-click action and rename action; the
    strip hands them to its buttons and lays the buttons out, three times wider for texts of three
    characters or more. Each button's index field holds its phrase index.

    Message thread only.
*/
class PhraseButtons : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int numButtons = 12;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void phraseButtonClicked (int phraseIndex) = 0;
    };

    PhraseButtons();
    ~PhraseButtons() override;

    /** Adds a listener once; null is ignored. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Button n on, every other off, without notification. */
    void setSelectedPhrase (int n);

    /** Button i takes text i and hides its rename field; texts beyond the twelfth are ignored and
        buttons without a text keep theirs. A button whose rename field is open keeps it open with
        what is typed (a reload must not end a rename). Lays the strip out again. */
    void setButtonTexts (const juce::StringArray& texts);

    /** Button i takes tooltip i; texts beyond the twelfth are ignored. */
    void setTooltips (const juce::StringArray& tooltips);

    void setOnRightClick (std::function<void (mirel::BetterTextButton*)> callback);
    void setOnTextChanged (std::function<void (mirel::BetterTextButton*, juce::String)> callback);

    /** Clicks button n later, through the message queue. */
    void clickButton (int n);

    /** Button n, or nullptr outside 0..11. */
    mirel::BetterTextButton* getButton (int n) const noexcept { return buttons[n]; }

    void buttonClicked (juce::Button* button) override;
    void resized() override;

private:
    juce::OwnedArray<mirel::BetterTextButton> buttons;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhraseButtons)
};
