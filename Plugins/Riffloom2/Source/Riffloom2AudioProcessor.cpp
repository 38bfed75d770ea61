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

juce::String roundedValueText (float value, int) { return juce::String (juce::roundToInt (value)); }

juce::String plusMinusText (float value, int)
{
    return juce::String (juce::CharPointer_UTF8 ("\xc2\xb1 ")) + juce::String (juce::roundToInt (value));
}

juce::String noteNameText (float value, int) { return noteName (juce::roundToInt (value)); }
} // namespace

Riffloom2AudioProcessor::Riffloom2AudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , keyswitchRangeNames (makeKeyswitchRangeNames())
    , inputRetriggerNames ({"Off", "Note On & Off", "Note On", "Note Off", "All Notes Off"})
    , parameters (*this, nullptr)
{
    createParameters();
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

// The four creation operations below stand in for the frame processor's own until the
// product derives from it; the listen flag only matters there.
void Riffloom2AudioProcessor::addParameter (const juce::String& id, const juce::String& name,
                                            juce::NormalisableRange<float> range, float defaultValue,
                                            std::function<juce::String (float, int)> valueToText,
                                            std::function<float (const juce::String&)> textToValue, bool,
                                            bool automatable, bool meta)
{
    auto attributes = juce::AudioProcessorValueTreeStateParameterAttributes()
                          .withStringFromValueFunction (std::move (valueToText))
                          .withValueFromStringFunction (std::move (textToValue))
                          .withAutomatable (automatable)
                          .withMeta (meta);

    parameters.createAndAddParameter (std::make_unique<juce::AudioProcessorValueTreeState::Parameter> (
        juce::ParameterID{id, 1}, name, range, defaultValue, attributes));
}

void Riffloom2AudioProcessor::addChoiceParameter (const juce::String& id, const juce::String& name,
                                                  const juce::StringArray& choices, int defaultIndex,
                                                  bool listen)
{
    auto choiceText = [choices] (float value, int) { return choices[juce::roundToInt (value)]; };
    addParameter (id, name, {0.0f, (float)(choices.size() - 1)}, (float)defaultIndex, choiceText, {}, listen,
                  true, false);
}

void Riffloom2AudioProcessor::addFloatParameter (const juce::String& id, const juce::String& name,
                                                 float minimum, float maximum, float defaultValue,
                                                 const juce::String& unit, bool listen)
{
    auto unitText = [unit] (float value, int) { return juce::String (juce::roundToInt (value)) + unit; };
    addParameter (id, name, {minimum, maximum}, defaultValue, unitText, {}, listen, true, false);
}

void Riffloom2AudioProcessor::addBoolParameter (const juce::String& id, const juce::String& name,
                                                const juce::String& offText, const juce::String& onText,
                                                bool defaultValue, bool listen)
{
    auto switchText = [offText, onText] (float value, int)
    { return juce::roundToInt (value) != 0 ? onText : offText; };
    addParameter (id, name, {0.0f, 1.0f}, defaultValue ? 1.0f : 0.0f, switchText, {}, listen, true, false);
}

void Riffloom2AudioProcessor::prepareToPlay (double, int) {}
void Riffloom2AudioProcessor::releaseResources() {}

bool Riffloom2AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& input = layouts.getMainInputChannelSet();
    const auto& output = layouts.getMainOutputChannelSet();
    return input == output && !input.isDisabled() && input.size() <= 2;
}

// Until the MIDI road exists the input MIDI goes out unchanged, and the audio is never touched.
void Riffloom2AudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}

juce::AudioProcessorEditor* Riffloom2AudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool Riffloom2AudioProcessor::hasEditor() const { return true; }
const juce::String Riffloom2AudioProcessor::getName() const { return JucePlugin_Name; }
bool Riffloom2AudioProcessor::acceptsMidi() const { return true; }
bool Riffloom2AudioProcessor::producesMidi() const { return true; }
bool Riffloom2AudioProcessor::isMidiEffect() const { return false; }
double Riffloom2AudioProcessor::getTailLengthSeconds() const { return 0.0; }
int Riffloom2AudioProcessor::getNumPrograms() { return 1; }
int Riffloom2AudioProcessor::getCurrentProgram() { return 0; }
void Riffloom2AudioProcessor::setCurrentProgram (int) {}
const juce::String Riffloom2AudioProcessor::getProgramName (int) { return {}; }
void Riffloom2AudioProcessor::changeProgramName (int, const juce::String&) {}
void Riffloom2AudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void Riffloom2AudioProcessor::setStateInformation (const void*, int) {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new Riffloom2AudioProcessor(); }
