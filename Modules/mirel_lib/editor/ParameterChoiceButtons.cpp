/*
 * Keeps a strip of buttons and a plugin parameter in step. A click sets the parameter in
 * buttonClicked; the parameter's listener callback then stores the new index and posts an async
 * update, and handleAsyncUpdate switches the buttons on the message thread. Host changes come back
 * along the same path, so the button that was on before a click goes off only when that update
 * runs.
 */
namespace mirel
{
ParameterChoiceButtons::ParameterChoiceButtons (juce::String id, juce::AudioProcessorValueTreeState& s,
                                                juce::StringArray choices)
    : parameterId (std::move (id))
    , state (s)
{
    setBufferedToImage (true);
    state.addParameterListener (parameterId, this);

    for (int i = 0; i < choices.size(); ++i)
    {
        auto* button = buttons.add (new BetterTextButton());
        button->setButtonText (choices[i]);
        button->index = i;
        button->addListener (this);
        button->setClickingTogglesState (true);
        addAndMakeVisible (button);
    }

    if (auto* value = state.getRawParameterValue (parameterId))
        selectedIndex = juce::roundToInt (value->load());

    setSelectedIndex (selectedIndex);
}

ParameterChoiceButtons::~ParameterChoiceButtons()
{
    // Order matters: unregistering first stops new updates from being posted, cancelling then
    // drops one already queued, and only after that do the buttons go.
    state.removeParameterListener (parameterId, this);
    cancelPendingUpdate();
    buttons.clear();
}

void ParameterChoiceButtons::setChoiceTexts (juce::StringArray texts)
{
    for (int i = 0; i < juce::jmin (texts.size(), buttons.size()); ++i)
    {
        buttons[i]->setButtonText (texts[i]);
        buttons[i]->getRenameLabel().setVisible (false);
    }
}

void ParameterChoiceButtons::setSelectedIndex (int i)
{
    for (auto* button : buttons)
    {
        button->setToggleState (button->index == i, juce::dontSendNotification);
        // The chosen button does not toggle, so a click on it cannot leave the row with none on.
        // An index that matches no button turns all of them off.
        button->setClickingTogglesState (button->index != i);
    }
}

void ParameterChoiceButtons::setTooltips (juce::StringArray tooltips)
{
    for (int i = 0; i < juce::jmin (tooltips.size(), buttons.size()); ++i)
        buttons[i]->setTooltip (tooltips[i]);
}

void ParameterChoiceButtons::setOnTextChanged (std::function<void (BetterTextButton*, juce::String)> callback)
{
    for (auto* button : buttons)
        button->onTextChanged = callback;
}

void ParameterChoiceButtons::setOnRightClick (std::function<void (BetterTextButton*)> callback)
{
    for (auto* button : buttons)
        button->onRightClick = callback;
}

// Takes effect at the next resized; unlike setOrientation, it does not lay out the buttons itself.
void ParameterChoiceButtons::setGap (int newGap) { gap = newGap; }

void ParameterChoiceButtons::setOrientation (int newOrientation)
{
    orientation = newOrientation;
    resized();
}

void ParameterChoiceButtons::resized()
{
    const auto n = buttons.size();

    if (n == 0)
        return;

    const auto w = getWidth();
    const auto h = getHeight();
    const auto horizontal = orientation == 2 || (orientation == 0 && w > h);
    // Integer division can leave spare pixels at the end: width 100 with three buttons and no gap
    // gives cells of 33, starts 0, 32 and 65, and lengths 33, 34 and 34, so the last pixel stays
    // free.
    const auto cell = (horizontal ? w : h) / n;

    for (int i = 0; i < n; ++i)
    {
        // Every button after the first starts a pixel early, so neighbours share a border.
        const auto o = i == 0 ? 0 : 1;
        const auto start = i * cell + gap - o;
        const auto length = juce::jmax (0, cell - 2 * gap + o);

        if (horizontal)
            buttons[i]->setBounds (start, 0, length, h);
        else
            buttons[i]->setBounds (0, start, w, length);
    }
}

void ParameterChoiceButtons::colourChanged()
{
    // JUCE keeps colours set on a component as properties named with the prefix tested below, so
    // copying them hands the strip's own colours to its buttons.
    const auto& ownProperties = getProperties();

    for (auto* button : buttons)
    {
        auto changed = false;

        for (int i = 0; i < ownProperties.size(); ++i)
        {
            const auto name = ownProperties.getName (i);

            if (name.toString().startsWith ("jcclr_")
                && button->getProperties()[name] != ownProperties.getValueAt (i))
            {
                button->getProperties().set (name, ownProperties.getValueAt (i));
                changed = true;
            }
        }

        if (changed)
            button->colourChanged();
    }
}

void ParameterChoiceButtons::parameterChanged (const juce::String&, float newValue)
{
    // Several changes before the message thread runs collapse into one update that shows the
    // latest index.
    selectedIndex = juce::roundToInt (newValue);
    triggerAsyncUpdate();
}

void ParameterChoiceButtons::handleAsyncUpdate() { setSelectedIndex (selectedIndex); }

void ParameterChoiceButtons::buttonClicked (juce::Button* button)
{
    auto* parameter = state.getParameter (parameterId);
    auto* choice = dynamic_cast<BetterTextButton*> (button);

    if (parameter == nullptr || choice == nullptr)
        return;

    const auto normalised = parameter->convertTo0to1 ((float)choice->index);

    // A click on the button already chosen still arrives here; the equal value then opens no empty
    // gesture in the host.
    if (std::not_equal_to<float>() (normalised, parameter->getValue()))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (normalised);
        parameter->endChangeGesture();
    }
}
} // namespace mirel
