#include "processor/Riffloom2AudioProcessor.h"

#include "midi/SortNoteOffsFirst.h"

// The per-block MIDI road: input, keyswitches, playback, effects and the output range.

namespace
{
constexpr int allSoundOffController = 123;
const juce::Array<mirel::KeyswitchEntry> noKeyswitches;

bool isController (const juce::MidiMessage& message) noexcept
{
    return message.getRawDataSize() == 3 && (message.getRawData()[0] & 0xf0) == 0xb0;
}
} // namespace

void Riffloom2AudioProcessor::processMidi (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    processRoad (audio, midi, isOn (raw.enable), false);
}

void Riffloom2AudioProcessor::processMidiBypassed (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    // The host's bypass takes the road of "enable" off: without it the road would stop with
    // notes sounding and keys held that come up meanwhile. The keys are followed through it, so
    // that the phrase plays over those still down when it ends; with "enable" off as well the
    // plain off road forgets them.
    processRoad (audio, midi, false, isOn (raw.enable));
}

void Riffloom2AudioProcessor::processRoad (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi,
                                           bool enabled, bool followKeys)
{
    const auto numSamples = audio.getNumSamples();

    // A block of no samples has no sample to write at: what comes in with it counts at the next
    // block's first sample, and what is due to go out (the editor's panic and message) waits
    // for that block too.
    if (numSamples <= 0)
    {
        mirel::MidiBufferAppender (heldOverInput).addEventsInside (midi, 1);
        midi.clear();
        return;
    }

    auto& input = takeInput (midi, numSamples);

    // The output is built apart from the input. The editor's panic and single message go out
    // at the block start; the block then takes the normal road, so nothing at the input is lost.
    output.clear();

    if (panicRequested.exchange (false))
        panic (output);

    pendingMessage.takeInto (output, 0);

    if (!enabled)
        bypass (audio, input, output, followKeys);
    else
        processEnabled (audio, input, output);

    // Nothing goes out outside the block, whatever a stage made of its input.
    midi.clear();
    mirel::MidiBufferAppender (midi).addEventsInside (output, numSamples);
}

juce::MidiBuffer& Riffloom2AudioProcessor::takeInput (juce::MidiBuffer& midi, int numSamples)
{
    // A host may hand over events at or past the block's end (the VST3 wrapper passes its offsets
    // on as they come): each counts at the block's last sample (one before its start at its first),
    // so that the held notes, the latch, the keyswitches and the passthrough all see a key come up
    // where the others do. Most blocks come whole and are taken as they are.
    if (heldOverInput.isEmpty()
        && (midi.isEmpty() || (midi.getFirstEventTime() >= 0 && midi.getLastEventTime() < numSamples)))
        return midi;

    blockInput.clear();
    mirel::MidiBufferAppender appender (blockInput);
    appender.addEvents (heldOverInput, 0, -1, 0);
    appender.addEventsInside (midi, numSamples);
    heldOverInput.clear();
    return blockInput;
}

void Riffloom2AudioProcessor::processEnabled (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi,
                                              juce::MidiBuffer& destination)
{
    const auto numSamples = audio.getNumSamples();

    // What went out unchanged while the road was off ends before the phrase plays: the phrase
    // would strike a pitch that sounds, and its note-off would cut the key's own note.
    if (!wasEnabled)
        passedNotes.releaseNotes (destination, 0);

    wasEnabled = true;
    keysFollowed = true;
    takeRequests();
    refreshKeyswitchTable();

    if (getSampleRate() > 0.0 && jumpClock.getSampleRate() != getSampleRate())
        jumpClock.setSampleRate (getSampleRate());

    inputControllers.clearQuick();

    for (const auto metadata : midi)
        if (isController (metadata.getMessage()))
            inputControllers.add (metadata.getMessage().withTimeStamp (metadata.samplePosition));

    inputKeyboardState.processNextMidiBuffer (midi, 0, numSamples, true);

    juce::AudioPlayHead::PositionInfo position;
    auto hostIsPlaying = false;
    retriggered = false;
    updatePlayPosition (position, hostIsPlaying, midi, numSamples);

    const auto internalSwitchedOff = internalWasActive && !internalActive;

    if (internalSwitchedOff)
        internalWasActive = false;

    const auto internalSwitchedOn = !internalWasActive && internalActive;
    const auto isPlaying = position.getIsPlaying();
    const auto jumped = jumpClock.getBlockWindow (numSamples, position).jumped || retriggered;

    if ((!isPlaying && hostWasPlaying) || internalSwitchedOn || internalSwitchedOff)
        resetOutput (destination, true);

    if (isPlaying)
    {
        hostWasPlaying = hostIsPlaying;
        internalWasActive = internalActive;
    }

    // The input side follows every block, playing or not: the held notes, the latch's keys and
    // the keyswitches always know what the player's hands do. Only the output waits for play.
    const auto keyswitchesOn = isOn (raw.keyswitchEnable);
    takePassthroughNotes (midi, isPlaying, keyswitchesOn);

    takeKeyswitchEvents (midi, keyswitchesOn);
    noteLatcher.processBlock (audio, midi);
    heldNotes.updateFromBuffer (midi);
    midi.clear();

    if (isPlaying)
    {
        playBlock (audio, position, jumped, destination);
    }
    else
    {
        // A stopped player switches phrases too, and a stop starts its passes afresh, so a
        // counted phrase continued after its last pass plays again; it renders nothing.
        generated.clear();
        phraseManager.processBlock (generated, numSamples, position, &keyswitchEvents);
        generated.clear();
    }

    for (const auto& controller : inputControllers)
    {
        const auto* data = controller.getRawData();
        const auto channel = (data[0] & 0x0f) + 1;

        if ((isPlaying && isOn (raw.inputCcPassthrough))
            || passedNotes.isPedalRelease (channel, data[1], data[2]))
        {
            destination.addEvent (controller, juce::roundToInt (controller.getTimeStamp()));
            passedNotes.controllerSent (channel, data[1], data[2]);
        }
    }

    mirel::MidiBufferAppender (destination).addEvents (passthroughOutput, 0, -1, 0);
}

void Riffloom2AudioProcessor::takeKeyswitchEvents (juce::MidiBuffer& input, bool keyswitchesOn)
{
    // Keys come up as they went down, whatever changed in between (keyswitches switched on or
    // off, the range moved, a host restore): a played key as a played note, or the latch and the
    // held notes would hold it for ever; a keyswitch as a keyswitch, or its phrase would play on
    // with "keyswitch_hold". With keyswitches off, only such releases are taken.
    mirel::SwitchableSequencePlayer::extractKeyswitchEvents (
        keyswitchesOn ? keyswitchTable : noKeyswitches, input, keyswitchEvents, keyswitchScratch,
        heldKeyswitches, [this] (int channel, int note) { return noteLatcher.isKeyDown (channel, note); });

    // Those that came up while the plug-in was off come up before anything of this block.
    for (int index = 0; keyswitchesReleasedWhileOff != 0; ++index)
    {
        if ((keyswitchesReleasedWhileOff & (1 << index)) != 0)
            keyswitchEvents.insert (0, {index, false, 0});

        keyswitchesReleasedWhileOff &= ~(1 << index);
    }
}

bool Riffloom2AudioProcessor::isKeyswitchKey (const juce::uint8* noteData) const noexcept
{
    return mirel::SwitchableSequencePlayer::isKeyswitchNote (keyswitchTable, noteData[1])
           || heldKeyswitches.isDown ((noteData[0] & 0x0f) + 1, noteData[1]);
}

void Riffloom2AudioProcessor::takeRequests()
{
    // The key, the key lock and the reset that a change of either needs are taken together:
    // the editor stores the key before it asks for the reset, so a block never snaps with one
    // key what it released with another.
    if (pendingOutputReset.exchange (0) == 0)
        return;

    outputResetDue = true;
    sharedKeySignature.update (audioKeySignature);
    lockInUse = isOn (raw.lockToKey);
}

void Riffloom2AudioProcessor::takePassthroughNotes (const juce::MidiBuffer& input, bool isPlaying,
                                                    bool keyswitchesOn)
{
    passthroughOutput.clear();
    const auto passNoteOns = isPlaying && isOn (raw.notePassthrough);
    const auto snap = lockInUse && isOn (raw.notePassthroughScale);

    for (const auto metadata : input)
    {
        if (!mirel::isNoteEvent (metadata.data, metadata.numBytes))
            continue;

        const auto note = (int)metadata.data[1];

        // The release of a key that went out goes out, whatever the switches say by now.
        if (mirel::isNoteOffLike (metadata.data, metadata.numBytes))
            passedNotes.noteOff (passthroughOutput, metadata.getMessage(), metadata.samplePosition);
        else if (passNoteOns
                 && !(keyswitchesOn
                      && mirel::SwitchableSequencePlayer::isKeyswitchNote (keyswitchTable, note)))
            passedNotes.noteOn (passthroughOutput, metadata.getMessage(),
                                snap ? audioKeySignature.snapNote (note) : note, metadata.samplePosition);
    }
}

void Riffloom2AudioProcessor::bypass (juce::AudioBuffer<float>& audio, const juce::MidiBuffer& input,
                                      juce::MidiBuffer& destination, bool followKeys)
{
    if (followKeys)
        refreshKeyswitchTable();

    // The keys followed are the played ones the road would take: a keyswitch never becomes a
    // held note, and a key comes up as it went down.
    const auto keyswitchesOn = followKeys && isOn (raw.keyswitchEnable);
    const auto isKeyswitch = [this, keyswitchesOn] (int note)
    { return keyswitchesOn && mirel::SwitchableSequencePlayer::isKeyswitchNote (keyswitchTable, note); };
    followedKeys.clear();

    // The input passes; what of it went out is remembered, so that its release goes out even
    // if it comes after the plug-in is switched back on. A release of a key that never went
    // out has nothing to release and is dropped.
    for (const auto metadata : input)
    {
        const auto* data = metadata.data;
        const auto position = metadata.samplePosition;

        if (mirel::isSoundingNoteOn (data, metadata.numBytes))
        {
            if (followKeys && !isKeyswitch (data[1]))
                followedKeys.addEvent (data, metadata.numBytes, position);

            passedNotes.noteOn (destination, metadata.getMessage(), data[1], position);
            continue;
        }

        if (mirel::isNoteOffLike (data, metadata.numBytes))
        {
            const auto channel = (data[0] & 0x0f) + 1;

            if (followKeys
                && (noteLatcher.isKeyDown (channel, data[1])
                    || !(heldKeyswitches.isDown (channel, data[1]) || isKeyswitch (data[1]))))
                followedKeys.addEvent (data, metadata.numBytes, position);

            // A keyswitch's release ends its phrase's hold all the same, once the road runs again.
            if (auto index = -1; heldKeyswitches.release (channel, data[1], index) && index >= 0)
                keyswitchesReleasedWhileOff |= 1 << index;

            passedNotes.noteOff (destination, metadata.getMessage(), position);
            continue;
        }

        if (isController (metadata.getMessage()))
            passedNotes.controllerSent ((data[0] & 0x0f) + 1, data[1], data[2]);

        destination.addEvent (data, metadata.numBytes, position);
    }

    // The first bypassed block releases whatever the road has sounding, also when the
    // internal transport played it.
    if (wasEnabled)
    {
        scratch.clear();
        outputNotes.releaseAll (scratch, 0);
        mirel::MidiBufferAppender (destination).addEvents (scratch, 0, -1, 0);
        rowMapper.clear();
        swing.clear();
        retriggerAnchor.reset();
        outputResetDue = false;
        hostWasPlaying = false;
    }

    // The held notes and the latch follow the keys by the latch's own rules, as on the road;
    // keys the road no longer follows are forgotten, as their releases go by unseen.
    if (followKeys)
    {
        noteLatcher.processBlock (audio, followedKeys);
        heldNotes.updateFromBuffer (followedKeys);
    }
    else if (keysFollowed)
    {
        heldNotes.clear();
        noteLatcher.forgetKeys();
    }

    keysFollowed = followKeys;
    wasEnabled = false;
}

void Riffloom2AudioProcessor::panic (juce::MidiBuffer& destination)
{
    outputNotes.releaseAll (destination, 0);
    rowMapper.clear();
    swing.clear();
    heldNotes.clear();
    retriggerAnchor.reset();
    hostWasPlaying = false;

    for (int channel = 1; channel <= 16; ++channel)
    {
        for (int note = 0; note < 128; ++note)
            destination.addEvent (juce::MidiMessage::noteOff (channel, note, (juce::uint8)0), 0);

        destination.addEvent (juce::MidiMessage::controllerEvent (channel, allSoundOffController, 0), 0);
    }

    // Every note is off now; a hold pedal that went out still has to come up.
    passedNotes.releasePedals (destination, 0);
    passedNotes.clear();
}

void Riffloom2AudioProcessor::resetOutput (juce::MidiBuffer& destination, bool updateKeyboard)
{
    scratch.clear();
    outputNotes.releaseAll (scratch, 0);

    if (updateKeyboard)
        outputKeyboardState.processNextMidiBuffer (scratch, 0, 1, false);

    passedNotes.releaseAll (scratch, 0);
    mirel::MidiBufferAppender (destination).addEvents (scratch, 0, -1, 0);

    // The held notes stay: they follow the keys, which a transport change does not move.
    rowMapper.clear();
    swing.clear();
    retriggerAnchor.reset();
    outputResetDue = false;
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
            if (!(mirel::isNoteEvent (metadata.data, metadata.numBytes) && isKeyswitchKey (metadata.data)))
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
            if (!mirel::isNoteEvent (metadata.data, metadata.numBytes) || isKeyswitchKey (metadata.data))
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

    retriggered = retriggerSample >= 0;
    retriggerAnchor.apply (position, retriggerSample);
}

void Riffloom2AudioProcessor::playBlock (juce::AudioBuffer<float>& audio,
                                         const juce::AudioPlayHead::PositionInfo& position, bool jumped,
                                         juce::MidiBuffer& destination)
{
    const auto numSamples = audio.getNumSamples();

    if (outputResetDue)
    {
        outputResetDue = false;
        rowMapper.clear();
        swing.clear();
        scratch.clear();
        outputNotes.releaseAll (scratch, 0);
        outputKeyboardState.processNextMidiBuffer (scratch, 0, 1, false);
        mirel::MidiBufferAppender (destination).addEvents (scratch, 0, -1, 0);
    }

    generated.clear();
    phraseManager.processBlock (generated, numSamples, position, &keyswitchEvents);

    {
        const auto rows = phraseManager.readRows();
        rowMapper.mapRowNotes (generated, *rows, heldNotes, isOn (raw.velocityPassthrough));
    }

    if (lockInUse)
        audioKeySignature.snapBuffer (generated, scratch);

    // What lies outside the block is dropped; most blocks have nothing there and are handed on
    // whole.
    block.clear();

    if (generated.isEmpty()
        || (generated.getFirstEventTime() >= 0 && generated.getLastEventTime() < numSamples))
        block.swapWith (generated);
    else
        mirel::MidiBufferAppender (block).addEvents (generated, 0, numSamples, 0);

    velocityRandomiser.processBlock (audio, block);
    velocityScaler.processBlock (audio, block);

    // After a jump the swing queue belongs to where the transport was: its note-offs go out
    // first, its note-ons never.
    jumpReleases.clear();

    if (jumped)
        swing.releaseForJump (jumpReleases, outputNotes);

    swing.process (audio, block, position);
    clipOutputRange();

    if (!jumpReleases.isEmpty())
    {
        mirel::MidiBufferAppender (jumpReleases).addEvents (block, 0, -1, 0);
        block.swapWith (jumpReleases);
    }

    outputNotes.gate (block, scratch);
    outputKeyboardState.processNextMidiBuffer (block, 0, numSamples, false);
    mirel::MidiBufferAppender (destination).addEvents (block, 0, -1, 0);
}

//==============================================================================
void Riffloom2AudioProcessor::clipOutputRange()
{
    // One read of both ends serves the rescue and the clip.
    const auto range = rangeClipper.getRange();

    if (range.contains (juce::Range<int> (0, 128)))
        return;

    // A note that went out before the range was narrowed still gets its note-off.
    soundingReleases.clear();

    for (const auto metadata : block)
    {
        if (!mirel::isNoteOffLike (metadata.data, metadata.numBytes))
            continue;

        const auto note = (int)metadata.data[1];
        const auto channel = (metadata.data[0] & 0x0f) + 1;

        if (!range.contains (note) && outputNotes.isSounding (channel, note))
            soundingReleases.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
    }

    rangeClipper.clip (block, range);

    if (!soundingReleases.isEmpty())
    {
        mirel::MidiBufferAppender (block).addEvents (soundingReleases, 0, -1, 0);
        sortNoteOffsFirst (block, scratch);
    }
}
