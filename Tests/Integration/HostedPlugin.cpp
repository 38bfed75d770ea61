/*
 * Drives a VST3 bundle through JUCE's hosting, with a transport that tests script and helpers for
 * its parameters and saved state. The constructor creates the plug-in, attaches the play head and
 * prepares it; process() then runs a block and moves the play head on afterwards, so the plug-in
 * sees the position at the block's start. Parameter and program changes are delivered by saving
 * the state. For the component state there are two layers: the host's XML with a base64 child, and
 * inside it the product's chunk of magic, length, XML text and zero byte.
 */
#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace riffloom::test
{
ScriptedPlayHead::ScriptedPlayHead (double rate)
    : sampleRate (rate)
{
    // play() and advance() read this numerator back to place the bar start, so a test that wants
    // another signature has to set it before it calls play().
    position.setTimeSignature (TimeSignature{4, 4});
    stop();
}

void ScriptedPlayHead::play (double bpm, double ppqPosition)
{
    // At 120 bpm, PPQ 5 in 4/4 gives 2.5 seconds, a bar start of floor (5 / 4) * 4 = 4 and, at
    // 44100 Hz, sample 110250.
    const auto beatsPerBar = position.getTimeSignature().orFallback (TimeSignature{}).numerator;
    const auto seconds = ppqPosition * 60.0 / bpm;

    position.setIsPlaying (true);
    position.setBpm (bpm);
    position.setPpqPosition (ppqPosition);
    position.setPpqPositionOfLastBarStart (std::floor (ppqPosition / beatsPerBar) * beatsPerBar);
    position.setTimeInSeconds (seconds);
    position.setTimeInSamples ((juce::int64)std::llround (seconds * sampleRate));
}

void ScriptedPlayHead::stop() { position.setIsPlaying (false); }

void ScriptedPlayHead::advance (int numSamples)
{
    if (!position.getIsPlaying())
        return;

    // The fallbacks count where a test has cleared a field. A block of 512 samples at 44100 Hz
    // lasts about 0.0116 seconds, which at 120 bpm moves the PPQ position on by about 0.0232.
    const auto bpm = position.getBpm().orFallback (120.0);
    const auto seconds = numSamples / sampleRate;
    const auto ppq = position.getPpqPosition().orFallback (0.0) + seconds * bpm / 60.0;
    const auto beatsPerBar = position.getTimeSignature().orFallback (TimeSignature{}).numerator;

    position.setPpqPosition (ppq);
    position.setPpqPositionOfLastBarStart (std::floor (ppq / beatsPerBar) * beatsPerBar);
    position.setTimeInSeconds (position.getTimeInSeconds().orFallback (0.0) + seconds);
    position.setTimeInSamples (position.getTimeInSamples().orFallback (0) + numSamples);
}

//==============================================================================
// The framework's binary XML chunk starts with these bytes: 56 43 32 21.
static constexpr juce::uint32 chunkMagic = 0x21324356;

juce::File HostedPlugin::getBundle() { return juce::File (RIFFLOOM_VST3_BUNDLE); }

juce::PluginDescription HostedPlugin::describe()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, getBundle().getFullPathName());

    // Finding none fails the test just as finding several does. The failure is non-fatal, so the
    // caller goes on with an empty description.
    if (found.size() != 1)
    {
        ADD_FAILURE() << "expected one plug-in in " << getBundle().getFullPathName() << ", found "
                      << found.size();
        return {};
    }

    return *found.getFirst();
}

HostedPlugin::HostedPlugin (double rate, int size)
    : playHead (rate)
    , sampleRate (rate)
    , blockSize (size)
    , audio (2, size)
{
    juce::VST3PluginFormat format;
    juce::String error;
    // A scan instantiates the plug-in as well, so it runs once per process.
    static const auto description = describe();
    plugin = format.createInstanceFromDescription (description, sampleRate, blockSize, error);

    // GoogleTest's fatal assertions cannot be used in a constructor, hence the exception. The
    // destructor does not run after it, so it can rely on a plug-in being there.
    if (plugin == nullptr)
        throw std::runtime_error ("cannot create the plug-in: " + error.toStdString());

    plugin->setPlayHead (&playHead);
    plugin->prepareToPlay (sampleRate, blockSize);
}

HostedPlugin::~HostedPlugin()
{
    // The plug-in was given a bare pointer to the play head, so it is detached once processing has
    // ended.
    plugin->releaseResources();
    plugin->setPlayHead (nullptr);
}

juce::String HostedPlugin::vst3ParameterId (const juce::String& id)
{
    // The wrapper hashes the id and clears the top bit for hosts that dislike negative ids.
    return juce::String ((juce::uint32)id.hashCode() & 0x7fffffffu);
}

juce::AudioProcessorParameter* HostedPlugin::findParameter (const juce::String& id) const
{
    const auto wanted = vst3ParameterId (id);

    // Parameters are matched by the hashed id, never by name or index; those whose type carries no
    // id are passed over.
    for (auto* parameter : plugin->getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (withId->getParameterID() == wanted)
                return parameter;

    return nullptr;
}

void HostedPlugin::setParameter (const juce::String& id, float normalisedValue)
{
    if (auto* parameter = findParameter (id))
        parameter->setValueNotifyingHost (normalisedValue);
    else
        ADD_FAILURE() << "no hosted parameter " << id;

    flushParameterChanges();
}

void HostedPlugin::setBypassed (bool bypassed)
{
    // No flush follows here, unlike in setParameter() and selectProgram().
    if (auto* bypass = plugin->getBypassParameter())
        bypass->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
    else
        ADD_FAILURE() << "the hosted plug-in has no bypass parameter";
}

void HostedPlugin::selectProgram (int index)
{
    plugin->setCurrentProgram (index);
    flushParameterChanges();
}

// JUCE's hosting hands parameter changes to the plug-in's controller on a timer of the
// message loop, which the tests do not run; saving the state hands them over at once.
void HostedPlugin::flushParameterChanges() { getState(); }

juce::MidiBuffer HostedPlugin::process (const juce::MidiBuffer& input, int numSamples)
{
    // Zero is kept as it is, so a test can make a call of no samples; a negative count stands for
    // a full block.
    if (numSamples < 0)
        numSamples = blockSize;

    jassert (numSamples <= blockSize);
    // The last argument keeps the storage allocated when a block is shorter than the one before.
    // The contents are not kept, so the buffer is cleared for every block.
    audio.setSize (2, numSamples, false, false, true);
    audio.clear();

    // processBlock() writes its output into the buffer it is given, so it works on a copy and the
    // caller can send the same input again.
    juce::MidiBuffer midi (input);
    plugin->processBlock (audio, midi);
    playHead.advance (numSamples);
    return midi;
}

juce::MemoryBlock HostedPlugin::getState()
{
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    return state;
}

void HostedPlugin::setState (const juce::MemoryBlock& state)
{
    plugin->setStateInformation (state.getData(), (int)state.getSize());

    // The plug-in renders the restored phrases on its own thread; a host restores long before it
    // plays, so give the renderer that time.
    juce::Thread::sleep (300);
}

// JUCE's hosting stores the component state base64-encoded under this child of its
// own state XML.
static constexpr const char* componentStateTag = "IComponent";

juce::MemoryBlock HostedPlugin::getComponentState()
{
    const auto state = getState();
    juce::MemoryBlock component;

    // If the XML or the child is absent the block stays empty, and parseProductChunk() then
    // answers with nullptr.
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int)state.getSize()))
        if (auto* child = xml->getChildByName (componentStateTag))
            component.fromBase64Encoding (child->getAllSubText());

    return component;
}

void HostedPlugin::setComponentState (const juce::MemoryBlock& componentState)
{
    juce::XmlElement xml ("VST3PluginState");
    // This is MemoryBlock's own base64 form, which begins with the byte count; getComponentState()
    // decodes it with the matching call.
    xml.createNewChildElement (componentStateTag)->addTextElement (componentState.toBase64Encoding());

    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (xml, state);
    setState (state);
}

std::unique_ptr<juce::XmlElement> HostedPlugin::parseProductChunk (const juce::MemoryBlock& componentState)
{
    constexpr size_t headerSize = 8;
    const auto size = componentState.getSize();
    const auto* bytes = static_cast<const juce::uint8*> (componentState.getData());

    // The size is tested first, as the magic and the length may be read only when the eight header
    // bytes are there. The ninth is the zero byte that even an empty text needs.
    if (size < headerSize + 1 || juce::ByteOrder::littleEndianInt (bytes) != chunkMagic)
        return {};

    const auto length = (size_t)juce::ByteOrder::littleEndianInt (bytes + 4);

    // A length of 10 puts the zero byte at index 18, so at least 19 bytes are needed. More may
    // follow, because the wrapper's data comes after the chunk.
    if (headerSize + length >= size || bytes[headerSize + length] != 0)
        return {};

    return juce::parseXML (juce::String::fromUTF8 ((const char*)bytes + headerSize, (int)length));
}

juce::MemoryBlock HostedPlugin::makeProductChunk (const juce::String& xmlText)
{
    const auto utf8 = xmlText.toRawUTF8();
    // The length counts UTF-8 bytes without the closing zero: "<a/>" gives 4 and a chunk of 4 + 4
    // + 4 + 1 = 13 bytes. writeInt() is little-endian, as parseProductChunk() expects.
    const auto length = (juce::uint32)std::strlen (utf8);

    juce::MemoryOutputStream out;
    out.writeInt ((int)chunkMagic);
    out.writeInt ((int)length);
    out.write (utf8, length);
    out.writeByte (0);
    return out.getMemoryBlock();
}

float HostedPlugin::getSavedValue (const juce::String& id)
{
    if (auto xml = parseProductChunk (getComponentState()))
        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
            if (child->getStringAttribute ("id") == id)
                return (float)child->getDoubleAttribute ("value");

    // Both an unreadable chunk and a missing id end here. The recorded failure tells this 0 from a
    // saved value of 0.
    ADD_FAILURE() << "no saved value for " << id;
    return 0.0f;
}
} // namespace riffloom::test
