#if JUCE_LINUX || JUCE_BSD
#include <sched.h>
#endif

namespace tarnwick
{
namespace
{
    const juce::Identifier paramType ("PARAM"), idProperty ("id"), valueProperty ("value");
    constexpr auto noValue = std::numeric_limits<float>::quiet_NaN();

    // Set for good on a thread once it processes a block (a host's audio thread may serve several
    // instances), and while a block runs on it.
    thread_local bool threadProcessesAudio = false;
    thread_local int blocksRunning = 0;

    /** A host's process pool runs at a realtime priority; a program change may reach such a thread
        before its first block. A system call that reads the thread's policy, without a lock. */
    bool isRealtimeScheduled() noexcept
    {
#if JUCE_LINUX || JUCE_BSD
        const auto policy = sched_getscheduler (0);
        return policy == SCHED_FIFO || policy == SCHED_RR;
#else
        return false;
#endif
    }

    /** Keeps of a state document what TarnwickProcessor::readStateTree says, as it is read. */
    class KnownStateFilter : public OutsideXmlReader::TreeFilter
    {
    public:
        explicit KnownStateFilter (TarnwickProcessor& owner)
            : processor (owner)
        {
        }

        bool keepElement (juce::ValueTree& parent, juce::ValueTree& element) override
        {
            if (!parent.isValid())
                return keepRoot (element);

            // Another product's state: it is refused as a whole, so nothing of it is needed.
            if (!rootIsState)
                return false;

            if (parent.getParent().isValid())
            {
                // Every note and point of a long state is asked about: below the parts' own
                // children the answer is the parent's (see keepsStatePart), taken once.
                if (parent == deepParent)
                    return keepsDeepChildren;

                const auto keep = TarnwickProcessor::getStatePart (parent, element).hasType (paramType)
                                  || processor.keepsStatePart (parent, element);

                if (parent.getParent().getParent().isValid())
                {
                    deepParent = parent;
                    keepsDeepChildren = keep;
                }

                return keep;
            }

            if (element.hasType (paramType))
                return keepParameter (parent, element);

            // The product reads the first part of each type only.
            return !parent.getChildWithName (element.getType()).isValid()
                   && processor.keepsStatePart (parent, element);
        }

        bool takesChildren (const juce::ValueTree& element) override
        {
            return rootIsState && processor.takesStatePartChildren (element);
        }

        void takeChild (juce::ValueTree& element, const OutsideXmlReader::TakenChild& child) override
        {
            processor.takeStatePartChild (element, child);
        }

    private:
        TarnwickProcessor& processor;
        bool rootIsState = false;
        juce::ValueTree deepParent;
        bool keepsDeepChildren = false;

        bool keepRoot (juce::ValueTree& root)
        {
            rootIsState = root.getType().toString().toLowerCase()
                          == processor.getValueTreeState().state.getType().toString();

            juce::NamedValueSet kept;

            for (const auto& property :
                 {ids::version, ids::presetPath, ids::author, ids::description, ids::categories})
                if (root[property].isString()) // a "base64:" attribute of that name is another one
                    kept.set (property, root[property]);

            root.removeAllProperties (nullptr);

            for (const auto& property : kept)
                root.setProperty (property.name, property.value, nullptr);

            return true;
        }

        /** One per parameter of the tree, and the last one of an id wins. */
        bool keepParameter (juce::ValueTree& root, const juce::ValueTree& element)
        {
            const auto id = element[idProperty].toString();

            if (processor.getValueTreeState().getParameter (id) == nullptr)
                return false;

            for (int i = root.getNumChildren(); --i >= 0;)
                if (const auto child = root.getChild (i);
                    child.hasType (paramType) && child[idProperty] == id)
                    root.removeChild (i, nullptr);

            return true;
        }
    };

    /** The tree with its type in lower case, as earlier versions and other tools may not write it. */
    juce::ValueTree withLowerCaseType (juce::ValueTree tree)
    {
        const auto type = tree.getType().toString().toLowerCase();

        if (!tree.isValid() || tree.getType().toString() == type)
            return tree;

        juce::ValueTree renamed (type);
        renamed.copyPropertiesFrom (tree, nullptr);

        while (tree.getNumChildren() > 0)
        {
            const auto child = tree.getChild (0);
            tree.removeChild (0, nullptr);
            renamed.appendChild (child, nullptr);
        }

        return renamed;
    }
} // namespace

TarnwickProcessor::TarnwickProcessor (const BusesProperties& buses, const FrameLocations& frameLocations)
    : juce::AudioProcessor (buses)
    , locations (frameLocations)
    , logger (frameLocations)
    , parameters (*this)
    , presetManager (*this, stateLoadedCallback, &toasts, frameLocations)
    , settingsFile (frameLocations, &toasts)
{
}

TarnwickProcessor::~TarnwickProcessor()
{
    stopProgramLoads();

    for (const auto& id : listenedParameterIds)
        parameters.removeParameterListener (id, this);
}

//==============================================================================
const juce::String TarnwickProcessor::getName() const { return product::name; }

void TarnwickProcessor::prepareToPlay (double, int) {}

void TarnwickProcessor::releaseResources() {}

void TarnwickProcessor::processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    beginBlock();
    processMidi (audio, midi);
    endBlock();
}

void TarnwickProcessor::beginBlock()
{
    threadProcessesAudio = true;
    ++blocksRunning;

    handOverRestoredValues();
    handOverLoadedValues();

    if (!messageThreadIsHosts.load())
        handOverHostNotifications();
}

void TarnwickProcessor::endBlock() { --blocksRunning; }

void TarnwickProcessor::processBlockBypassed (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    beginBlock();
    processMidiBypassed (audio, midi);
    endBlock();
}

void TarnwickProcessor::processMidiBypassed (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    juce::AudioProcessor::processBlockBypassed (audio, midi);
}

double TarnwickProcessor::getTailLengthSeconds() const { return 0.0; }

bool TarnwickProcessor::acceptsMidi() const { return true; }

bool TarnwickProcessor::producesMidi() const { return true; }

bool TarnwickProcessor::isMidiEffect() const { return false; }

bool TarnwickProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();
    return !input.isDisabled() && input == output && input.size() <= 2;
}

void TarnwickProcessor::parameterChanged (const juce::String&, float) {}

//==============================================================================
int TarnwickProcessor::getNumPrograms() { return presetManager.getNumPresets(); }

int TarnwickProcessor::getCurrentProgram() { return presetManager.getCurrentPresetIndex(); }

void TarnwickProcessor::setCurrentProgram (int index)
{
    // Unsigned difference: the counter's wrap is harmless.
    if (stateWasRestored && getMillisecondCounter() - lastStateRestoreTime.load() < 1000)
        return;

    // An offline render waits for the call: the next block must play the program.
    if (!isNonRealtime() && isAudioThread())
    {
        // Reading and parsing the file would take several blocks; another thread does it.
        requestedProgram = juce::jmax (-1, index);
        programLoader.wake();
        return;
    }

    // This later choice wins over one the audio thread left.
    requestedProgram = -1;
    presetManager.loadPreset (index);
}

bool TarnwickProcessor::isAudioThread() const noexcept
{
    if (blocksRunning > 0)
        return true;

    // A host that processes on its message thread (the standalone application) loads there.
    if (juce::Thread::getCurrentThreadId() == messageThreadId.load())
        return false;

    return threadProcessesAudio || isRealtimeScheduled();
}

void TarnwickProcessor::loadRequestedProgram()
{
    // Looked at without the state lock first: the load thread comes by at every wake.
    if (requestedProgram.load() >= 0)
        presetManager.loadRequestedPreset (requestedProgram);
}

void TarnwickProcessor::serveProgramRequestOnProgramLoadThread()
{
    if (requestedProgram.load() < 0)
        return;

    // A window opening now waits until this load is done; an open window's components listen to
    // the load, so the message thread loads instead.
    const juce::ScopedLock editors (editorLock);

    if (openEditors.load() == 0)
        loadRequestedProgram();
}

void TarnwickProcessor::setEditorOpen (bool isOpen)
{
    const juce::ScopedLock editors (editorLock);

    // A program put off while a window was open is loaded once the last one goes.
    if ((openEditors += isOpen ? 1 : -1) == 0)
        programLoader.wake();
}

void TarnwickProcessor::setLoadedParameterValue (juce::RangedAudioParameter& parameter, float normalisedValue)
{
    if (stagingValues)
        stagedValues[(size_t)parameter.getParameterIndex()] = normalisedValue;
    else
        parameter.setValueNotifyingHost (normalisedValue);
}

void TarnwickProcessor::stopProgramLoads() { programLoader.stop(); }

const juce::String TarnwickProcessor::getProgramName (int index)
{
    return presetManager.getPresetByIndex (index).name;
}

void TarnwickProcessor::changeProgramName (int, const juce::String&) {}

juce::uint32 TarnwickProcessor::getMillisecondCounter() const { return juce::Time::getMillisecondCounter(); }

std::vector<float> TarnwickProcessor::getParameterValues() const
{
    std::vector<float> values;

    for (auto* parameter : getParameters())
        values.push_back (parameter->getValue());

    return values;
}

void TarnwickProcessor::queueParameterAnnouncements (const std::vector<float>& valuesBefore)
{
    // The wrappers saw the changes as they happened.
    if (juce::MessageManager::existsAndIsCurrentThread())
        return;

    const auto& hosted = getParameters();

    // The wrapper queued the values for the host's next block; a restore before it must follow them.
    loadValuesQueued = true;

    for (int i = 0; i < hosted.size() && i < static_cast<int> (announcementsPending.size()); ++i)
    {
        if (i < static_cast<int> (valuesBefore.size()) && hosted[i]->getValue() == valuesBefore[(size_t)i])
            continue;

        announcementsPending[(size_t)i] = true;
        anyAnnouncementPending = true;
    }
}

void TarnwickProcessor::announceLoadedPreset()
{
    // Off the message thread the host chose the program itself: not "program changed".
    if (juce::MessageManager::existsAndIsCurrentThread())
        updateHostDisplay (ChangeDetails().withProgramChanged (true).withParameterInfoChanged (true));
    else
        updateHostDisplay (ChangeDetails().withParameterInfoChanged (true));
}

bool TarnwickProcessor::tellsHostOnThisThread() const
{
    // The host's threads are no threads of this module's framework; the program load thread and
    // the framework's private message thread are.
    return juce::Thread::getCurrentThread() == nullptr;
}

bool TarnwickProcessor::takeLoadedParameterValues (juce::ValueTree& state)
{
    if (tellsHostOnThisThread())
    {
        // Held back by an earlier load: they come before this load's values.
        handOverLoadedValues();
        return false;
    }

    stagedValues.assign (loadedValues.size(), noValue);

    for (auto child : state)
    {
        if (!child.hasType (paramType))
            continue;

        const auto id = child[idProperty].toString();
        auto* parameter = parameters.getParameter (id);

        if (parameter == nullptr)
            continue;

        // As the tree would set it: its default when the child has no value.
        stagedValues[(size_t)parameter->getParameterIndex()] =
            child.hasProperty (valueProperty) ? parameter->convertTo0to1 ((float)child[valueProperty])
                                              : parameter->getDefaultValue();

        // Exactly what the tree binds the parameter to now, so that nothing changes.
        child.setProperty (valueProperty, parameters.getRawParameterValue (id)->load(), nullptr);
    }

    stagingValues = true;
    return true;
}

void TarnwickProcessor::finishLoadedParameterValues()
{
    if (!std::exchange (stagingValues, false))
        return;

    for (size_t i = 0; i < stagedValues.size() && i < loadedValues.size(); ++i)
        if (!std::isnan (stagedValues[i]))
            loadedValues[i] = stagedValues[i];

    loadedValuesDue = true;
}

void TarnwickProcessor::handOverLoadedValues()
{
    // Left for after the restore, which drops them.
    if (isRestoringState() || !loadedValuesDue.exchange (false))
        return;

    const auto& hosted = getParameters();
    auto anySet = false;

    for (size_t i = 0; i < loadedValues.size(); ++i)
    {
        const auto value = loadedValues[i].exchange (noValue);

        if (std::isnan (value) || hosted.getUnchecked ((int)i)->getValue() == value)
            continue;

        // As host automation would; the wrapper tells the host.
        hosted.getUnchecked ((int)i)->setValueNotifyingHost (value);
        anySet = true;
    }

    // Outside a block, the wrapper queues them for the host's next one (see setStateInformation).
    if (anySet && blocksRunning == 0 && !juce::MessageManager::existsAndIsCurrentThread())
        loadValuesQueued = true;
}

void TarnwickProcessor::dropLoadedValues()
{
    loadedValuesDue = false;

    for (auto& value : loadedValues)
        value = noValue;
}

void TarnwickProcessor::updateHostDisplayFromAnyThread()
{
    if (tellsHostOnThisThread())
        updateHostDisplay();
    else
        hostDisplayUpdateDue = true;
}

void TarnwickProcessor::handOverHostDisplayUpdate()
{
    if (hostDisplayUpdateDue.exchange (false))
        updateHostDisplay();
}

void TarnwickProcessor::handleDeferredRequests()
{
    messageThreadId = juce::Thread::getCurrentThreadId();
    messageThreadIsHosts = isHostsMessageThread();

    // With a window open the program load thread leaves the requests to this thread, the
    // framework's private one included: a load here holds its values back for the host.
    if (messageThreadIsHosts || openEditors.load() > 0)
        loadRequestedProgram();

    presetManager.handOverListenerNotices();

    if (!messageThreadIsHosts)
        return;

    handOverLoadedValues();
    handOverHostDisplayUpdate();
    handOverHostNotifications();
}

bool TarnwickProcessor::isHostsMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread() && juce::Thread::getCurrentThread() == nullptr;
}

void TarnwickProcessor::handOverHostNotifications()
{
    // Left for after the restore: the host is setting the state itself.
    if (isRestoringState())
        return;

    if (anyAnnouncementPending.exchange (false))
    {
        const auto& hosted = getParameters();

        for (size_t i = 0; i < announcementsPending.size(); ++i)
            if (announcementsPending[i].exchange (false))
                hosted.getUnchecked ((int)i)->sendValueChangedMessageToListeners (
                    hosted.getUnchecked ((int)i)->getValue());
    }

    handOverProductNotifications();
}

void TarnwickProcessor::handOverRestoredValues()
{
    // The wrapper drops whatever it hears while the host sets the state.
    if (isRestoringState())
        return;

    // Whatever the wrapper queued before this block goes to the host with it.
    loadValuesQueued = false;

    // On this thread whoever drives the message thread: the host would otherwise be handed the
    // queued values after these.
    if (restoredValuesDue.exchange (false))
        for (auto* parameter : getParameters())
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

//==============================================================================
void TarnwickProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The host's own call: the program it chose last is loaded here if nobody did yet.
    loadRequestedProgram();
    handOverHostDisplayUpdate();

    const juce::ScopedLock sl (stateLock);

    // A load off the host's threads held these back; the save must hold them.
    handOverLoadedValues();

    auto state = createSavedState (false, false, true);
    state.setProperty (ids::presetPath, presetManager.getCurrentPreset().path, nullptr);
    state.setProperty (ids::version, product::version, nullptr);

    // Written straight from the tree: its XML element would be tens of megabytes for long phrases.
    XmlTextWriter::writeBinary (state, destData);
    state = {};

    stateSaved (false, false);
}

juce::ValueTree TarnwickProcessor::createSavedState (bool forPreset, bool isInitialPatch, bool forTextWriter)
{
    const juce::ScopedLock sl (stateLock);

    // The hook writes into a copy: written into the live tree, a long state would be copied once
    // more and every change would be announced to the tree's listeners.
    stateBeingSaved = parameters.copyState();
    savedForTextWriter = forTextWriter;
    saveStateToTree (forPreset, isInitialPatch);

    auto saved = stateBeingSaved;
    stateBeingSaved = {};

    if (forPreset)
        stripNonPresetState (saved, isInitialPatch);

    return saved;
}

void TarnwickProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const juce::ScopedLock sl (stateLock);

    lastStateRestoreTime = getMillisecondCounter();
    stateWasRestored = true;

    // The restore wins over a program the audio thread asked for before it.
    requestedProgram = -1;

    KnownStateFilter filter (*this);
    auto newState = withLowerCaseType (OutsideXmlReader::parseBinaryTree (data, sizeInBytes, filter));

    if (!newState.isValid() || !parameters.state.hasType (newState.getType()))
        return;

    // The host sets every value itself.
    dropLoadedValues();

    ++restoresRunning;
    rememberGlobalParameters (false, false);

    if (stateLoadedCallback)
        stateLoadedCallback (newState);

    replaceNonFiniteParameterValues (newState, parameters);

    const auto presetPath = newState[ids::presetPath].toString();
    newState.removeProperty (ids::presetPath, nullptr);

    // The product reads its parts and fills in what is missing while the tree is still this
    // thread's alone; then it replaces the state in one step.
    stateBeingLoaded = newState;
    loadStateFromTree (false, false);
    stateBeingLoaded = {};

    parameters.replaceState (newState);

    // The host has set every value itself: what an earlier preset load left to announce is stale,
    // but the values such a load left queued for the host would still reach it after this restore.
    for (auto& pending : announcementsPending)
        pending = false;

    if (loadValuesQueued.load())
        restoredValuesDue = true;

    presetManager.setCurrentPresetByPath (presetPath);
    --restoresRunning;
    restoreBroadcaster.sendChangeMessage();
}

juce::ValueTree TarnwickProcessor::readStateTree (const juce::String& text)
{
    KnownStateFilter filter (*this);
    return withLowerCaseType (OutsideXmlReader::parseTree (text, filter));
}

juce::ValueTree TarnwickProcessor::getStatePart (const juce::ValueTree& parent,
                                                 const juce::ValueTree& element)
{
    if (!parent.getParent().isValid())
        return element;

    // Asked for every element of a long state: each level's parent is taken once.
    auto part = parent;

    for (auto above = parent.getParent(); above.getParent().isValid(); above = above.getParent())
        part = above;

    return part;
}

void TarnwickProcessor::replaceNonFiniteParameterValues (juce::ValueTree& state,
                                                         juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : state)
    {
        if (!child.hasType (paramType) || !child.hasProperty (valueProperty))
            continue;

        const auto* parameter = parameters.getParameter (child[idProperty].toString());

        if (parameter == nullptr)
            continue;

        const auto& range = parameter->getNormalisableRange();
        const auto fallback = (double)parameter->convertFrom0to1 (parameter->getDefaultValue());
        const auto value = mirel::OutsideNumber::toDouble (child[valueProperty], fallback);

        // Stored as a number in range, so the framework never reads the text itself: its reader
        // overflows on some exponents.
        child.setProperty (valueProperty, juce::jlimit ((double)range.start, (double)range.end, value),
                           nullptr);
    }
}

//==============================================================================
void TarnwickProcessor::stripNonPresetState (juce::ValueTree&, bool) {}
void TarnwickProcessor::saveStateToTree (bool, bool) {}
void TarnwickProcessor::rememberGlobalParameters (bool, bool) {}
void TarnwickProcessor::stateSaved (bool, bool) {}
void TarnwickProcessor::loadStateFromTree (bool, bool) {}
void TarnwickProcessor::handOverProductNotifications() {}
bool TarnwickProcessor::keepsStatePart (juce::ValueTree&, juce::ValueTree&) { return false; }
bool TarnwickProcessor::takesStatePartChildren (const juce::ValueTree&) { return false; }
void TarnwickProcessor::takeStatePartChild (juce::ValueTree&, const OutsideXmlReader::TakenChild&) {}

//==============================================================================
bool TarnwickProcessor::getBoolParameter (const juce::String& parameterID) const
{
    auto* value = parameters.getRawParameterValue (parameterID);
    jassert (value != nullptr);
    return juce::roundToInt (value->load()) != 0;
}

juce::String TarnwickProcessor::floatValueToText (float value, const juce::String& unit)
{
    return juce::String (juce::roundToInt (value)) + unit;
}

juce::RangedAudioParameter* TarnwickProcessor::addParameter (const juce::String& parameterID,
                                                             const juce::String& displayName,
                                                             juce::NormalisableRange<float> range,
                                                             float defaultValue, ValueToText valueToText,
                                                             TextToValue textToValue, bool listen,
                                                             bool automatable, bool meta)
{
    auto attributes = juce::AudioProcessorValueTreeStateParameterAttributes()
                          .withMeta (meta)
                          .withAutomatable (automatable)
                          .withDiscrete (false)
                          .withBoolean (false)
                          .withCategory (juce::AudioProcessorParameter::genericParameter);

    if (valueToText)
        attributes = attributes.withStringFromValueFunction ([valueToText] (float value, int)
                                                             { return valueToText (value); });

    if (textToValue)
        attributes = attributes.withValueFromStringFunction (textToValue);

    auto* parameter =
        parameters.createAndAddParameter (std::make_unique<juce::AudioProcessorValueTreeState::Parameter> (
            juce::ParameterID{parameterID, 1}, displayName, range, defaultValue, attributes));

    if (listen)
    {
        parameters.addParameterListener (parameterID, this);
        listenedParameterIds.add (parameterID);
    }

    return parameter;
}

juce::RangedAudioParameter* TarnwickProcessor::addChoiceParameter (const juce::String& parameterID,
                                                                   const juce::String& displayName,
                                                                   const juce::StringArray& choices,
                                                                   int defaultIndex, bool listen)
{
    return addParameter (
        parameterID, displayName, {0.0f, static_cast<float> (choices.size() - 1), 0.0f, 1.0f},
        static_cast<float> (defaultIndex),
        [choices] (float value) { return choices[juce::roundToInt (value)]; }, {}, listen, true, false);
}

juce::RangedAudioParameter* TarnwickProcessor::addFloatParameter (const juce::String& parameterID,
                                                                  const juce::String& displayName,
                                                                  float minimum, float maximum,
                                                                  float defaultValue,
                                                                  const juce::String& unit, bool listen)
{
    return addParameter (
        parameterID, displayName, {minimum, maximum, 0.0f, 1.0f}, defaultValue,
        [unit] (float value) { return floatValueToText (value, unit); }, {}, listen, true, false);
}

juce::RangedAudioParameter* TarnwickProcessor::addBoolParameter (const juce::String& parameterID,
                                                                 const juce::String& displayName,
                                                                 const juce::String& offText,
                                                                 const juce::String& onText,
                                                                 bool defaultValue, bool listen)
{
    return addParameter (
        parameterID, displayName, {0.0f, 1.0f, 0.0f, 1.0f}, defaultValue ? 1.0f : 0.0f,
        [offText, onText] (float value) { return juce::roundToInt (value) != 0 ? onText : offText; }, {},
        listen, true, false);
}

//==============================================================================
void TarnwickProcessor::initialiseState()
{
    parameters.replaceState (juce::ValueTree (getStateTreeType (product::name)));
    parameters.state.setProperty (ids::version, product::version, nullptr);

    announcementsPending = std::vector<std::atomic<bool>> ((size_t)getParameters().size());
    loadedValues = std::vector<std::atomic<float>> ((size_t)getParameters().size());
    dropLoadedValues();

    messageThreadIsHosts = isHostsMessageThread();

    if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating())
        messageThreadId = messageManager->getCurrentMessageThread();

    presetManager.captureDefaultState();

    if (!locations.temporaryProcessor && !presetManager.wereFactoryPresetsFound())
        toasts.showError ("No factory presets found! Please reinstall the plugin.");

    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            parameterChanged (ranged->getParameterID(), ranged->convertFrom0to1 (ranged->getValue()));

    programLoader.start();
}
} // namespace tarnwick
