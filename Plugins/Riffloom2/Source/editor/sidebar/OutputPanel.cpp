#include "editor/sidebar/OutputPanel.h"

#include "RiffloomIds.h"
#include "key/ScaleTable.h"
#include "processor/Riffloom2AudioProcessor.h"

namespace ids = RiffloomIds::Parameters;

OutputPanel::OutputPanel (juce::AudioProcessorValueTreeState& parameters, Riffloom2AudioProcessor& owner)
    : keyLockToggle ("Key Lock", ids::lockToKey, parameters)
    , swingSlider ("Swing", ids::swingAmount, parameters)
    , randomVelocitySlider ("Random Velocity", ids::randomVelocity, parameters)
    , velocityLowSlider ("V. Low", ids::velocityScaleLow, parameters)
    , velocityHighSlider ("V. High", ids::velocityScaleHigh, parameters)
    , outputRangeSlider ("Output Range", ids::noteOutputRangeLow, ids::noteOutputRangeHigh, parameters)
    , parameterTree (parameters)
    , processor (&owner)
{
    setName ("Modifiers");

    addAndMakeVisible (keyLockToggle);
    keyLockToggle.setTooltip ("Key Lock: Transposes any notes to match the key signature");

    for (auto* box : {&rootBox, &scaleBox})
    {
        addAndMakeVisible (*box);
        box->setTooltip ("Key Signature: The key signature to use for the output");
        box->addListener (this);
    }

    // The boxes are still empty: they show the key as text until the first refresh after the
    // swing-speed message below finds it among their items.
    refreshKeySignature();

    const std::pair<tarnwick::ParameterLabelSlider*, const char*> sliders[] = {
        {&swingSlider, "Swing: Set the swing amount"},
        {&randomVelocitySlider, "Random Velocity: Add a random velocity to each note"},
        {&velocityLowSlider, "Velocity Low: Map the output velocity range from 0-127 to low-high"},
        {&velocityHighSlider, "Velocity High: Map the output velocity range from 0-127 to low-high"},
    };

    for (const auto& [slider, tooltip] : sliders)
    {
        addAndMakeVisible (*slider);
        slider->setLayout (tarnwick::ParameterLabelSliderLayout::nameLeftValueRight);
        slider->setTooltip (tooltip);
    }

    addAndMakeVisible (outputRangeSlider);
    outputRangeSlider.setTooltip ("Output Range: Limit notes to a range");

    // The text posts a change before any item exists; when it arrives the box holds the current
    // rate, and the key boxes are brought up to date.
    addAndMakeVisible (swingSpeedBox);
    swingSpeedBox.setTooltip ("Swing Speed: Set the swing speed");
    swingSpeedBox.setText ("1/16", juce::sendNotificationAsync);
    swingSpeedBox.addItem ("1/8", 3);
    swingSpeedBox.addItem ("1/16", 2);
    swingSpeedBox.addItem ("1/32", 1);
    swingSpeedBox.addListener (this);
    swingSpeedBox.setSelectedId (processor->getSwingRate(), juce::dontSendNotification);

    {
        const ScaleTable table;
        table.fillComboBoxes (rootBox, scaleBox);
    }

    addItem (juce::FlexItem (keyLockToggle), 20.0f);
    addRowWithWidths (juce::FlexItem (rootBox), 40.0f, juce::FlexItem (scaleBox), -1.0f, 5.0f, 20.0f);

    swingRowBox.flexDirection = juce::FlexBox::Direction::row;
    swingRowBox.alignItems = juce::FlexBox::AlignItems::center;
    swingRowBox.items.add (juce::FlexItem (swingSlider)
                               .withFlex (1.0f)
                               .withHeight (40.0f)
                               .withMargin ({0.0f, 15.0f, 0.0f, 0.0f}));
    swingRowBox.items.add (juce::FlexItem (swingSpeedBox).withWidth (50.0f).withHeight (20.0f));
    addItem (juce::FlexItem (swingRowBox), 40.0f);

    addItem (juce::FlexItem (randomVelocitySlider), 40.0f);
    addRow (juce::FlexItem (velocityLowSlider), 1.0f, juce::FlexItem (velocityHighSlider), 1.0f, 15.0f,
            40.0f);
    addItem (juce::FlexItem (outputRangeSlider), 40.0f);

    parameterTree.addParameterListener (ids::internal, this);
    parameterTree.addParameterListener (ids::lockToKey, this);
}

OutputPanel::~OutputPanel()
{
    parameterTree.removeParameterListener (ids::internal, this);
    parameterTree.removeParameterListener (ids::lockToKey, this);
    cancelPendingUpdate();
}

void OutputPanel::refreshKeySignature()
{
    const auto name = processor->getKeySignature().getName();
    const auto blank = name.indexOfChar (' ');
    const auto rootText = blank < 0 ? name : name.substring (0, blank);
    const auto scaleText = blank < 0 ? juce::String() : name.substring (blank + 1);

    rootBox.setText (rootText, juce::dontSendNotification);
    scaleBox.setText (scaleText, juce::dontSendNotification);

    const auto keyLock = processor->getBoolParameter (ids::lockToKey);
    rootBox.setEnabled (keyLock);
    scaleBox.setEnabled (keyLock);
}

void OutputPanel::parameterChanged (const juce::String&, float)
{
    // Host automation and keyswitch phrase switches call this on the audio thread, which must not
    // post messages or touch components: there the flag waits for the editor's timer.
    if (juce::MessageManager::existsAndIsCurrentThread())
        triggerAsyncUpdate();
    else
        updatePending = true;
}

void OutputPanel::dispatchPendingUpdates()
{
    if (updatePending.exchange (false))
        handleAsyncUpdate();
}

void OutputPanel::handleAsyncUpdate()
{
    refreshKeySignature();
    swingSpeedBox.setSelectedId (processor->getSwingRate(), juce::dontSendNotification);
}

KeySignature OutputPanel::getChosenKeySignature() const
{
    const ScaleTable table;
    const auto rootId = rootBox.getSelectedId();
    const auto scaleId = scaleBox.getSelectedId();

    if (rootId > 0 && scaleId > 0)
        return table.getKeySignature (rootId, scaleId);

    // One box shows a part the table does not know (a restored state can name any scale): keep
    // the processor's, rather than falling back to C Major.
    auto key = processor->getKeySignature();

    if (rootId > 0 && rootId <= table.rootNames.size())
        key.root = rootId - 1;

    if (scaleId > 0 && scaleId <= table.scales.size())
        key.scale = table.scales[scaleId - 1];

    return key;
}

void OutputPanel::comboBoxChanged (juce::ComboBox* box)
{
    const auto id = box->getSelectedId();

    if (id <= 0)
        return;

    if (box == &rootBox || box == &scaleBox)
        processor->setKeySignature (getChosenKeySignature());
    else if (id != processor->getSwingRate())
        processor->setSwingRate (id);
    else
        // The swing-speed box's first message after opening: the project is as it was, and the
        // key boxes now find the key among their items.
        handleAsyncUpdate();
}
