/*
 * Sets up seven buttons from one table and hands the mode of a clicked button to a callback. The
 * table ties each button to its text, mode and tooltip, while the addItem and addRow calls below
 * it decide where the button sits.
 */
#include "editor/sidebar/RegenerationPanel.h"

RegenerationPanel::RegenerationPanel (RegenerateCallback regenerate)
    : onRegenerate (std::move (regenerate))
{
    setName ("Regeneration");

    using Mode = consts::RegenerationMode;

    const std::tuple<juce::TextButton*, const char*, Mode, const char*> buttons[] = {
        {&phraseButton, "Phrase", Mode::Phrase, "Phrase: Regenerate a new phrase"},
        {&notesButton, "Notes", Mode::Notes, "Notes: Regenerate all notes"},
        {&velocityButton, "Velocity", Mode::Velocity, "Velocity: Regenerate all note velocities"},
        {&chanceButton, "Chance", Mode::Chance, "Chance: Regenerate all note chance values"},
        {&transposeButton, "Transpose", Mode::Transpose, "Transpose: Regenerate all note transpose values"},
        {&octaveButton, "Octave", Mode::Octave, "Octave: Regenerate all note octave values"},
        {&controllersButton, "Controllers", Mode::Controllers, "Controllers: Regenerate all controllers"},
    };

    for (const auto& [button, text, mode, tooltip] : buttons)
    {
        addAndMakeVisible (*button);
        button->setButtonText (text);
        button->setTooltip (tooltip);
        // The mode is copied into the lambda, since the loop's binding is gone by the time of a
        // click.
        button->onClick = [this, mode = mode]
        {
            // The callback is looked up at click time, so replacing onRegenerate later takes
            // effect, and an empty one makes the click do nothing.
            if (onRegenerate)
                onRegenerate (mode);
        };
    }

    addItem (juce::FlexItem (phraseButton), 20.0f);
    addItem (juce::FlexItem (notesButton), 20.0f);
    addRow (juce::FlexItem (velocityButton), 1.0f, juce::FlexItem (chanceButton), 1.0f, 15.0f, 20.0f);
    addRow (juce::FlexItem (transposeButton), 1.0f, juce::FlexItem (octaveButton), 1.0f, 15.0f, 20.0f);
    addItem (juce::FlexItem (controllersButton), 20.0f);
}

RegenerationPanel::~RegenerationPanel() = default;
