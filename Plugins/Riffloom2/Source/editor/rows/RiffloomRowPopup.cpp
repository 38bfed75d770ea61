/*
 * Edits one row's settings through a panel of sliders, choosers, buttons and swatches, and
 * supplies the combo box whose press is handed to a listener. Controls are filled from the row's
 * settings; an edit changes a field there and goes out through the row's commitSettings, except
 * the name, which has its own commit. A chooser works in two halves: buildMenu numbers the items,
 * handleMenuResult turns the chosen number back into a setting, so both must count alike. The
 * focus and key callbacks decide when the panel closes, and they ask the row to do it later
 * because they run inside the panel itself.
 */
#include "editor/rows/RiffloomRowPopup.h"

#include "processor/Riffloom2AudioProcessor.h"

#include <BinaryData.h>

CustomPopup::CustomPopup()
    : juce::ComboBox (juce::String())
{
}

// Hides ComboBox::addListener: a call made on a CustomPopup fills this list, which hears presses,
// not the base class's list, which hears selection changes.
void CustomPopup::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void CustomPopup::removeListener (Listener* listener) { listeners.remove (listener); }

// The base class's mouseDown is deliberately left uncalled, since it would start opening the box's
// own, empty list.
void CustomPopup::mouseDown (const juce::MouseEvent&)
{
    listeners.call ([this] (Listener& l) { l.customPopupClicked (this); });
}

//==============================================================================
namespace
{
// Makes exactly count names for a count of 2 or more: first, the plain numbers 2 to count - 1,
// then last. A count of 9 gives first, 2 to 8 and last, at indices 0 to 8. A rank's stored value
// is its index here, so "2" stands for value 1.
juce::StringArray makeRankNames (const juce::String& first, int count, const juce::String& last)
{
    juce::StringArray names (first);

    for (int i = 2; i < count; ++i)
        names.add (juce::String (i));

    names.add (last);
    return names;
}

const juce::String& nameAt (const juce::StringArray& names, int index)
{
    // Lets an index outside the list still return a reference that stays valid, so a stored value
    // without a name shows as blank text.
    static const juce::String empty;
    return juce::isPositiveAndBelow (index, names.size()) ? names.getReference (index) : empty;
}
} // namespace

RiffloomRowPopup::RiffloomRowPopup (RiffloomRow& rowToEdit)
    : row (rowToEdit)
    , transposeSlider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxLeft)
    , octaveSlider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxLeft)
    , transposeLabel ({}, "Transpose")
    , octaveLabel ({}, "Octave")
    , channelLabel ({}, "Channel")
    , typeLabel ({}, "Type")
    , valueLabel ({}, "Value")
    , nameLabel ({}, "Name")
    , deleteButton ("Delete Row")
    , muteButton ("Mute")
    , lockLabel ({}, "Lock Generation")
    , lockButton (BinaryData::check_svg, BinaryData::check_svgSize, 5)
    , triggerTypeNames ({"Pitch", "Velocity", "Timing", "Fixed", "Random", "All"})
    , pitchRankNames (makeRankNames ("1 (Lowest)", 17, "Highest"))
    , velocityRankNames (makeRankNames ("1 (Quitest)", 9, "Loudest"))
    , timingRankNames (makeRankNames ("1 (Oldest)", 9, "Latest"))
{
    // The index in this list is the MIDI note number itself. Middle C is given octave 3, so note
    // 60 reads "C3" and note 0 reads "C-2".
    for (int note = 0; note < 128; ++note)
        noteNames.add (juce::MidiMessage::getMidiNoteName (note, true, true, 3));

    // The panel must be able to hold the focus itself: it takes it back after Return in a number
    // box.
    setWantsKeyboardFocus (true);
    // The sliders create their number boxes on their own, so the desktop's focus notice is where
    // the panel gets hold of them.
    juce::Desktop::getInstance().addFocusChangeListener (this);

    // Both sliders share one setup; range is the limit in each direction, so transpose runs from
    // -24 to 24 and octave from -3 to 3.
    const struct
    {
        juce::Slider& slider;
        double range;
        int value;
        const char* tooltip;
    } sliders[] = {
        {transposeSlider, 24.0, row.settings.transpose, "Transpose: Shift the row's notes by semitones."},
        {octaveSlider, 3.0, row.settings.octave, "Octave: Shift the row's notes by octaves."},
    };

    for (const auto& s : sliders)
    {
        // The range has to come before the value: a slider clamps its value to the range it has at
        // that moment, and a new slider's range has no negative numbers.
        s.slider.setRange (-s.range, s.range, 1.0);
        s.slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 25, 20);
        s.slider.setValue ((double)s.value, juce::dontSendNotification);
        s.slider.setTooltip (s.tooltip);
        s.slider.addListener (this);
        addAndMakeVisible (s.slider);
    }

    for (auto* label :
         {&transposeLabel, &octaveLabel, &channelLabel, &typeLabel, &valueLabel, &nameLabel, &lockLabel})
        addAndMakeVisible (label);

    channelBox.setTooltip ("Channel: The MIDI channel the row's notes are sent on.");
    typeBox.setTooltip ("Type: Which held note drives the row.");
    valueBox.setTooltip ("Value: Which note of the chosen type drives the row.");

    for (auto* box : {&channelBox, &typeBox, &valueBox})
    {
        box->addListener (this);
        addAndMakeVisible (box);
    }

    nameEditor.setMultiLine (false);
    mirel::XmlTextFilter::applyTo (nameEditor);
    nameEditor.setTooltip ("Name: The row's name. Press return to keep it.");
    nameEditor.addListener (this);
    addAndMakeVisible (nameEditor);

    deleteButton.setTooltip ("Delete Row: Remove this row and its notes from every phrase.");
    deleteButton.addListener (this);
    addAndMakeVisible (deleteButton);

    muteButton.setClickingTogglesState (true);
    muteButton.setTriggeredOnMouseDown (true);
    muteButton.setToggleState (row.settings.muted, juce::dontSendNotification);
    muteButton.setTooltip ("Mute: Silence this row.");
    // The button has already toggled when this runs, so the state read is the new one. The commit
    // comes before onChange so that views refreshing themselves find the new value in the row
    // list; the commit alone tells them nothing.
    muteButton.onClick = [this]
    {
        row.settings.muted = muteButton.getToggleState();
        row.commitSettings();
        row.onChange();
    };
    addAndMakeVisible (muteButton);

    lockButton.setClickingTogglesState (true);
    lockButton.setTriggeredOnMouseDown (true);
    lockButton.iconOnlyWhenOn = true;
    lockButton.setToggleState (row.settings.generationLock, juce::dontSendNotification);
    lockButton.setTooltip ("Lock Generation: Keep this row's notes when a phrase is generated.");
    lockButton.onClick = [this]
    {
        row.settings.generationLock = lockButton.getToggleState();
        row.commitSettings();
        row.onChange();
    };
    addAndMakeVisible (lockButton);

    const auto primary =
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (ThemeColourIds::primaryColourId);

    for (int k = 0; k < 8; ++k)
    {
        // The array owns the button and hands back a plain pointer. A swatch's index in the array
        // is its colour index, which selectColour relies on.
        auto* swatch = colourSwatches.add (
            std::make_unique<mirel::IconButton> (BinaryData::check_svg, BinaryData::check_svgSize, 5));
        const auto colour = getRowLabelColour (primary, k);
        swatch->setColour (ThemeColourIds::primaryColourId, colour);
        swatch->setColour (ThemeColourIds::elementColourId, colour);
        swatch->setClickingTogglesState (true);
        swatch->setTriggeredOnMouseDown (true);
        swatch->iconOnlyWhenOn = true;
        swatch->setToggleState (k == row.settings.colour, juce::dontSendNotification);
        swatch->setTooltip ("Colour: The colour of the row and its notes.");
        // k is captured by value, as the loop variable is gone by the time a swatch is clicked.
        swatch->onClick = [this, k] { selectColour (k); };
        addAndMakeVisible (swatch);
    }

    refreshControls();
}

RiffloomRowPopup::~RiffloomRowPopup()
{
    // The desktop outlives the panel and would go on calling it after its deletion.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    transposeSlider.removeListener (this);
    octaveSlider.removeListener (this);
    nameEditor.removeListener (this);
    deleteButton.removeListener (this);

    for (auto* box : {&channelBox, &typeBox, &valueBox})
        box->removeListener (this);
}

//==============================================================================
void RiffloomRowPopup::refreshControls()
{
    const auto& s = row.settings;
    nameEditor.setText (s.name, true);

    // The placeholder describes a copy whose name is blanked, which leaves the row's own name
    // untouched.
    auto description = s;
    description.name = {};
    nameEditor.setTextToShowWhenEmpty (description.getTriggerDescription (false),
                                       findColour (ThemeColourIds::textColourId).withMultipliedAlpha (0.5f));
    // The placeholder can change while the text stays empty, for example after a new trigger type,
    // so the redraw is asked for explicitly.
    nameEditor.repaint();

    channelBox.setText (juce::String (s.channel), juce::dontSendNotification);
    // The type is used directly as an index, so the order of triggerTypeNames must match the
    // numbers of RowTriggerType.
    typeBox.setText (nameAt (triggerTypeNames, s.type), juce::dontSendNotification);

    // Stays null for types without a value list (Random and All), which leaves the value box
    // blank.
    const juce::StringArray* values = nullptr;

    switch (s.type)
    {
        case (int)RowTriggerType::Pitch:
            values = &pitchRankNames;
            break;
        case (int)RowTriggerType::Velocity:
            values = &velocityRankNames;
            break;
        case (int)RowTriggerType::Timing:
            values = &timingRankNames;
            break;
        case (int)RowTriggerType::Fixed:
            values = &noteNames;
            break;
        default:
            break;
    }

    valueBox.setText (values != nullptr ? nameAt (*values, s.value) : juce::String(),
                      juce::dontSendNotification);
    valueBox.setEnabled (s.type != (int)RowTriggerType::Random);
}

// Refills the member menu and returns a copy of it. Item ids start at 1 because a menu reports 0
// when it is dismissed: a channel is its own id, while types and values use their index plus one.
// A Fixed row with value 60 thus has item 61 ticked.
juce::PopupMenu RiffloomRowPopup::buildMenu (CustomPopup* box)
{
    menu.clear();
    const auto& s = row.settings;

    const auto addAll = [this] (const juce::StringArray& names, int tickedId)
    {
        for (int i = 0; i < names.size(); ++i)
            menu.addItem (i + 1, names[i], true, i + 1 == tickedId);
    };

    if (box == &channelBox)
    {
        for (int channel = 1; channel <= 16; ++channel)
            menu.addItem (channel, juce::String (channel), true, channel == s.channel);
    }
    else if (box == &typeBox)
    {
        addAll (triggerTypeNames, s.type + 1);
    }
    else if (box == &valueBox)
    {
        switch (s.type)
        {
            case (int)RowTriggerType::Pitch:
                addAll (pitchRankNames, s.value + 1);
                break;
            case (int)RowTriggerType::Velocity:
                addAll (velocityRankNames, s.value + 1);
                break;
            case (int)RowTriggerType::Timing:
                addAll (timingRankNames, s.value + 1);
                break;
            case (int)RowTriggerType::Fixed:
                addAll (noteNames, s.value + 1);
                break;
            default:
                break;
        }
    }

    return menu;
}

void RiffloomRowPopup::handleMenuResult (CustomPopup* box, int itemId)
{
    // Returning here also avoids a needless commit when nothing was chosen.
    if (itemId == 0)
        return;

    auto& s = row.settings;

    if (box == &channelBox)
    {
        s.channel = juce::jlimit (1, 16, itemId);
    }
    else if (box == &typeBox)
    {
        s.type = juce::jlimit (0, 5, itemId - 1);
        // The old value need not exist in the new type's list: note 60 of a Fixed row lies beyond
        // the 17 pitch ranks. Index 0 exists in every list.
        s.value = 0;
    }
    else if (box == &valueBox)
    {
        s.value = juce::jmax (0, itemId - 1);
    }
    else
    {
        return;
    }

    // The commit sends no notice that would bring the panel up to date, so it refreshes its own
    // texts, placeholder and value box.
    refreshControls();
    row.commitSettings();
}

void RiffloomRowPopup::customPopupClicked (CustomPopup* box)
{
    auto shown = buildMenu (box);

    // The value box of a Random or All row has nothing to offer, so no menu appears.
    if (shown.getNumItems() == 0)
        return;

    // The menu answers after this method has returned, and the panel may have been deleted by
    // then; the safe pointer turns that answer into nothing. The raw box pointer needs no guard of
    // its own, being a member of the panel.
    shown.showMenuAsync (
        juce::PopupMenu::Options().withMousePosition().withParentComponent (getParentComponent()),
        [safe = juce::Component::SafePointer<RiffloomRowPopup> (this), box] (int result)
        {
            if (safe != nullptr)
                safe->handleMenuResult (box, result);
        });
}

//==============================================================================
void RiffloomRowPopup::sliderValueChanged (juce::Slider* slider)
{
    // The sliders step by 1.0, so the cast to int loses nothing. A drag commits at each step it
    // passes, not just at its end.
    if (slider == &transposeSlider)
        row.settings.transpose = (int)transposeSlider.getValue();
    else if (slider == &octaveSlider)
        row.settings.octave = (int)octaveSlider.getValue();
    else
        return;

    row.commitSettings();
}

void RiffloomRowPopup::commitName() { row.commitName (nameEditor.getText()); }

void RiffloomRowPopup::textEditorFocusLost (juce::TextEditor& editor)
{
    if (&editor == &nameEditor)
        commitName();
}

// Stores the name without closing the panel.
void RiffloomRowPopup::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &nameEditor)
        commitName();
}

void RiffloomRowPopup::buttonClicked (juce::Button* button)
{
    // The phrase manager's change notice reloads the editor, whose rebuild deletes this row and
    // its pop-up from a later message.
    if (button == &deleteButton)
    {
        // A name typed for the deleted row must not find another row when the pop-up closes.
        // Closed from a later message too: a rebuild keeps it open over a row alike.
        nameEditor.setText (row.settings.name, false);
        row.rowEditor.changePhrasesFromRow ([this]
                                            { row.processor.getPhraseManager().deleteRow (row.rowIndex); });
        // The row can still be used here because changePhrasesFromRow kept it from being rebuilt
        // during the deletion.
        row.requestClosePopup();
    }
}

// Makes the swatches act as a radio group. Clicking the swatch already selected has just toggled
// it off, and the loop switches it on again, so one colour stays selected. Toggling without
// notification keeps the loop from triggering further clicks.
void RiffloomRowPopup::selectColour (int k)
{
    for (int i = 0; i < colourSwatches.size(); ++i)
        colourSwatches[i]->setToggleState (i == k, juce::dontSendNotification);

    row.settings.colour = k;
    row.commitSettings();
    row.onChange();
}

void RiffloomRowPopup::focusOfChildComponentChanged (FocusChangeType)
{
    // This is null when no component of the application has the focus, which counts as leaving the
    // panel unless Return in a number box caused it.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused == this || isParentOf (focused))
        return;

    // A number box closed by Return deletes itself and leaves the focus nowhere: it comes back
    // here, so the pop-up stays open for the next edit.
    if (std::exchange (numberBoxReturned, false) && focused == nullptr)
    {
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<RiffloomRowPopup> (this)]
            {
                // Checked again when the message runs, so focus that has moved to another
                // component in the meantime is not pulled back.
                if (safe != nullptr && juce::Component::getCurrentlyFocusedComponent() == nullptr)
                    safe->grabKeyboardFocus();
            });
        return;
    }

    // The focus has really gone elsewhere, so the typed name is kept and the panel closes.
    commitName();
    row.requestClosePopup();
}

void RiffloomRowPopup::globalFocusChanged (juce::Component* focused)
{
    // A slider's number box is made anew each time it opens.
    if (auto* numberBox = dynamic_cast<juce::TextEditor*> (focused);
        numberBox != nullptr && numberBox != &nameEditor && isParentOf (numberBox))
        numberBox->addKeyListener (this);
}

// Escape closes the panel but does not discard the name typed so far. Other keys are reported as
// unused and travel on to the parent.
bool RiffloomRowPopup::keyPressed (const juce::KeyPress& key)
{
    if (!key.isKeyCode (juce::KeyPress::escapeKey))
        return false;

    commitName();
    row.requestClosePopup();
    return true;
}

bool RiffloomRowPopup::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // The number box itself still answers the key: Return keeps the typed value, Escape drops it.
    if (key.isKeyCode (juce::KeyPress::returnKey))
    {
        // Remembered until the next time the focus leaves the panel's components;
        // focusOfChildComponentChanged clears it on reading, so one Return excuses one loss of
        // focus.
        numberBoxReturned = true;
    }
    else
    {
        // Acts on Escape alone; its result is dropped because the number box must receive the key
        // as well.
        keyPressed (key);
    }

    return false;
}

//==============================================================================
void RiffloomRowPopup::paint (juce::Graphics& g)
{
    getLookAndFeel().drawPopupMenuBackground (g, getWidth(), getHeight());
    g.setColour (findColour (ThemeColourIds::elementBorderColourId));
    g.drawRect (getLocalBounds(), 1);
}

void RiffloomRowPopup::resized()
{
    // Leaves a border of 10 pixels and never goes negative while the panel has no size yet.
    const juce::Rectangle<int> inner (10, 10, juce::jmax (getWidth() - 20, 0),
                                      juce::jmax (getHeight() - 20, 0));
    const auto w = (float)inner.getWidth();

    juce::FlexBox main;
    main.flexDirection = juce::FlexBox::Direction::row;
    main.flexWrap = juce::FlexBox::Wrap::wrap;
    main.alignContent = juce::FlexBox::AlignContent::flexStart;
    main.alignItems = juce::FlexBox::AlignItems::flexStart;
    main.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    const auto item = [] (juce::Component& c, float width) {
        return juce::FlexItem (c).withWidth (width).withHeight (20.0f).withMargin ({0, 0, 10, 0});
    };

    const std::pair<juce::Component*, juce::Component*> lines[] = {
        {&transposeLabel, &transposeSlider},
        {&octaveLabel, &octaveSlider},
        {&channelLabel, &channelBox},
        {&typeLabel, &typeBox},
        {&valueLabel, &valueBox},
        {&nameLabel, &nameEditor},
    };

    // Each pair is exactly as wide as the inner area, so the wrap puts the next pair on a new
    // line. At a panel width of 200 the inner width is 180: 70 for the label and 110 for the
    // control. A line takes 30 pixels, 20 for the control and 10 of margin below.
    for (const auto& line : lines)
    {
        main.items.add (item (*line.first, 70.0f));
        main.items.add (item (*line.second, w - 70.0f));
    }

    main.items.add (item (lockLabel, w - 20.0f));
    main.items.add (item (lockButton, 20.0f));

    juce::FlexBox swatches;
    swatches.flexDirection = juce::FlexBox::Direction::row;
    swatches.flexWrap = juce::FlexBox::Wrap::noWrap;
    swatches.alignContent = juce::FlexBox::AlignContent::center;
    swatches.alignItems = juce::FlexBox::AlignItems::center;
    swatches.justifyContent = juce::FlexBox::JustifyContent::center;

    // Eight swatches of 20 pixels with 1 on either side need 176 pixels, and this box does not
    // wrap.
    for (auto* swatch : colourSwatches)
        swatches.items.add (
            juce::FlexItem (*swatch).withWidth (20.0f).withHeight (20.0f).withMargin ({60, 1, 0, 1}));

    main.items.add (juce::FlexItem (swatches).withWidth (w));

    juce::FlexBox buttons;
    buttons.flexDirection = juce::FlexBox::Direction::row;
    buttons.flexWrap = juce::FlexBox::Wrap::noWrap;
    buttons.alignContent = juce::FlexBox::AlignContent::stretch;
    buttons.alignItems = juce::FlexBox::AlignItems::stretch;
    buttons.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    for (auto* button : {&deleteButton, &muteButton})
        buttons.items.add (
            juce::FlexItem (*button).withWidth (80.0f).withHeight (20.0f).withMargin ({60, 4, 0, 4}));

    main.items.add (juce::FlexItem (buttons).withWidth (w));

    // The nested boxes are referred to, not copied, by their items, so swatches and buttons must
    // still exist when the layout runs.
    main.performLayout (inner);
}
