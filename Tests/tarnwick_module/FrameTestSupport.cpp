/*
 * Helpers for tests of the preset and state frame: temporary locations, preset files on disk, and
 * a processor that records what its base class asks of it. The state hooks append their name and
 * flags to the shared list calls, so a test can check both which hooks ran and in what order.
 * Processed blocks and parameter changes are recorded separately.
 */
#include "FrameTestSupport.h"

namespace riffloom::test
{
tarnwick::FrameLocations makeFrameLocations (const juce::String& prefix)
{
    const auto root = makeTemporaryFolder (prefix);
    // getChildFile only forms paths, so neither folder is created here; writePresetFile creates
    // the parent folder it needs.
    return {root.getChildFile ("user"), root.getChildFile ("common")};
}

void writePresetFile (const juce::File& file, const juce::String& rootTag,
                      const juce::StringPairArray& attributes)
{
    juce::XmlElement root (rootTag);
    root.setAttribute ("version", "2.0.2");

    // Set after the default version, so a "version" entry in attributes replaces it.
    for (const auto& key : attributes.getAllKeys())
        root.setAttribute (key, attributes[key]);

    file.getParentDirectory().createDirectory();
    file.replaceWithText (root.toString());
}

// Blank lines inside the text are kept. "a\r\n\r\nb\r\n" splits into four pieces, and dropping the
// empty one after the final newline leaves "a", "" and "b". An empty file gives no lines.
juce::StringArray readLines (const juce::File& file)
{
    juce::StringArray lines;
    lines.addTokens (file.loadFileAsString(), "\n", {});

    for (auto& line : lines)
        line = line.trimCharactersAtEnd ("\r");

    if (lines.size() > 0 && lines[lines.size() - 1].isEmpty())
        lines.remove (lines.size() - 1);

    return lines;
}

//==============================================================================
namespace
{
    juce::String describeCall (const char* name, bool first, bool second)
    {
        return juce::String (name) + "(" + (first ? "true" : "false") + "," + (second ? "true" : "false")
               + ")";
    }
} // namespace

FrameTestProcessor::FrameTestProcessor (const tarnwick::FrameLocations& frameLocations)
    : TarnwickProcessor (BusesProperties()
                             .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                             .withOutput ("Output", juce::AudioChannelSet::stereo(), true),
                         frameLocations)
{
    addFloatParameter ("level", "Level", 0.0f, 100.0f, 50.0f, "%", false);
    addBoolParameter ("enable", "Enable", "Bypassed", "Enabled", true, true);
    addChoiceParameter ("mode", "Mode", {"A", "B", "C", "D", "E"}, 1, true);
    // Runs last, when all three parameters have been added.
    initialiseState();
}

// Works on the copy it is given, removing the "playback" child that saveStateToTree adds to the
// live state.
void FrameTestProcessor::stripNonPresetState (juce::ValueTree& stateCopy, bool isInitialPatch)
{
    calls.add (juce::String ("strip(") + (isInitialPatch ? "true" : "false") + ")");
    stateCopy.removeChild (stateCopy.getChildWithName ("playback"), nullptr);
}

void FrameTestProcessor::saveStateToTree (bool forPreset, bool isInitialPatch)
{
    calls.add (describeCall ("save", forPreset, isInitialPatch));
    // Repeated saves reuse the same child instead of adding more.
    getStateTree().getOrCreateChildWithName ("playback", nullptr).setProperty ("tempo", 120, nullptr);
}

void FrameTestProcessor::rememberGlobalParameters (bool forPreset, bool isInitialPatch)
{
    calls.add (describeCall ("remember", forPreset, isInitialPatch));
}

void FrameTestProcessor::stateSaved (bool forPreset, bool isInitialPatch)
{
    calls.add (describeCall ("saved", forPreset, isInitialPatch));
}

void FrameTestProcessor::loadStateFromTree (bool forPreset, bool isInitialPatch)
{
    calls.add (describeCall ("load", forPreset, isInitialPatch));
}

// True just for a part of type "playback".
bool FrameTestProcessor::keepsStatePart (juce::ValueTree& parent, juce::ValueTree& element)
{
    return getStatePart (parent, element).hasType ("playback");
}

void FrameTestProcessor::processMidi (juce::AudioBuffer<float>&, juce::MidiBuffer&) { ++processedBlocks; }

void FrameTestProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    changedParameters.add (parameterID + "=" + juce::String (newValue));
}

// The ID must belong to a registered parameter. The host call expects 0..1, hence the conversion.
void FrameTestProcessor::setPlainValue (const juce::String& parameterID, float plainValue)
{
    auto* parameter = parameters.getParameter (parameterID);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

float FrameTestProcessor::getPlainValue (const juce::String& parameterID) const
{
    return parameters.getRawParameterValue (parameterID)->load();
}
} // namespace riffloom::test
