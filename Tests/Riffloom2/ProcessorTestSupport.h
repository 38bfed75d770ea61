#pragma once

#include "MidiTestHelpers.h"
#include "RowTestHelpers.h"
#include "TestEnvironment.h"
#include "processor/Riffloom2AudioProcessor.h"

#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace riffloom::test
{
/** A host transport that a test scripts; ProcessorHarness::process moves it on by each
    block while it plays. A stopped transport keeps its tempo, PPQ and bar start. */
class TestPlayHead final : public juce::AudioPlayHead
{
public:
    TestPlayHead()
    {
        position.setTimeSignature (TimeSignature{4, 4});
        position.setBpm (120.0);
        position.setPpqPosition (0.0);
        position.setPpqPositionOfLastBarStart (0.0);
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (onGetPosition)
            onGetPosition();

        if (!available)
            return {};

        return position;
    }

    void play (double ppq = 0.0)
    {
        position.setIsPlaying (true);
        setPpq (ppq);
    }

    void stop() { position.setIsPlaying (false); }

    void setPpq (double ppq)
    {
        position.setPpqPosition (ppq);
        position.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
    }

    void advance (int numSamples, double sampleRate)
    {
        if (position.getIsPlaying())
            setPpq (*position.getPpqPosition() + numSamples / sampleRate * *position.getBpm() / 60.0);
    }

    PositionInfo position;
    bool available = true;

    /** Called whenever the processor asks, so a test can act in the middle of a block. */
    std::function<void()> onGetPosition;
};

/**
    Every note-on and note-off that went out, counted per channel and pitch: a note-off
    that finds nothing sounding is a fault (a panic block may release what is not sounding).
    An all-notes-off controller (123) silences its channel, however often its pitches were struck.
    After guardSounding, a note-on of a pitch that sounded then, before that note ends, is a fault.
*/
struct NoteLedger
{
    void take (const juce::MidiBuffer& output, bool panicBlock = false)
    {
        for (const auto metadata : output)
        {
            const auto channel = (metadata.data[0] & 0x0f) + 1;

            if (metadata.numBytes == 3 && (metadata.data[0] & 0xf0) == 0xb0 && metadata.data[1] == 123)
            {
                for (auto& [key, count] : sounding)
                    if (key.first == channel)
                        count = 0;

                for (auto it = guarded.begin(); it != guarded.end();)
                    it = it->first == channel ? guarded.erase (it) : std::next (it);
            }

            if (!mirel::isNoteEvent (metadata.data, metadata.numBytes))
                continue;

            const auto key = std::make_pair (channel, (int)metadata.data[1]);
            auto& count = sounding[key];

            if (mirel::isSoundingNoteOn (metadata.data, metadata.numBytes))
            {
                if (guarded.count (key) != 0)
                    faults.push_back ("block " + std::to_string (blocks) + ": "
                                      + describe (metadata.samplePosition, metadata.data, metadata.numBytes)
                                      + " strikes a pitch that sounds");

                ++count;
                continue;
            }

            guarded.erase (key);

            if (count > 0)
                --count;
            else if (!panicBlock)
                faults.push_back ("block " + std::to_string (blocks) + ": "
                                  + describe (metadata.samplePosition, metadata.data, metadata.numBytes)
                                  + " releases nothing");
        }

        ++blocks;
    }

    /** "channel/pitch x count" for everything still sounding. */
    std::vector<std::string> stillSounding() const
    {
        std::vector<std::string> lines;

        for (const auto& [key, count] : sounding)
            if (count > 0)
                lines.push_back (std::to_string (key.first) + "/" + std::to_string (key.second) + " x"
                                 + std::to_string (count));

        return lines;
    }

    /** From now on, until its next note-off, a note-on of a pitch sounding now is a fault. */
    void guardSounding()
    {
        for (const auto& [key, count] : sounding)
            if (count > 0)
                guarded.insert (key);
    }

    std::map<std::pair<int, int>, int> sounding;
    std::set<std::pair<int, int>> guarded;
    std::vector<std::string> faults;
    int blocks = 0;
};

/** A processor with temporary frame locations, prepared at 44.1 kHz, driven block by block. */
struct ProcessorHarness
{
    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 512;

    ProcessorHarness()
        : root (makeFactoryFolder())
        , processor (tarnwick::FrameLocations{root.getChildFile ("user"), root.getChildFile ("common")})
    {
        processor.setPlayHead (&playHead);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    ~ProcessorHarness() { processor.setPlayHead (nullptr); }

    /** A temporary root whose factory preset folder exists (empty), so the preset list holds
        "Initial Patch". */
    static juce::File makeFactoryFolder()
    {
        auto folder = makeTemporaryFolder ("processor");
        tarnwick::FrameLocations locations{folder.getChildFile ("user"), folder.getChildFile ("common")};
        locations.getCommonProductFolder (tarnwick::product::name).getChildFile ("Presets").createDirectory();
        return folder;
    }

    /** One block through processBlock (processBlockBypassed while hostBypassed is set, as the
        framework's VST3 wrapper calls it while its own "Bypass" parameter is on); the transport
        then moves on by the block. */
    juce::MidiBuffer process (juce::MidiBuffer midi = {}, int numSamples = blockSize)
    {
        juce::AudioBuffer<float> audio (2, numSamples);
        audio.clear();

        // Renderings are prepared on the phrase manager's own thread; in real time they are ready
        // long before the block that plays them. A test of late windows does not wait.
        if (waitForRenderer)
            processor.getPhraseManager().waitForRenderings();

        if (hostBypassed)
            processor.processBlockBypassed (audio, midi);
        else
            processor.processBlock (audio, midi);

        playHead.advance (numSamples, sampleRate);
        return midi;
    }

    Lines processLines (juce::MidiBuffer midi = {}, int numSamples = blockSize)
    {
        return describe (process (std::move (midi), numSamples));
    }

    /** Sets a parameter to a plain value, as the host would. */
    void set (const char* id, float plainValue)
    {
        auto* parameter = processor.getValueTreeState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    float get (const char* id) { return processor.getValueTreeState().getRawParameterValue (id)->load(); }

    /** Stores a phrase directly (no undo step). */
    void setPhrase (int index, const mirel::MidiSequence& phrase)
    {
        processor.getPhraseManager().setSequence (index, phrase, nullptr);
    }

    void setRows (juce::Array<RowSettings> rows) { processor.getPhraseManager().setRows (std::move (rows)); }

    juce::File root;
    Riffloom2AudioProcessor processor;
    TestPlayHead playHead;
    bool waitForRenderer = true;
    bool hostBypassed = false;
};

/** Writes the factory preset "Sparkle" (program 1 when it is the folder's only preset) into a
    processor's factory folder and rescans: its "random_velocity" is 12, "velocity_scale_low" 20
    and "swing_amount" 30, none of them a default. */
inline void addSparklePreset (Riffloom2AudioProcessor& processor)
{
    ProcessorHarness maker;
    maker.set ("random_velocity", 12.0f);
    maker.set ("velocity_scale_low", 20.0f);
    maker.set ("swing_amount", 30.0f);

    auto& presets = processor.getPresetManager();
    const auto xml = maker.processor.getPresetManager().createPresetXml ("Sparkle", {}, {}, {});
    xml->writeTo (presets.getFolders().factory.getChildFile ("Sparkle.tpre"));
    presets.rescanPresets();
}

/**
    A processor whose preset loads on a thread of the framework's (the program load thread, a
    private message thread) are held that long inside, before the new state replaces the old: a
    forced schedule for what a host does meanwhile. Loads on the host's threads are not held. It
    records the thread of the last load.
*/
struct HeldLoadsProcessor : Riffloom2AudioProcessor
{
    HeldLoadsProcessor (const tarnwick::FrameLocations& frameLocations, int holdMilliseconds)
        : Riffloom2AudioProcessor (frameLocations)
    {
        stateLoadedCallback = [this, holdMilliseconds] (juce::ValueTree&)
        {
            lastLoadThread = juce::Thread::getCurrentThreadId();

            if (juce::Thread::getCurrentThread() == nullptr)
                return;

            ++heldLoads;
            holding = true;
            loadHeld.signal();
            juce::Thread::sleep (holdMilliseconds);
            holding = false;
        };
    }

    // The thread stops before the hook's captures go.
    ~HeldLoadsProcessor() override { stopProgramLoads(); }

    std::atomic<juce::Thread::ThreadID> lastLoadThread{nullptr};
    std::atomic<int> heldLoads{0};
    std::atomic<bool> holding{false};
    juce::WaitableEvent loadHeld;
};

/** The normalised values of every parameter but "internal", which counts the host pings. */
inline std::vector<float> valuesBesidesPings (Riffloom2AudioProcessor& processor)
{
    auto values = processor.getParameterValues();
    values.at ((size_t)processor.getValueTreeState().getParameter ("internal")->getParameterIndex()) = 0.0f;
    return values;
}

/** A 4-bar phrase (the default length) with the given notes: {row, tick, length, velocity, channel}. */
struct PhraseNote
{
    int row, tick, length, velocity = 100, channel = 1;
};

inline mirel::MidiSequence makePhrase (std::initializer_list<PhraseNote> notes, int length = 3840)
{
    mirel::MidiSequence phrase;
    phrase.setLength (length);

    for (const auto& n : notes)
        phrase.getNotes().add (mirel::SequenceNote (n.row, juce::Range<int> (n.velocity, n.velocity), n.tick,
                                                    n.length, n.channel));

    phrase.sortAndUpdate();
    return phrase;
}

/** Notes of 240 ticks one after another from tick 0, one on each row given, in that order. */
inline mirel::MidiSequence phraseWithNotes (std::initializer_list<int> rows, int length = 3840)
{
    mirel::MidiSequence phrase;
    phrase.setLength (length);
    int start = 0;

    for (auto row : rows)
    {
        phrase.getNotes().add (mirel::SequenceNote (row, {100, 100}, start, 240, 1));
        start += 240;
    }

    phrase.sortAndUpdate();
    return phrase;
}

/** Samples per tick at 120 bpm and 44.1 kHz: 22.96875. */
inline int sampleOfTick (int tick) { return (int)std::ceil (tick * 44100.0 / 1920.0); }
} // namespace riffloom::test
