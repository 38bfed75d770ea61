/*
 * Binds two choice boxes and four sliders to the note generation parameters. The sliders look
 * after themselves, while the boxes use hand-made attachments so that a change from either side
 * can also switch the chord density slider. A host change arrives through the attachment's
 * callback and a user's choice through the box's onChange; both finish in
 * updateChordDensityEnablement, which reads the polyphony box.
 */
#include "editor/sidebar/NoteGenerationPanel.h"

#include "RiffloomIds.h"
#include "generator/GenerationModes.h"

namespace ids = RiffloomIds::Parameters;

NoteGenerationPanel::NoteGenerationPanel (juce::AudioProcessorValueTreeState& parameters)
    : noteDensitySlider ("Note Density", ids::generationNoteDensity, parameters)
    , noteLengthSlider ("Note Length", ids::generationNoteLength, parameters)
    , lengthVariationSlider ("Length Variation", ids::generationNoteLengthVariation, parameters)
    , chordDensitySlider ("Chord Density", ids::generationChordDensity, parameters)
{
    setName ("Notes");

    bindChoiceBox (modeBox, modeAttachment, parameters, ids::generationMode, noteGenerationModeNames,
                   "Generation Mode: Select unique modes of generation");
    bindChoiceBox (polyphonyBox, polyphonyAttachment, parameters, ids::generationPolyphony,
                   polyphonyModeNames, "Polyphony Mode: Select different polyphony style");

    for (auto* label : {&modeLabel, &polyphonyLabel})
        addAndMakeVisible (*label);

    modeLabel.setText ("Mode", juce::dontSendNotification);
    polyphonyLabel.setText ("Polyphony", juce::dontSendNotification);

    addRow (juce::FlexItem (modeLabel), 1.0f, juce::FlexItem (modeBox), 1.5f, 0.0f, 20.0f);
    addRow (juce::FlexItem (polyphonyLabel), 1.0f, juce::FlexItem (polyphonyBox), 1.5f, 0.0f, 20.0f);

    const std::pair<tarnwick::ParameterLabelSlider*, const char*> sliders[] = {
        {&chordDensitySlider, "Chord Density: How many notes are generate per chord"},
        {&noteDensitySlider, "Note Density: How many notes to generate"},
        {&noteLengthSlider, "Note Length: How long the generated notes are"},
        {&lengthVariationSlider, "Note Length Variation: How varied the lengths are from the base value"},
    };

    for (const auto& [slider, tooltip] : sliders)
    {
        addAndMakeVisible (*slider);
        slider->setLayout (tarnwick::ParameterLabelSliderLayout::nameLeftValueRight);
        slider->setTooltip (tooltip);
        addItem (juce::FlexItem (*slider), 40.0f);
    }

    // Settles the slider's state even when the polyphony parameter was not found and no attachment
    // callback has run.
    updateChordDensityEnablement();
}

NoteGenerationPanel::~NoteGenerationPanel()
{
    polyphonyAttachment.reset();
    modeAttachment.reset();
}

// Fills the box and links it to the parameter both ways. Both lambdas keep references to box, and
// onChange also one to attachment, so callers must pass members that live as long as the panel,
// not locals. For an unknown parameterID the attachment stays null: the box still shows its names,
// but a choice is written nowhere.
void NoteGenerationPanel::bindChoiceBox (juce::ComboBox& box,
                                         std::unique_ptr<juce::ParameterAttachment>& attachment,
                                         juce::AudioProcessorValueTreeState& parameters,
                                         const juce::String& parameterID, const juce::StringArray& names,
                                         const juce::String& tooltip)
{
    addAndMakeVisible (box);
    // Ids start at 1 because a combo box uses 0 for "nothing selected"; parameter index 2 is
    // therefore item id 3.
    box.addItemList (names, 1);
    box.setTooltip (tooltip);
    box.setBufferedToImage (true);

    if (auto* parameter = parameters.getParameter (parameterID))
    {
        attachment = std::make_unique<juce::ParameterAttachment> (
            *parameter,
            [this, &box] (float index)
            {
                box.setSelectedId (juce::roundToInt (index) + 1, juce::sendNotificationAsync);
                // The selection has changed already but onChange follows in a later message, so
                // updating here keeps the slider from lagging behind the box.
                updateChordDensityEnablement();
            });
        // Runs the callback above for the current value, which needs the items to be in the box by
        // now.
        attachment->sendInitialUpdate();
    }

    box.onChange = [this, &box, &attachment]
    {
        const auto id = box.getSelectedId();

        // No selection names no choice; the attachment itself skips the value the parameter has.
        if (id > 0 && attachment != nullptr)
            attachment->setValueAsCompleteGesture ((float)(id - 1));

        updateChordDensityEnablement();
    };
}

void NoteGenerationPanel::updateChordDensityEnablement()
{
    // Compares item ids, hence the + 1 on the mode's index. An empty selection has id 0, which
    // leaves the slider disabled.
    chordDensitySlider.setEnabled (polyphonyBox.getSelectedId() == (int)PolyphonyMode::Chords + 1);
}
