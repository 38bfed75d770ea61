/*
 * Turns held notes and the transport position into phrase playback, and stores phrases, rows, key
 * and settings in the plug-in state. For a block, processMidi handles panic, pending messages and
 * bypass, then works out the position, and playBlock runs the phrase player, row mapping, key
 * snapping and output effects into a separate buffer that replaces the input. Other threads reach
 * the audio thread through flags and values it collects at the start of a block or of playback,
 * such as pendingOutputReset, keyswitchBaseNote and sharedKeySignature. Saving and loading go
 * through getChildAtPath and putChildAtPath, which address nodes of parameters.state by type.
 */
#include "Riffloom2AudioProcessor.h"

#include "GenerationModes.h"
#include "RiffloomIds.h"
#include "SortNoteOffsFirst.h"

namespace
{
// Sharps with an octave number, counting middle C (60) as C3, so note 0 is "C-2" and note 127 is
// "G8".
juce::String noteName (int note) { return juce::MidiMessage::getMidiNoteName (note, true, true, 3); }

/** One name per keyswitch octave, from the range's first to its last note; the top
    octave stops at note 127. */
juce::StringArray makeKeyswitchRangeNames()
{
    juce::StringArray names;

    // Gives eleven names, from "C-2 : B-2" to "C8 : G8". The position in the list matters:
    // updateKeyswitchTable multiplies the chosen index by 12 to get the lowest note.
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

constexpr int numKeyswitches = 12;
constexpr int numPhrases = 12;
constexpr int allSoundOffController = 123;

// The audio thread's buffers and lists are sized for dense blocks up front, so that the
// steady path never grows them.
constexpr size_t reservedBufferBytes = 64 * 1024;
constexpr int reservedMessages = 2048;

// Masking the low four bits ignores the channel, so 0xb0 and 0xb5 both count as controllers.
bool isController (const juce::MidiMessage& message) noexcept
{
    return message.getRawDataSize() == 3 && (message.getRawData()[0] & 0xf0) == 0xb0;
}

int clampPhraseIndex (int index) noexcept { return juce::jlimit (0, numPhrases - 1, index); }
} // namespace

//==============================================================================
Riffloom2AudioProcessor::Riffloom2AudioProcessor (const tarnwick::FrameLocations& frameLocations)
    : TarnwickProcessor (BusesProperties()
                             .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                             .withOutput ("Output", juce::AudioChannelSet::stereo(), true),
                         frameLocations)
    , keyswitchRangeNames (makeKeyswitchRangeNames())
    , inputRetriggerNames ({"Off", "Note On & Off", "Note On", "Note Off", "All Notes Off"})
    , editorSettings (RiffloomIds::State::editorSettings)
    , generationSettings (RiffloomIds::State::generation)
    , pianoRollSettings (RiffloomIds::State::pianoRoll)
    , heldNotes (liveRandom)
    , velocityRandomiser (liveRandom)
{
    pianoRollSettings.addListener (this);

    // Note 0 is a placeholder; refreshKeyswitchTable moves the entries to the chosen octave on the
    // audio thread.
    for (int i = 0; i < numKeyswitches; ++i)
        keyswitchTable.add ({i, 0});

    inputControllers.ensureStorageAllocated (reservedMessages);
    passthroughNotes.ensureStorageAllocated (reservedMessages);

    for (auto* buffer : {&generated, &block, &output, &scratch, &retriggerScan, &soundingReleases})
        buffer->ensureSize (reservedBufferBytes);

    // The order matters: cacheParameters looks up what createParameters has added, and
    // updateKeyswitchTable below reads the cached range pointer.
    createParameters();
    cacheParameters();

    phraseManager.setTaggedOutput (true);
    phraseManager.addListener (this);
    phraseManager.addSwitchListener (this);
    phraseManager.onControllerTypesChanged = [this] { updateGenerationSettings(); };

    updateKeyswitchTable();
    updateGenerationSettings();
    initialiseState();
}

Riffloom2AudioProcessor::~Riffloom2AudioProcessor()
{
    // The callback captures this and the listener lists hold its address, so they are unhooked
    // before the members they lead to are destroyed.
    phraseManager.onControllerTypesChanged = nullptr;
    phraseManager.removeSwitchListener (this);
    phraseManager.removeListener (this);
    pianoRollSettings.removeListener (this);
}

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
    // The default index 2 selects the octave "C0 : B0", notes 24 to 35.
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

// Keeps pointers to the parameters' atomic values, so the audio thread reads a setting with one
// load and no look-up by id. An id that was not added yields a null pointer, which the later loads
// would dereference; a new entry here needs its counterpart in createParameters.
void Riffloom2AudioProcessor::cacheParameters()
{
    namespace ids = RiffloomIds::Parameters;
    auto find = [this] (const char* id) { return parameters.getRawParameterValue (id); };

    raw.enable = find (ids::enable);
    raw.keyswitchEnable = find (ids::keyswitchEnable);
    raw.keyswitchHold = find (ids::keyswitchHold);
    raw.keyswitchRetrigger = find (ids::keyswitchRetrigger);
    raw.keyswitchRange = find (ids::keyswitchRange);
    raw.inputRetrigger = find (ids::inputRetrigger);
    raw.inputCcPassthrough = find (ids::inputCcPassthrough);
    raw.lockToKey = find (ids::lockToKey);
    raw.dawTransportOnly = find (ids::dawTransportOnly);
    raw.notePassthrough = find (ids::notePassthrough);
    raw.velocityPassthrough = find (ids::velocityPassthrough);
    raw.notePassthroughScale = find (ids::notePassthroughScale);
    raw.noteOutputRangeLow = find (ids::noteOutputRangeLow);
    raw.noteOutputRangeHigh = find (ids::noteOutputRangeHigh);
    internalParameter = parameters.getParameter (ids::internal);
}

//==============================================================================
void Riffloom2AudioProcessor::prepareToPlay (double sampleRate, int)
{
    // These four convert between samples and musical time, so a new sample rate has to reach them
    // together.
    phraseManager.setSampleRate (sampleRate);
    retriggerAnchor.setSampleRate (sampleRate);
    swing.setSampleRate (sampleRate);
    internalTransport.setSampleRate (sampleRate);
}

juce::AudioProcessorEditor* Riffloom2AudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool Riffloom2AudioProcessor::hasEditor() const { return true; }

//==============================================================================
void Riffloom2AudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    namespace ids = RiffloomIds::Parameters;
    const auto isSwitchOn = juce::roundToInt (newValue) != 0;

    if (parameterID == ids::keyswitchEnable || parameterID == ids::keyswitchHold
        || parameterID == ids::keyswitchRetrigger)
    {
        // The three switches travel as one set, so a change to one of them sends the current state
        // of the other two along.
        mirel::PlaybackOptions options;
        options.keyswitchEnabled = isOn (raw.keyswitchEnable);
        options.holdWhileHeld = isOn (raw.keyswitchHold);
        options.retrigger = isOn (raw.keyswitchRetrigger);
        phraseManager.setPlaybackOptions (options);
    }
    else if (parameterID == ids::keyswitchRange)
    {
        updateKeyswitchTable();
    }
    else if (parameterID == ids::inputRetrigger)
    {
        retriggerAnchor.reset();
    }
    else if (parameterID == ids::inputFill)
    {
        heldNotes.fillOctaves = isSwitchOn;
    }
    else if (parameterID == ids::inputLatch)
    {
        noteLatcher.setLatchEnabled (isSwitchOn);
    }
    else if (parameterID == ids::lockToKey)
    {
        // Notes already sounding were sent with the old snapping, so their releases could come out
        // at another pitch; playBlock sends their note-offs before the next notes. It tests for
        // non-zero, so 1 and 2 have the same effect there.
        pendingOutputReset = 2;
    }
    else if (parameterID == ids::swingAmount)
    {
        // The parameter runs from 0 to 100 per cent and the swing takes a fraction: 50 becomes
        // 0.5.
        swing.setAmount (newValue / 100.0);
    }
    else if (parameterID == ids::randomVelocity)
    {
        velocityRandomiser.setParameter (0, newValue);
    }
    else if (parameterID == ids::velocityScaleLow)
    {
        velocityScaler.setParameter (0, newValue);
    }
    else if (parameterID == ids::velocityScaleHigh)
    {
        velocityScaler.setParameter (1, newValue);
    }
    else if (parameterID == ids::noteOutputRangeLow)
    {
        // Setting the other end re-enters here for it, so the two never cross.
        if (newValue > raw.noteOutputRangeHigh->load())
            parameters.getParameter (ids::noteOutputRangeHigh)->setValueNotifyingHost (newValue / 127.0f);

        rangeClipper.setLow (juce::roundToInt (newValue));
    }
    else if (parameterID == ids::noteOutputRangeHigh)
    {
        if (newValue < raw.noteOutputRangeLow->load())
            parameters.getParameter (ids::noteOutputRangeLow)->setValueNotifyingHost (newValue / 127.0f);

        rangeClipper.setHigh (juce::roundToInt (newValue));
    }
}

//==============================================================================
void Riffloom2AudioProcessor::pingHost()
{
    auto value = internalParameter->getValue() + 0.001f;

    if (value >= 1.0f)
        value = 0.0f;

    internalParameter->setValueNotifyingHost (value);
}

// Stores just the lowest keyswitch note: index 2 gives 24. The audio thread picks it up in
// refreshKeyswitchTable, so its own table is not written from here.
void Riffloom2AudioProcessor::updateKeyswitchTable()
{
    keyswitchBaseNote = 12 * juce::roundToInt (raw.keyswitchRange->load());
}

// Builds a new table from the stored base note instead of handing out keyswitchTable, whose
// entries the audio thread rewrites in place.
juce::Array<mirel::KeyswitchEntry> Riffloom2AudioProcessor::getKeyswitchTable() const
{
    juce::Array<mirel::KeyswitchEntry> table;
    const auto base = keyswitchBaseNote.load();

    for (int i = 0; i < numKeyswitches; ++i)
        table.add ({i, base + i});

    return table;
}

// An unnamed phrase shows its number counted from one, so index 0 reads "1".
juce::String Riffloom2AudioProcessor::getPhraseDisplayName (int phraseIndex) const
{
    const auto name = phraseManager.getSequence (phraseIndex).getName();
    return name.isNotEmpty() ? name : juce::String (phraseIndex + 1);
}

void Riffloom2AudioProcessor::selectPhrase (int phraseIndex)
{
    phraseManager.setCurrentIndex (phraseIndex);
    // The notes still sounding belong to the phrase being left, so the next played block releases
    // them first.
    pendingOutputReset = 1;
}

// Keeps two copies: the locked one answers getKeySignature, and the shared one is collected by
// processMidi into audioKeySignature, which the audio thread then uses without taking this lock.
// The inner scope ends before pingHost because a host may react by saving at once, and
// saveStateToTree takes the same lock, which is not re-entrant.
void Riffloom2AudioProcessor::setKeySignature (const KeySignature& newKeySignature)
{
    {
        const juce::SpinLock::ScopedLockType lock (keySignatureLock);
        keySignature = newKeySignature;
    }

    sharedKeySignature.set (newKeySignature);
    pingHost();
    pendingOutputReset = 2;
}

KeySignature Riffloom2AudioProcessor::getKeySignature() const
{
    const juce::SpinLock::ScopedLockType lock (keySignatureLock);
    return keySignature;
}

void Riffloom2AudioProcessor::setSwingRate (int rateCode)
{
    swing.setRate (rateCode);
    pingHost();
}

// Returns false and logs when the message doesn't fit the fixed-size slot; nothing is queued in
// that case.
bool Riffloom2AudioProcessor::setPendingMessage (const juce::MidiMessage& message)
{
    if (pendingMessage.set (message))
        return true;

    juce::Logger::writeToLog ("Not sending a MIDI message of " + juce::String (message.getRawDataSize())
                              + " bytes: at most " + juce::String (PendingMidiMessage::maxBytes) + " fit");
    return false;
}

//==============================================================================
void Riffloom2AudioProcessor::sequenceManagerChanged (int index, void*)
{
    // An edit to the phrase in use may remove a note that is sounding, so its output is reset.
    // Edits to the other phrases just notify the host.
    if (index == phraseManager.getCurrentIndex())
        pendingOutputReset = 1;

    pingHost();
}

void Riffloom2AudioProcessor::currentSequenceSwitched (mirel::SwitchableSequencePlayer*) { pingHost(); }

void Riffloom2AudioProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    // Value trees compare by identity, so a property set on a child of the settings does not pass
    // this test.
    if (tree == pianoRollSettings)
        pingHost();
}

//==============================================================================
void Riffloom2AudioProcessor::processMidi (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    // The exchange takes the request and clears it in one step, so one request causes one panic.
    if (panicRequested.exchange (false))
    {
        panic (midi);
        return;
    }

    if (pendingMessage.takeInto (midi, 0))
        return;

    // While bypassed the input stays in the buffer and passes on as it came. If the host was
    // playing, the first such block adds the note-offs for sounding notes; resetOutput clears
    // hostWasPlaying, so the next one doesn't repeat them.
    if (!isOn (raw.enable))
    {
        if (hostWasPlaying)
            resetOutput (midi, false);

        return;
    }

    const auto numSamples = audio.getNumSamples();
    // Has to come before updatePlayPosition and playBlock, which both consult keyswitchTable.
    refreshKeyswitchTable();
    sharedKeySignature.update (audioKeySignature);

    inputControllers.clearQuick();

    // Copied now because playBlock clears the input; the timestamp keeps the sample position for
    // the way out.
    for (const auto metadata : midi)
        if (isController (metadata.getMessage()))
            inputControllers.add (metadata.getMessage().withTimeStamp (metadata.samplePosition));

    inputKeyboardState.processNextMidiBuffer (midi, 0, numSamples, true);

    juce::AudioPlayHead::PositionInfo position;
    auto hostIsPlaying = false;
    updatePlayPosition (position, hostIsPlaying, midi, numSamples);

    // Detects changes of the internal transport between blocks. If the host starts while the
    // internal transport runs, internalActive falls to false, the output is reset, and the same
    // block already plays from the host's position.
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
        // Remembers the host's own transport state, which was read before the internal transport
        // could alter the position.
        hostWasPlaying = hostIsPlaying;
        internalWasActive = internalActive;
        playBlock (audio, midi, position, output);
    }

    midi.clear();
    midi.addEvents (output, 0, -1, 0);
}

// Silences output without relying on the tracker alone: after the tracked note-offs come 16 x 128
// = 2048 further ones and a controller per channel, all at sample 0. The playing state is
// forgotten too, so mapping, swing and retriggering start afresh.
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

// Releases what is sounding and forgets the playback state. The note-offs are gathered in scratch
// first, so the keyboard display sees these alone and not whatever the destination already holds.
// Any waiting reset request is dropped, since this has just done its work.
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

// Runs on the audio thread and changes the entries in place, so nothing is allocated. For base 36
// the twelve entries become notes 36 to 47; an unchanged base costs one comparison.
void Riffloom2AudioProcessor::refreshKeyswitchTable() noexcept
{
    const auto base = keyswitchBaseNote.load();

    if (base == keyswitchTableBase)
        return;

    for (int i = 0; i < numKeyswitches; ++i)
        keyswitchTable.getReference (i).note = base + i;

    keyswitchTableBase = base;
}

// Fills in the position for this block, from the host or, when the host is stopped and "DAW
// Transport Only" is off, from the internal transport. Without a play head or a position the
// caller's default stays, which counts as not playing.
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

    // Comes last so that a retrigger shifts the position whichever transport supplied it.
    applyInputRetrigger (position, input);
}

void Riffloom2AudioProcessor::applyInputRetrigger (juce::AudioPlayHead::PositionInfo& position,
                                                   const juce::MidiBuffer& input)
{
    const auto mode = (InputRetriggerMode)juce::roundToInt (raw.inputRetrigger->load());

    if (mode == InputRetriggerMode::Off)
        return;

    // A sample position is zero or more, so -1 stands for a block without a retrigger.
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

            // The first matching note decides and the loop ends. With a note-on at sample 10 and
            // its note-off at 50, the mode "Note Off" restarts the phrase at 50 and the other two
            // at 10.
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

// Generates one block in stages: take keyswitches and passthrough notes from the input, update the
// held notes, let the phrase player write row notes, map those to held notes, snap, apply the
// effects, then record and emit. The input buffer is empty after the second stage, so anything
// needed from it must be copied earlier.
void Riffloom2AudioProcessor::playBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi,
                                         const juce::AudioPlayHead::PositionInfo& position,
                                         juce::MidiBuffer& destination)
{
    const auto numSamples = audio.getNumSamples();
    const auto keyswitchesOn = isOn (raw.keyswitchEnable);
    const auto lockToKey = isOn (raw.lockToKey);

    juce::Array<mirel::KeyswitchEvent> keyswitchEvents;

    if (keyswitchesOn)
        keyswitchEvents = mirel::SwitchableSequencePlayer::extractKeyswitchEvents (keyswitchTable, midi);

    // Filled after the keyswitch extraction and before the latch, so these are the played notes,
    // not the latched ones.
    passthroughNotes.clearQuick();

    if (isOn (raw.notePassthrough))
    {
        for (const auto metadata : midi)
            if (mirel::isNoteEvent (metadata.data, metadata.numBytes))
                passthroughNotes.add (metadata.getMessage().withTimeStamp (metadata.samplePosition));

        // Passthrough notes follow the key only when both key lock and the passthrough scale
        // switch are on.
        if (lockToKey && isOn (raw.notePassthroughScale))
            audioKeySignature.snapMessages (passthroughNotes);
    }

    // The latch has to act before heldNotes reads the buffer, so that the held notes reflect its
    // result.
    noteLatcher.processBlock (audio, midi);
    heldNotes.updateFromBuffer (midi);
    midi.clear();

    // A request arriving after this exchange waits for the next block. The note-offs go to the
    // destination at sample 0, past the swing and the range clipper. Unlike resetOutput, this
    // keeps heldNotes: the keys are still down and the phrase goes on with them.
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
        // The inner scope limits how long the handle on the rows is held to the mapping itself.
        const auto rows = phraseManager.readRows();
        rowMapper.mapRowNotes (generated, *rows, heldNotes, isOn (raw.velocityPassthrough));
    }

    if (lockToKey)
        audioKeySignature.snapBuffer (generated, scratch);

    block.clear();
    // Takes events from sample 0 up to but not including numSamples; in a block of 512, an event
    // at 512 is left out.
    block.addEvents (generated, 0, numSamples, 0);

    velocityRandomiser.processBlock (audio, block);
    velocityScaler.processBlock (audio, block);
    swing.process (audio, block, position);
    // Clipping comes before tracking, so soundingNotes records what really goes out.
    // clipOutputRange in turn relies on the tracker still describing the output before this block.
    clipOutputRange (audio);

    soundingNotes.trackBuffer (block);
    outputKeyboardState.processNextMidiBuffer (block, 0, numSamples, false);
    destination.addEvents (block, 0, -1, 0);

    // Controllers and passthrough notes join after tracking, so they bypass the output effects and
    // appear neither in soundingNotes nor in the output keyboard.
    if (isOn (raw.inputCcPassthrough))
        for (const auto& controller : inputControllers)
            destination.addEvent (controller, juce::roundToInt (controller.getTimeStamp()));

    for (const auto& note : passthroughNotes)
        destination.addEvent (note, juce::roundToInt (note.getTimeStamp()));
}

//==============================================================================
void Riffloom2AudioProcessor::clipOutputRange (juce::AudioBuffer<float>& audio)
{
    // With note 40 sounding and the low end raised to 48, the note-off for 40 now lies outside the
    // range. It is collected before the clipper runs and put back afterwards; a note-off for a
    // note that is not sounding is left to the clipper.
    const auto low = rangeClipper.getLow();
    const auto high = rangeClipper.getHigh();

    // A note that went out before the range was narrowed still gets its note-off.
    soundingReleases.clear();

    for (const auto metadata : block)
    {
        if (!mirel::isNoteOffLike (metadata.data, metadata.numBytes))
            continue;

        const auto note = (int)metadata.data[1];
        // The low four bits hold the channel from 0, while the tracker counts from 1: status 0x81
        // is channel 2.
        const auto channel = (metadata.data[0] & 0x0f) + 1;

        if ((note < low || note > high)
            && soundingNotes.getEntries().contains (mirel::SoundingNoteTracker::Entry{channel, note, 0}))
            soundingReleases.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
    }

    rangeClipper.processBlock (audio, block);

    if (!soundingReleases.isEmpty())
    {
        block.addEvents (soundingReleases, 0, -1, 0);
        // addEvents places a release behind events already at the same sample, so the order is
        // restored here.
        sortNoteOffsFirst (block, scratch);
    }
}

void Riffloom2AudioProcessor::restoreKeySignature (const KeySignature& key)
{
    {
        const juce::SpinLock::ScopedLockType lock (keySignatureLock);

        // An unchanged key returns before the reset, so restoring the same state does not cut
        // sounding notes.
        if (key.root == keySignature.root && key.scale == keySignature.scale)
            return;

        keySignature = key;
    }

    sharedKeySignature.set (key);

    // Notes snapped to the old key would not be released by note-offs snapped to the new one.
    pendingOutputReset = 2;
}

// Takes the key, the swing rate, and the piano-roll and editor settings out of a preset.
// loadStateFromTree matches this by reading them only when the load is not for a preset.
void Riffloom2AudioProcessor::stripNonPresetState (juce::ValueTree& stateCopy, bool)
{
    for (const auto& type : {RiffloomIds::State::playback, RiffloomIds::State::settings})
        stateCopy.removeChild (stateCopy.getChildWithName (type), nullptr);
}

// Brings parameters.state up to date with everything held outside the parameters. The piano-roll
// and editor settings come from snapshots, because the live trees may be changing in the editor
// while the host saves from another thread.
void Riffloom2AudioProcessor::saveStateToTree (bool, bool)
{
    namespace ids = RiffloomIds::State;

    writeSequences();
    putChildAtPath (RowSettings::listToValueTree (phraseManager.getRows()), {});
    putChildAtPath (phraseManager.writeControllerTypes(), {});
    putChildAtPath (getKeySignature().toValueTree(), ids::playback.toString());
    putChildAtPath (pianoRollSettingsSnapshot.get(), ids::settings.toString());
    putChildAtPath (editorSettingsSnapshot.get(), ids::settings.toString());
    putChildAtPath (generationSettings, ids::generation.toString());

    juce::ValueTree swingTree (ids::swing);
    swingTree.setProperty (ids::rate, swing.getRate(), nullptr);
    putChildAtPath (swingTree, ids::playback.toString());
}

// Stores the global parameters in normalised form, which is what setValueNotifyingHost takes when
// loadStateFromTree puts them back after a preset load.
void Riffloom2AudioProcessor::rememberGlobalParameters (bool, bool)
{
    for (const auto* id : globalParameterIds)
        globalParameterCache.setValue (id, parameters.getParameter (id)->getValue());
}

void Riffloom2AudioProcessor::stateSaved (bool, bool) {}

void Riffloom2AudioProcessor::loadStateFromTree (bool forPreset, bool)
{
    namespace ids = RiffloomIds::State;

    if (forPreset)
    {
        // The preset has brought its own values for these parameters, so the remembered ones are
        // written over them. The cache is then emptied, so that old values can't serve a later
        // load.
        for (const auto* id : globalParameterIds)
            parameters.getParameter (id)->setValueNotifyingHost (
                (float)globalParameterCache.getDoubleValue (id, 0.0));

        globalParameterCache.clear();
    }
    else
    {
        // Starts from the current key because a stored tree without a scale keeps the scale
        // already there.
        auto key = getKeySignature();
        key.fromValueTree (getChildAtPath ("playback > key_signature"));
        restoreKeySignature (key);

        swing.setRate ((int)getChildAtPath ("playback > swing").getProperty (ids::rate, 2));

        // Copies, not the nodes themselves: a later save writes the state tree from the host's
        // thread, which must never touch a tree the editor is writing.
        pianoRollSettings = getChildAtPath ("settings > piano_roll").createCopy();
        editorSettings = getChildAtPath ("settings > editor_settings").createCopy();
    }

    phraseManager.readControllerTypes (getChildAtPath (RiffloomIds::Controllers::controllerTypes.toString()));
    phraseManager.restoreRows (getChildAtPath (RiffloomIds::Rows::riffloomRows.toString()));
    readSequences();
    // Undo must not lead back to phrases from before the load.
    phraseManager.clearUndoHistory();

    // The outer node is the container and the inner one the settings tree, as putChildAtPath
    // writes a tree beneath the path under its own type.
    const auto storedGeneration = getChildAtPath ("generation > generation");

    if (storedGeneration.getNumChildren() > 0)
        generationSettings = storedGeneration;
    else
        generationSettings.removeAllChildren (nullptr);

    updateGenerationSettings();
}

// Walks down from the state's root and creates each missing node on the way, so "playback > swing"
// gives a valid node even in an empty state and its properties read as the caller's defaults.
// Reading can therefore add empty nodes to the state. An empty path gives an invalid tree, not the
// root; putChildAtPath handles that case itself.
juce::ValueTree Riffloom2AudioProcessor::getChildAtPath (const juce::String& path)
{
    if (path.trim().isEmpty())
        return {};

    auto node = parameters.state;

    for (const auto& segment : juce::StringArray::fromTokens (path, ">", {}))
    {
        const juce::Identifier type (segment.trim());
        auto child = node.getChildWithName (type);

        if (!child.isValid())
        {
            child = juce::ValueTree (type);
            node.appendChild (child, nullptr);
        }

        node = child;
    }

    return node;
}

// Copies a tree into the child of the same type, creating it if needed, so repeated saves update
// one node instead of adding more. An empty path means directly below the root.
void Riffloom2AudioProcessor::putChildAtPath (const juce::ValueTree& tree, const juce::String& path)
{
    auto parent = path.trim().isEmpty() ? parameters.state : getChildAtPath (path);
    auto child = parent.getChildWithName (tree.getType());

    if (!child.isValid())
    {
        child = juce::ValueTree (tree.getType());
        parent.appendChild (child, nullptr);
    }

    // After a host restore the settings trees are these very nodes; copying a node onto
    // itself would first remove its children.
    if (child != tree)
        child.copyPropertiesAndChildrenFrom (tree, nullptr);
}

// Writes the twelve phrases in order. A phrase equal to the default becomes a bare node, which
// keeps the place of those after it and which readSequences recognises by its missing length. A
// phrase whose controllers equal the default ones is stored without them.
void Riffloom2AudioProcessor::writeSequences()
{
    namespace ids = RiffloomIds::State;

    juce::ValueTree sequences (ids::sequences);
    sequences.setProperty (ids::current, phraseManager.getCurrentIndex(), nullptr);

    const auto defaultTree = phraseManager.createDefaultPhrase().toValueTree();
    const auto defaultControllers = defaultTree.getChildWithName (mirel::ids::controllers);

    for (int i = 0; i < numPhrases; ++i)
    {
        auto tree = phraseManager.getSequence (i).toValueTree();

        if (tree.isEquivalentTo (defaultTree))
        {
            sequences.appendChild (juce::ValueTree (mirel::ids::sequence), nullptr);
            continue;
        }

        const auto controllers = tree.getChildWithName (mirel::ids::controllers);

        if (defaultControllers.isValid() && controllers.isEquivalentTo (defaultControllers))
            tree.removeChild (controllers, nullptr);

        sequences.appendChild (tree, nullptr);
    }

    putChildAtPath (sequences, {});
}

// Reverses writeSequences: a child without a length becomes the default phrase, and missing
// controllers are filled in from the default before the phrase is parsed.
void Riffloom2AudioProcessor::readSequences()
{
    namespace ids = RiffloomIds::State;

    auto sequences = getChildAtPath (ids::sequences.toString());
    const auto defaultPhrase = phraseManager.createDefaultPhrase();
    const auto defaultControllers = defaultPhrase.toValueTree().getChildWithName (mirel::ids::controllers);

    juce::Array<mirel::MidiSequence> phrases;
    auto velocityRange = false, transposeRange = false, octaveRange = false;

    for (auto child : sequences)
    {
        if (!child.hasType (mirel::ids::sequence) || !child.hasProperty (mirel::ids::length))
        {
            phrases.add (defaultPhrase);
            continue;
        }

        if (defaultControllers.isValid() && !child.getChildWithName (mirel::ids::controllers).isValid())
            child.appendChild (defaultControllers.createCopy(), nullptr);

        phrases.add (mirel::MidiSequence::fromValueTree (child));

        for (const auto& note : phrases.getReference (phrases.size() - 1).getNotes())
        {
            // One note is enough: a velocity from 80 to 100 anywhere in the stored phrases
            // switches the velocity range on for the whole piano roll. Bare default phrases skip
            // this test.
            velocityRange = velocityRange || note.velocityMin != note.velocityMax;
            transposeRange = transposeRange || note.transposeMin != note.transposeMax;
            octaveRange = octaveRange || note.octaveMin != note.octaveMax;
        }
    }

    // A changed property reaches valueTreePropertyChanged, so loading can notify the host from
    // here.
    pianoRollSettings.setProperty (ids::velocityRange, velocityRange, nullptr);
    pianoRollSettings.setProperty (ids::transposeRange, transposeRange, nullptr);
    pianoRollSettings.setProperty (ids::octaveRange, octaveRange, nullptr);

    phraseManager.restorePhrases (phrases, nullptr);

    // Outside input: a stored index beyond the twelve phrases selects the nearest one.
    phraseManager.setCurrentIndex (clampPhraseIndex ((int)sequences.getProperty (ids::current, 0)));
}

// Rebuilds the generator settings with one child per lane of the default phrase, reusing stored
// children by position, not by name. With three stored children and two lanes, the first two are
// kept and relabelled and the third is dropped; with one stored child, the second lane gets a new
// one.
void Riffloom2AudioProcessor::updateGenerationSettings()
{
    namespace ids = RiffloomIds::State;

    juce::ValueTree rebuilt (ids::generation);
    const auto defaultPhrase = phraseManager.createDefaultPhrase();

    for (const auto& lane : defaultPhrase.getLanes())
    {
        juce::ValueTree child (RiffloomIds::Generation::ccGenerator);

        if (generationSettings.getNumChildren() > 0)
        {
            child = generationSettings.getChild (0);
            // The child has to leave its old parent before rebuilt can take it, and its removal
            // makes the next stored child number 0.
            generationSettings.removeChild (0, nullptr);
        }

        child.setProperty (ids::laneName, lane.getDisplayName(), nullptr);
        child.setProperty (ids::laneKind, lane.getType().kind, nullptr);
        rebuilt.appendChild (child, nullptr);
    }

    generationSettings = rebuilt;
}

// Replaces controller types, phrases and rows with those of the preset. An invalid preset shows an
// error toast and changes nothing else.
void Riffloom2AudioProcessor::importVersion1Preset (Version1Preset preset)
{
    if (!preset.valid)
    {
        toasts.showError ("Not a valid Riffloom v1 preset");
        return;
    }

    // Every lane of the file keeps its type, even two lanes of one controller, which
    // creating the types one by one would refuse.
    juce::Array<mirel::ControllerLane::LaneType> types;

    // The lane types are taken from the first phrase; a preset without phrases leaves the list
    // empty.
    if (!preset.phrases.isEmpty())
        for (const auto& lane : preset.phrases.getReference (0).getLanes())
            types.add (lane.getType());

    phraseManager.setControllerTypes (types);
    phraseManager.restorePhrases (preset.phrases, nullptr);
    phraseManager.setRows (preset.rows);
    // Going through the parameter also updates heldNotes.fillOctaves, by way of parameterChanged.
    parameters.getParameter (RiffloomIds::Parameters::inputFill)
        ->setValueNotifyingHost (preset.fill ? 1.0f : 0.0f);
    pingHost();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new Riffloom2AudioProcessor(); }
