#include "Riffloom2AudioProcessor.h"

Riffloom2AudioProcessor::Riffloom2AudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

Riffloom2AudioProcessor::~Riffloom2AudioProcessor() = default;

void Riffloom2AudioProcessor::prepareToPlay (double, int) {}
void Riffloom2AudioProcessor::releaseResources() {}

bool Riffloom2AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
        && layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo();
}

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

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Riffloom2AudioProcessor();
}
