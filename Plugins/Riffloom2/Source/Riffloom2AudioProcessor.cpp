#include "Riffloom2AudioProcessor.h"

#include "GenerationModes.h"
#include "RiffloomIds.h"

namespace
{
juce::String noteName (int note) { return juce::MidiMessage::getMidiNoteName (note, true, true, 3); }

/** One name per keyswitch octave, from the range's first to its last note; the top
    octave stops at note 127. */
juce::StringArray makeKeyswitchRangeNames()
{
    juce::StringArray names;

    for (int low = 0; low < 128; low += 12)
        names.add (noteName (low) + " : " + noteName (juce::jmin (low + 11, 127)));

    return names;
}

juce::String roundedValueText (float value) { return juce::String (juce::roundToInt (value)); }

juce::String plusMinusText (float value)
{
    return juce::String (juce::CharPointer_UTF8 ("\xc2\xb1 ")) + juce::String (juce::roundToInt (value));
}

juce::String noteNameText (float value) { return noteName (juce::roundToInt (value)); }
} // namespace

Riffloom2AudioProcessor::Riffloom2AudioProcessor (const tarnwick::FrameLocations& frameLocations)
    : TarnwickProcessor (BusesProperties()
                             .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                             .withOutput ("Output", juce::AudioChannelSet::stereo(), true),
                         frameLocations)
    , keyswitchRangeNames (makeKeyswitchRangeNames())
    , inputRetriggerNames ({"Off", "Note On & Off", "Note On", "Note Off", "All Notes Off"})
{
    createParameters();
    initialiseState();
}

Riffloom2AudioProcessor::~Riffloom2AudioProcessor() = default;

void Riffloom2AudioProcessor::createParameters()
{
    namespace ids = RiffloomIds::Parameters;
    const juce::String percent ("%");
    const juce::String disabled ("Disabled");
    const juce::String enabled ("Enabled");

    addBoolParameter (ids::enable, "Enabled", "Bypassed", enabled, true, false);
    addBoolParameter (ids::keyswitchEnable, "KS Enable", disabled, enabled, true, true);
    addBoolParameter (ids::keyswitchHold, "KS Hold", disabled, enabled, false, true);
    addBoolParameter (ids::keyswitchRetrigger, "KS Retrigger", disabled, enabled, false, true);
    addChoiceParameter (ids::keyswitchRange, "Keyswitch Range", keyswitchRangeNames, 2, true);
    addBoolParameter (ids::inputLatch, "Input Latch", disabled, enabled, false, true);
    addBoolParameter (ids::inputFill, "Fill Notes", disabled, enabled, true, true);
    addChoiceParameter (ids::inputRetrigger, "Input Retriggers", inputRetriggerNames,
                        (int)InputRetriggerMode::Off, true);
    addBoolParameter (ids::inputCcPassthrough, "CC Passthrough", disabled, enabled, false, false);
    addBoolParameter (ids::lockToKey, "Key Lock", disabled, enabled, false, true);
    addFloatParameter (ids::swingAmount, "Swing", 0.0f, 100.0f, 0.0f, percent, true);
    addParameter (ids::internal, "[INTERNAL]", {0.0f, 1.0f}, 0.0f, {}, {}, false, false, true);
    addBoolParameter (ids::dawTransportOnly, "DAW Transport Only", disabled, enabled, true, true);
    addParameter (ids::randomVelocity, "Random Velocity", {0.0f, 127.0f}, 0.0f, plusMinusText, {}, true, true,
                  false);
    addParameter (ids::velocityScaleLow, "Velocity Low", {0.0f, 127.0f}, 0.0f, roundedValueText, {}, true,
                  true, false);
    addParameter (ids::velocityScaleHigh, "Velocity High", {0.0f, 127.0f}, 127.0f, roundedValueText, {}, true,
                  true, false);
    addBoolParameter (ids::notePassthrough, "Note Passthrough", disabled, enabled, false, false);
    addBoolParameter (ids::velocityPassthrough, "Velocity Passthrough", disabled, enabled, false, false);
    addChoiceParameter (ids::generationPolyphony, "Generation Polyphony", polyphonyModeNames,
                        (int)PolyphonyMode::Poly, false);
    addChoiceParameter (ids::generationMode, "Generation Mode", noteGenerationModeNames,
                        (int)NoteGenerationMode::Random, false);
    addFloatParameter (ids::generationChordDensity, "Generation Chord Density", 0.0f, 100.0f, 10.0f, percent,
                       false);
    addFloatParameter (ids::generationNoteDensity, "Generation Density", 0.0f, 100.0f, 10.0f, percent, false);
    addChoiceParameter (ids::generationNoteLength, "Generation Length", generationNoteLengthNames, 1, false);
    addFloatParameter (ids::generationNoteLengthVariation, "Generation Length Variation", 0.0f, 100.0f, 0.0f,
                       percent, false);
    addFloatParameter (ids::generationNoteChanceMin, "Generation Chance Min", 0.0f, 100.0f, 100.0f, {},
                       false);
    addFloatParameter (ids::generationNoteChanceMax, "Generation Chance Max", 0.0f, 100.0f, 100.0f, {},
                       false);
    addFloatParameter (ids::generationVelocityMin, "Generation Velocity Min", 1.0f, 127.0f, 80.0f, {}, false);
    addFloatParameter (ids::generationVelocityMax, "Generation Velocity Max", 1.0f, 127.0f, 100.0f, {},
                       false);
    addFloatParameter (ids::generationTransposeMin, "Generation Transpose Min", -24.0f, 24.0f, -12.0f, {},
                       false);
    addFloatParameter (ids::generationTransposeMax, "Generation Transpose Max", -24.0f, 24.0f, 12.0f, {},
                       false);
    addFloatParameter (ids::generationTransposeChance, "Generation Transpose Chance", 0.0f, 100.0f, 0.0f,
                       percent, true);
    addFloatParameter (ids::generationOctaveMin, "Generation Octave Min", -4.0f, 4.0f, -1.0f, {}, false);
    addFloatParameter (ids::generationOctaveMax, "Generation Octave Max", -4.0f, 4.0f, 1.0f, {}, false);
    addFloatParameter (ids::generationOctaveChance, "Generation Octave Chance", 0.0f, 100.0f, 0.0f, percent,
                       false);
    addBoolParameter (ids::notePassthroughScale, "Passthrough Scale", disabled, enabled, false, true);
    addParameter (ids::noteOutputRangeLow, "Output Range Low", {0.0f, 127.0f}, 0.0f, noteNameText, {}, true,
                  true, true);
    addParameter (ids::noteOutputRangeHigh, "Output Range High", {0.0f, 127.0f}, 127.0f, noteNameText, {},
                  true, true, true);
}

// Until the MIDI road exists the input goes out unchanged; the audio is never touched.
void Riffloom2AudioProcessor::processMidi (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}

juce::AudioProcessorEditor* Riffloom2AudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool Riffloom2AudioProcessor::hasEditor() const { return true; }

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new Riffloom2AudioProcessor(); }
