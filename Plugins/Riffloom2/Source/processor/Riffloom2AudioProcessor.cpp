/*
 * Sets the plug-in up, tears it down and carries changes between the editor, the host and the
 * audio thread. Parameter callbacks and editor requests end in the processing stages' own settings
 * or in atomics such as pendingOutputReset, which the next block picks up. Towards the host,
 * hostPingRequested and outputRangeMoved are raised where a change happens, and
 * handOverProductNotifications later clears them and sets the parameters. Construction depends on
 * its order: parameters first, then the raw pointers to them, then what reads through those
 * pointers.
 */
#include "processor/Riffloom2AudioProcessor.h"

#include "RiffloomIds.h"
#include "editor/Riffloom2AudioProcessorEditor.h"
#include "generator/GenerationModes.h"

namespace
{
// Middle C (note 60) reads C3 here, so note 0 is C-2 and note 127 is G8; the range names and the
// output-range texts share this numbering.
juce::String noteName (int note) { return juce::MidiMessage::getMidiNoteName (note, true, true, 3); }

/** One name per keyswitch octave, from the range's first to its last note; the top
    octave stops at note 127. */
juce::StringArray makeKeyswitchRangeNames()
{
    // The index of a name is its octave, which updateKeyswitchTable multiplies by 12 to get the
    // first note. The loop gives 11 names; the last starts at 120, where 120 + 11 = 131 is cut to
    // 127.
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

// The audio thread's lists are sized for dense blocks up front, so that the steady path
// never grows them.
constexpr int reservedMessages = 2048;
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

    // The notes are placeholders. keyswitchTableBase starts at -1, which no base note (0 to 120)
    // equals, so the table can be told to be out of step until real notes are filled in.
    for (int i = 0; i < numKeyswitches; ++i)
        keyswitchTable.add ({i, 0});

    inputControllers.ensureStorageAllocated (reservedMessages);

    for (auto* buffer : {&generated, &block, &output, &scratch, &retriggerScan, &soundingReleases,
                         &keyswitchScratch, &passthroughOutput, &jumpReleases, &followedKeys,
                         &blockInput, &heldOverInput})
        buffer->ensureSize (mirel::reservedMidiBufferBytes);

    // A block's keyswitch events are cut down at their bound (see addKeyswitchEvent); the releases
    // of keys that came up while the plug-in was off go in front of them.
    keyswitchEvents.ensureStorageAllocated (mirel::SwitchableSequencePlayer::maxKeyswitchEvents
                                            + numKeyswitches);

    // createParameters comes first because cacheParameters looks the pointers up by id, and
    // updateKeyswitchTable below reads straight through one of them.
    createParameters();
    cacheParameters();

    phraseManager.setTaggedOutput (true);
    phraseManager.addListener (this);
    phraseManager.addSwitchListener (this);
    phraseManager.onControllerTypesChanged = [this] { updateGenerationSettings(); };

    updateKeyswitchTable();
    updateGenerationSettings();
    initialiseState();

    deferredRequests->owner = this;

    // A temporary processor has no host to hand requests to; the timer's calls on the message
    // thread would meet the conversion's thread working on it.
    if (!frameLocations.temporaryProcessor)
        deferredRequests->startTimerHz (30);
}

Riffloom2AudioProcessor::~Riffloom2AudioProcessor()
{
    stopProgramLoads();
    deferredRequests->stopTimer();

    {
        // stopTimer does not wait for a callback already running on the message thread; taking the
        // lock does. A callback that gets the lock afterwards finds owner null and does nothing.
        const juce::ScopedLock sl (deferredRequests->lock);
        deferredRequests->owner = nullptr;
    }

    // Off the message thread, the lambda takes over the shared pointer, so the timer object dies
    // there once the lambda is done. deferredRequests is null after the move, so nothing below may
    // use it.
    if (!juce::MessageManager::existsAndIsCurrentThread())
        juce::MessageManager::callAsync ([timer = std::move (deferredRequests)] {});

    // phraseManager and pianoRollSettings outlive this body, so their ways back into the processor
    // are cut before its members start to go.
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
    // Default index 2 is the octave of notes 24 to 35, the same base that keyswitchBaseNote starts
    // with.
    addChoiceParameter (ids::keyswitchRange, "Keyswitch Range", keyswitchRangeNames, 2, true);
    addBoolParameter (ids::inputLatch, "Input Latch", disabled, enabled, false, true);
    addBoolParameter (ids::inputFill, "Fill Notes", disabled, enabled, true, true);
    // The names stand in InputRetriggerMode order, so the enum value serves as the index;
    // reordering one without the other changes what a stored choice means.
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
    phraseManager.setSampleRate (sampleRate);
    retriggerAnchor.setSampleRate (sampleRate);
    swing.setSampleRate (sampleRate);
    internalTransport.setSampleRate (sampleRate);
}

juce::AudioProcessorEditor* Riffloom2AudioProcessor::createEditor()
{
    return new Riffloom2AudioProcessorEditor (*this);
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
        // setPlaybackOptions takes the three switches as one set, so the two that did not change
        // are read back as well; otherwise switching hold would put the others at the struct's
        // defaults.
        mirel::PlaybackOptions options;
        options.keyswitchEnabled = isOn (raw.keyswitchEnable);
        options.holdWhileHeld = isOn (raw.keyswitchHold);
        options.retrigger = isOn (raw.keyswitchRetrigger);
        phraseManager.setPlaybackOptions (options);
    }
    else if (parameterID == ids::keyswitchRange)
    {
        // The base note is stored before the flag goes up, so an editor that sees the flag finds
        // the new range.
        updateKeyswitchTable();
        editorFlags.keyswitchRangeChanged = true;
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
        // Notes already sounding went out under the former lock setting, so this asks for the same
        // reset as a new key signature.
        pendingOutputReset = 2;
    }
    else if (parameterID == ids::swingAmount)
    {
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
    else if (parameterID == ids::noteOutputRangeLow || parameterID == ids::noteOutputRangeHigh)
    {
        // The clipper moves both ends in one step; the parameter it pushed along follows later
        // (handOverProductNotifications), as setting it here would re-enter the framework's
        // listener locks.
        const auto note = juce::roundToInt (newValue);

        if (parameterID == ids::noteOutputRangeLow)
            rangeClipper.setLow (note);
        else
            rangeClipper.setHigh (note);

        // With the range at 40 to 60, a low of 80 pushes the clipper's high to 80 too, while the
        // raw high still reads 60: the two differ and the flag goes up.
        if (juce::roundToInt (raw.noteOutputRangeLow->load()) != rangeClipper.getLow()
            || juce::roundToInt (raw.noteOutputRangeHigh->load()) != rangeClipper.getHigh())
            outputRangeMoved = true;
    }
}

void Riffloom2AudioProcessor::handOverProductNotifications()
{
    namespace ids = RiffloomIds::Parameters;

    // Cleared before the ends are read: a change that comes in meanwhile raises the flag again and
    // is served on the next call.
    if (outputRangeMoved.exchange (false))
    {
        // Both ends are copied before either parameter is set, because setValueNotifyingHost leads
        // back into parameterChanged, which moves the clipper.
        const std::pair<const char*, int> ends[] = {{ids::noteOutputRangeLow, rangeClipper.getLow()},
                                                    {ids::noteOutputRangeHigh, rangeClipper.getHigh()}};

        for (const auto& [id, note] : ends)
        {
            auto* parameter = parameters.getParameter (id);

            // Compared as whole notes, so an end that already agrees is left alone. After a low of
            // 80 over a high of 60, only high is set; its callback then finds both ends in
            // agreement and raises no new flag.
            if (juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue())) != note)
                parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float)note));
        }
    }

    if (hostPingRequested.exchange (false))
        raiseInternal();
}

//==============================================================================
void Riffloom2AudioProcessor::pingHost()
{
    if (isRestoringState())
        return;

    // Nothing hosts a temporary processor: the thread that owns it raises "internal" at once.
    if (isHostsMessageThread() || locations.temporaryProcessor)
        raiseInternal();
    else
        hostPingRequested = true;
}

void Riffloom2AudioProcessor::raiseInternal()
{
    auto value = internalParameter->getValue() + 0.001f;

    // Only the change matters, so the value wraps instead of stopping at the top: 0.9995 would
    // become 1.0005 and goes to 0, whereas held at 1 the next ping would change nothing.
    if (value >= 1.0f)
        value = 0.0f;

    internalParameter->setValueNotifyingHost (value);
}

void Riffloom2AudioProcessor::updateKeyswitchTable()
{
    // Range 2 gives 24, so phrase 0 sits on note 24 and phrase 11 on 35. Range 10 gives 120, which
    // puts phrases 8 to 11 on 128 to 131, beyond any MIDI key.
    keyswitchBaseNote = 12 * juce::roundToInt (raw.keyswitchRange->load());
}

juce::Array<mirel::KeyswitchEntry> Riffloom2AudioProcessor::getKeyswitchTable() const
{
    juce::Array<mirel::KeyswitchEntry> table;
    // Loaded once, so the twelve entries come from one range even if the parameter changes during
    // the loop.
    const auto base = keyswitchBaseNote.load();

    for (int i = 0; i < numKeyswitches; ++i)
        table.add ({i, base + i});

    return table;
}

juce::String Riffloom2AudioProcessor::getPhraseDisplayName (int phraseIndex) const
{
    const auto name = phraseManager.getSequenceName (phraseIndex);
    return name.isNotEmpty() ? name : juce::String (phraseIndex + 1);
}

void Riffloom2AudioProcessor::selectPhrase (int phraseIndex)
{
    phraseManager.setCurrentIndex (phraseIndex);
    // Requested after the switch: the other way round, a block running between the two could spend
    // the reset on the old phrase.
    pendingOutputReset = 1;
}

void Riffloom2AudioProcessor::setKeySignature (const KeySignature& newKeySignature)
{
    {
        // The lock covers the assignment alone. pingHost below can run host code at once, and a
        // getKeySignature from there would wait forever on a spin lock its own thread holds.
        const juce::SpinLock::ScopedLockType lock (keySignatureLock);
        keySignature = newKeySignature;
    }

    // The audio thread takes its key from this second copy. It is written before the reset is
    // requested, so the block that serves the reset finds the new key.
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
    // Stored before the ping, so a host that saves in response gets the new rate.
    swing.setRate (rateCode);
    pingHost();
}

bool Riffloom2AudioProcessor::setPendingMessage (const juce::MidiMessage& message)
{
    // A 3-byte note-on fits, an 8-byte system-exclusive message does not. A refused message leaves
    // the slot untouched, so an earlier one still waiting goes out.
    if (pendingMessage.set (message))
        return true;

    juce::Logger::writeToLog ("Not sending a MIDI message of " + juce::String (message.getRawDataSize())
                              + " bytes: at most " + juce::String (PendingMidiMessage::maxBytes) + " fit");
    return false;
}

//==============================================================================
void Riffloom2AudioProcessor::sequenceManagerChanged (int index, void*)
{
    // Storing into a phrase that is not current leaves the sounding notes alone; the ping below
    // follows either way, as the project has changed.
    if (index == phraseManager.getCurrentIndex())
        pendingOutputReset = 1;

    pingHost();
}

void Riffloom2AudioProcessor::currentSequenceSwitched (mirel::SwitchableSequencePlayer*)
{
    // A keyswitch calls this on the audio thread, which must not even ask which thread it is on
    // (that takes the message manager's lock): the ping is left for the thread that tells the host.
    editorFlags.phraseSwitched = true;

    if (!isRestoringState())
        hostPingRequested = true;
}

void Riffloom2AudioProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    // ValueTree compares by identity, and a listener also hears changes in child trees, so this
    // lets through only properties of the piano-roll tree itself. The count of adoptions allows
    // scopes to overlap.
    if (tree == pianoRollSettings && settingsAdoptions.load() == 0)
        pingHost();
}

// The format wrappers call this for each instance; the constructor's default argument gives it the
// system frame locations.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new Riffloom2AudioProcessor(); }
