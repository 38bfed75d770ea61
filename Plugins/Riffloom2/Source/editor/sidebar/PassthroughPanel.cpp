/*
 * Fills the panel with four bound toggles and makes one of them depend on the note passthrough
 * parameter. The panel listens to that parameter from constructor to destructor. Whichever thread
 * reports a change, the new state is read afresh from the parameter, so the value handed to the
 * listener is ignored.
 */
#include "editor/sidebar/PassthroughPanel.h"

#include "RiffloomIds.h"

namespace ids = RiffloomIds::Parameters;

PassthroughPanel::PassthroughPanel (juce::AudioProcessorValueTreeState& parameterTree)
    : ccToggle ("CC Passthrough", ids::inputCcPassthrough, parameterTree)
    , noteToggle ("Note Passthrough", ids::notePassthrough, parameterTree)
    , velocityToggle ("Velocity Passthrough", ids::velocityPassthrough, parameterTree)
    , toKeyLockToggle ("Passthrough To Key Lock", ids::notePassthroughScale, parameterTree)
    , parameters (&parameterTree)
{
    setName ("Passthrough");

    // The order of this table is the order of the lines on the panel; it differs from the order of
    // the members.
    const std::pair<ParameterLabeledToggleButton*, const char*> toggles[] = {
        {&noteToggle, "Note Passthrough: Any non-keyswitch notes will be passed through unmodified"},
        {&toKeyLockToggle,
         "Passthrough To Key Lock: If enabled, notes that are passed through will be affected by the scale"},
        {&ccToggle, "CC Passthrough: Any controller data will be passed through unmodified"},
        {&velocityToggle, "Velocity Passthrough: Velocities from the input will be used for the output"},
    };

    for (const auto& [toggle, tooltip] : toggles)
    {
        addAndMakeVisible (*toggle);
        toggle->setTooltip (tooltip);
        addItem (juce::FlexItem (*toggle), 20.0f);
    }

    notePassthrough = parameters->getParameter (ids::notePassthrough);

    if (notePassthrough != nullptr)
        notePassthrough->addListener (this);

    // The listener hears only later changes, so the starting state has to be set here.
    updateToKeyLockEnablement();
}

PassthroughPanel::~PassthroughPanel()
{
    // Without this the parameter would go on calling a panel that no longer exists.
    if (notePassthrough != nullptr)
        notePassthrough->removeListener (this);
}

void PassthroughPanel::parameterValueChanged (int, float)
{
    // Host automation calls this on the audio thread, where no component may be touched and
    // nothing may be posted: the flag waits for the editor's timer.
    if (juce::MessageManager::existsAndIsCurrentThread())
        updateToKeyLockEnablement();
    else
        updatePending = true;
}

void PassthroughPanel::dispatchPendingUpdates()
{
    // Reading and clearing the flag is one atomic step: a change that arrives during the update
    // raises it again for the next call, and several changes before a call cost one update.
    if (updatePending.exchange (false))
        updateToKeyLockEnablement();
}

void PassthroughPanel::updateToKeyLockEnablement()
{
    // getValue is normalised to 0 to 1, so it is converted to the parameter's own range before
    // rounding. A missing parameter counts as off.
    const auto on = notePassthrough != nullptr
                    && juce::roundToInt (notePassthrough->convertFrom0to1 (notePassthrough->getValue())) != 0;
    toKeyLockToggle.setEnabled (on);
}
