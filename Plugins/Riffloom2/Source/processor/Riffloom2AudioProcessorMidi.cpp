#include "processor/Riffloom2AudioProcessor.h"

#include "midi/SortNoteOffsFirst.h"

// The per-block MIDI road: input, keyswitches, playback, effects and the output range.

namespace
{
constexpr int allSoundOffController = 123;

bool isController (const juce::MidiMessage& message) noexcept
{
    return message.getRawDataSize() == 3 && (message.getRawData()[0] & 0xf0) == 0xb0;
}
} // namespace

void Riffloom2AudioProcessor::processMidi (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    if (panicRequested.exchange (false))
    {
        panic (midi);
        return;
    }

    if (pendingMessage.takeInto (midi, 0))
        return;

    if (!isOn (raw.enable))
    {
        if (hostWasPlaying)
            resetOutput (midi, false);

        return;
    }

    const auto numSamples = audio.getNumSamples();
    refreshKeyswitchTable();
    sharedKeySignature.update (audioKeySignature);

    inputControllers.clearQuick();

    for (const auto metadata : midi)
        if (isController (metadata.getMessage()))
            inputControllers.add (metadata.getMessage().withTimeStamp (metadata.samplePosition));

    inputKeyboardState.processNextMidiBuffer (midi, 0, numSamples, true);

    juce::AudioPlayHead::PositionInfo position;
    auto hostIsPlaying = false;
    updatePlayPosition (position, hostIsPlaying, midi, numSamples);

    const auto internalSwitchedOff = internalWasActive && !internalActive;

    if (internalSwitchedOff)
        internalWasActive = false;

    const auto internalSwitchedOn = !internalWasActive && internalActive;
    const auto isPlaying = position.getIsPlaying();

    // The output is built apart from the input, so that the note-offs of a reset survive the
    // emptying of the input below and go out without passing the output effects.
    output.clear();

    if ((!isPlaying && hostWasPlaying) || internalSwitchedOn || internalSwitchedOff)
        resetOutput (output, true);

    if (isPlaying)
    {
        hostWasPlaying = hostIsPlaying;
        internalWasActive = internalActive;
        playBlock (audio, midi, position, output);
    }

    midi.clear();
    midi.addEvents (output, 0, -1, 0);
}

void Riffloom2AudioProcessor::panic (juce::MidiBuffer& midi)
{
    soundingNotes.sendAllNotesOff (midi, 0);
    rowMapper.clear();
    swing.clear();
    heldNotes.clear();
    retriggerAnchor.reset();
    hostWasPlaying = false;

    for (int channel = 1; channel <= 16; ++channel)
    {
        for (int note = 0; note < 128; ++note)
            midi.addEvent (juce::MidiMessage::noteOff (channel, note, (juce::uint8)0), 0);

        midi.addEvent (juce::MidiMessage::controllerEvent (channel, allSoundOffController, 0), 0);
    }
}

void Riffloom2AudioProcessor::resetOutput (juce::MidiBuffer& destination, bool updateKeyboard)
{
    scratch.clear();
    soundingNotes.sendAllNotesOff (scratch, 0);

    if (updateKeyboard)
        outputKeyboardState.processNextMidiBuffer (scratch, 0, 1, false);

    destination.addEvents (scratch, 0, -1, 0);
    rowMapper.clear();
    heldNotes.clear();
    swing.clear();
    retriggerAnchor.reset();
    pendingOutputReset = 0;
    hostWasPlaying = false;
}

void Riffloom2AudioProcessor::refreshKeyswitchTable() noexcept
{
    const auto base = keyswitchBaseNote.load();

    if (base == keyswitchTableBase)
        return;

    for (int i = 0; i < numKeyswitches; ++i)
        keyswitchTable.getReference (i).note = base + i;

    keyswitchTableBase = base;
}

void Riffloom2AudioProcessor::updatePlayPosition (juce::AudioPlayHead::PositionInfo& position,
                                                  bool& hostIsPlaying, const juce::MidiBuffer& input,
                                                  int numSamples)
{
    auto* hostPlayHead = getPlayHead();

    if (hostPlayHead == nullptr)
        return;

    const auto hostPosition = hostPlayHead->getPosition();

    if (!hostPosition.hasValue())
        return;

    position = *hostPosition;
    hostIsPlaying = position.getIsPlaying();

    if (isOn (raw.dawTransportOnly) || hostIsPlaying)
    {
        internalActive = false;
    }
    else
    {
        internalActive = true;
        internalTransport.advance (position, numSamples);
    }

    applyInputRetrigger (position, input);
}

void Riffloom2AudioProcessor::applyInputRetrigger (juce::AudioPlayHead::PositionInfo& position,
                                                   const juce::MidiBuffer& input)
{
    const auto mode = (InputRetriggerMode)juce::roundToInt (raw.inputRetrigger->load());

    if (mode == InputRetriggerMode::Off)
        return;

    auto retriggerSample = -1;

    if (mode == InputRetriggerMode::AllNotesOff)
    {
        // Keyswitch notes never retrigger, so the scan sees the input without them.
        retriggerScan.clear();

        for (const auto metadata : input)
            if (!(mirel::isNoteEvent (metadata.data, metadata.numBytes)
                  && mirel::SwitchableSequencePlayer::isKeyswitchNote (keyswitchTable, metadata.data[1])))
                retriggerScan.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);

        retriggerSample = heldNotes.releaseScan (retriggerScan);
    }
    else
    {
        const auto onsCount = mode == InputRetriggerMode::NoteOnAndOff || mode == InputRetriggerMode::NoteOn;
        const auto offsCount =
            mode == InputRetriggerMode::NoteOnAndOff || mode == InputRetriggerMode::NoteOff;

        for (const auto metadata : input)
        {
            if (!mirel::isNoteEvent (metadata.data, metadata.numBytes)
                || mirel::SwitchableSequencePlayer::isKeyswitchNote (keyswitchTable, metadata.data[1]))
                continue;

            const auto isOff = mirel::isNoteOffLike (metadata.data, metadata.numBytes);

            if ((isOff && offsCount) || (!isOff && onsCount))
            {
                phraseManager.restartCurrent();
                retriggerSample = metadata.samplePosition;
                break;
            }
        }
    }

    retriggerAnchor.apply (position, retriggerSample);
}

void Riffloom2AudioProcessor::playBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi,
                                         const juce::AudioPlayHead::PositionInfo& position,
                                         juce::MidiBuffer& destination)
{
    const auto numSamples = audio.getNumSamples();
    const auto keyswitchesOn = isOn (raw.keyswitchEnable);
    const auto lockToKey = isOn (raw.lockToKey);

    keyswitchEvents.clearQuick();

    if (keyswitchesOn)
        mirel::SwitchableSequencePlayer::extractKeyswitchEvents (keyswitchTable, midi, keyswitchEvents,
                                                                 keyswitchScratch);

    passthroughNotes.clearQuick();

    if (isOn (raw.notePassthrough))
    {
        for (const auto metadata : midi)
            if (mirel::isNoteEvent (metadata.data, metadata.numBytes))
                passthroughNotes.add (metadata.getMessage().withTimeStamp (metadata.samplePosition));

        if (lockToKey && isOn (raw.notePassthroughScale))
            audioKeySignature.snapMessages (passthroughNotes);
    }

    noteLatcher.processBlock (audio, midi);
    heldNotes.updateFromBuffer (midi);
    midi.clear();

    if (pendingOutputReset.exchange (0) != 0)
    {
        rowMapper.clear();
        swing.clear();
        scratch.clear();
        soundingNotes.sendAllNotesOff (scratch, 0);
        outputKeyboardState.processNextMidiBuffer (scratch, 0, 1, false);
        destination.addEvents (scratch, 0, -1, 0);
    }

    generated.clear();
    phraseManager.processBlock (generated, numSamples, position, keyswitchesOn ? &keyswitchEvents : nullptr);

    {
        const auto rows = phraseManager.readRows();
        rowMapper.mapRowNotes (generated, *rows, heldNotes, isOn (raw.velocityPassthrough));
    }

    if (lockToKey)
        audioKeySignature.snapBuffer (generated, scratch);

    block.clear();
    block.addEvents (generated, 0, numSamples, 0);

    velocityRandomiser.processBlock (audio, block);
    velocityScaler.processBlock (audio, block);
    swing.process (audio, block, position);
    clipOutputRange (audio);

    soundingNotes.trackBuffer (block);
    outputKeyboardState.processNextMidiBuffer (block, 0, numSamples, false);
    destination.addEvents (block, 0, -1, 0);

    if (isOn (raw.inputCcPassthrough))
        for (const auto& controller : inputControllers)
            destination.addEvent (controller, juce::roundToInt (controller.getTimeStamp()));

    for (const auto& note : passthroughNotes)
        destination.addEvent (note, juce::roundToInt (note.getTimeStamp()));
}

//==============================================================================
void Riffloom2AudioProcessor::clipOutputRange (juce::AudioBuffer<float>& audio)
{
    const auto low = rangeClipper.getLow();
    const auto high = rangeClipper.getHigh();

    // A note that went out before the range was narrowed still gets its note-off.
    soundingReleases.clear();

    for (const auto metadata : block)
    {
        if (!mirel::isNoteOffLike (metadata.data, metadata.numBytes))
            continue;

        const auto note = (int)metadata.data[1];
        const auto channel = (metadata.data[0] & 0x0f) + 1;

        if ((note < low || note > high)
            && soundingNotes.getEntries().contains (mirel::SoundingNoteTracker::Entry{channel, note, 0}))
            soundingReleases.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
    }

    rangeClipper.processBlock (audio, block);

    if (!soundingReleases.isEmpty())
    {
        block.addEvents (soundingReleases, 0, -1, 0);
        sortNoteOffsFirst (block, scratch);
    }
}
