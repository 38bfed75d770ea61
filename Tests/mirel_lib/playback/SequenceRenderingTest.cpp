/*
 * Renders small phrases to MIDI events and compares the result, byte for byte and tick for tick,
 * with lists written out by hand or with a slower reference calculation. The usual path is
 * phraseOf or renderLanes to build a sorted phrase, then body, which renders it with a seeded
 * generator and drops the first and last event. Fixed seeds make the random draws repeatable, so
 * exact comparison works even for notes with chance or ranges. The final test bypasses the
 * sequence and drives PassRenderer over a shared PhraseLayout, checking that windows and late
 * starts reproduce one whole pass.
 */
#include <gtest/gtest.h>
#include <mirel_lib/mirel_lib.h>

namespace
{
using Bytes = std::vector<juce::uint8>;

// A MIDI message reduced to its time and raw bytes, so two streams can be compared as plain
// vectors without regard to note pairing.
struct Event
{
    double tick;
    Bytes bytes;

    // Ticks are compared exactly, without tolerance, so an event that lands a fraction of a tick
    // away counts as different.
    bool operator== (const Event& other) const { return tick == other.tick && bytes == other.bytes; }
};

// GoogleTest finds this operator through the argument's namespace and uses it in failure messages.
// The tick prints in decimal and the bytes in hex; the stream is put back to decimal after each
// byte so the next tick reads correctly.
std::ostream& operator<< (std::ostream& os, const Event& e)
{
    os << e.tick << ":";
    for (auto b : e.bytes)
        os << " " << std::hex << (int)b << std::dec;
    return os;
}

// Copies the raw bytes, so a SysEx keeps its F0 and F7 and an end-of-track shows as FF 2F 00.
Event eventOf (const juce::MidiMessage& m)
{
    return {m.getTimeStamp(), {m.getRawData(), m.getRawData() + m.getRawDataSize()}};
}

std::vector<Event> eventsOf (const juce::MidiMessageSequence& s)
{
    std::vector<Event> result;

    for (const auto* holder : s)
        result.push_back (eventOf (holder->message));

    return result;
}

// The generator is rebuilt from the seed on every call, so rendering one phrase twice with the
// same seed gives the same events.
std::vector<Event> render (const mirel::MidiSequence& sequence, juce::int64 seed = 1)
{
    juce::Random random (seed);
    return eventsOf (sequence.toMidiMessageSequence (random));
}

/** The events between the loop-count marker and the end-of-track. */
std::vector<Event> body (const mirel::MidiSequence& sequence, juce::int64 seed = 1)
{
    // At least two events must exist, because the range below starts one after the first and stops
    // one before the last.
    auto events = render (sequence, seed);
    EXPECT_GE (events.size(), 2u);
    return {events.begin() + 1, events.end() - 1};
}

// Both velocity bounds are equal, so the rendered velocity is known in advance. Tests that need a
// range widen it on the note afterwards.
mirel::SequenceNote note (int row, int start, int length, int velocity = 100)
{
    return mirel::SequenceNote (row, {velocity, velocity}, start, length, 1);
}

// The default length of 3840 ticks is four quarter notes at 960 ticks each. Tests often change the
// notes after this returns, but only in ways that leave their order by start alone.
mirel::MidiSequence phraseOf (std::initializer_list<mirel::SequenceNote> notes, int length = 3840)
{
    mirel::MidiSequence s;
    for (const auto& n : notes)
        s.getNotes().add (n);
    s.setLength (length);
    s.sortAndUpdate();
    return s;
}

// Matches the whole status byte, channel included: 0x90 finds note-ons on channel 1 only. Tagged
// notes start with 0xF0 and are therefore not found by a note status.
std::vector<double> ticksOf (const std::vector<Event>& events, juce::uint8 status)
{
    std::vector<double> ticks;
    for (const auto& e : events)
        if (e.bytes[0] == status)
            ticks.push_back (e.tick);
    return ticks;
}
} // namespace

TEST (SequenceRendering, AnEmptyPhraseIsTheMarkerAndTheEndOfTrack)
{
    mirel::MidiSequence empty;
    const auto events = render (empty);
    // A new sequence has length 3840 and loop count -1. The marker's third byte is the count plus
    // 2, so -1 is written as 1 here and the count 3 below as 5.
    const std::vector<Event> expected{{0, {0xF0, 0x2A, 0x01, 0xF7}}, {3840, {0xFF, 0x2F, 0x00}}};
    EXPECT_EQ (events, expected);

    auto stream = empty.toMidiMessageSequence();
    EXPECT_EQ (mirel::MidiSequence::getLoopLength (stream), 3840);
    EXPECT_EQ (mirel::MidiSequence::readLoopCountMarker (stream), -1);
    // Reading the marker also takes it out of the stream, leaving the end-of-track alone. A second
    // read finds no marker, returns -1 and must not remove anything else.
    EXPECT_EQ (stream.getNumEvents(), 1) << "the marker is removed";
    EXPECT_EQ (mirel::MidiSequence::readLoopCountMarker (stream), -1);
    EXPECT_EQ (stream.getNumEvents(), 1);

    empty.setLoopCount (3);
    auto counted = empty.toMidiMessageSequence();
    EXPECT_EQ (eventsOf (counted)[0].bytes, (Bytes{0xF0, 0x2A, 0x05, 0xF7}));
    EXPECT_EQ (mirel::MidiSequence::readLoopCountMarker (counted), 3);
}

TEST (SequenceRendering, LoopLengthFallsBackToTheLastEvent)
{
    juce::MidiMessageSequence s;
    EXPECT_EQ (mirel::MidiSequence::getLoopLength (s), 0);
    // With no end-of-track the last event's time is used, rounded to a whole tick: 100.4 becomes
    // 100.
    s.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)1).withTimeStamp (100.4));
    EXPECT_EQ (mirel::MidiSequence::getLoopLength (s), 100);
    // The sequence keeps events in time order, so this end-of-track at 50 sits before the note at
    // 100.4. The length is still 50, which shows that the end-of-track wins wherever it stands.
    s.addEvent (juce::MidiMessage::endOfTrack().withTimeStamp (50));
    EXPECT_EQ (mirel::MidiSequence::getLoopLength (s), 50);
}

TEST (SequenceRendering, PlainAndTaggedRowNotes)
{
    auto plain = phraseOf ({note (5, 0, 240)});
    const std::vector<Event> expectedPlain{{0, {0x90, 5, 100}}, {240, {0x80, 5, 0}}};
    EXPECT_EQ (body (plain), expectedPlain);
    // Tagging alone changes nothing: a note whose drawn offset is zero is sent as an ordinary note
    // message.
    plain.setTaggedOutput (true);
    EXPECT_EQ (body (plain), expectedPlain) << "no offset, no tag";

    auto shifted = phraseOf ({note (5, 0, 240)});
    // Equal bounds fix the drawn value, so the offset is exactly 2 and row 5 sounds as note 7.
    shifted.getNotes().getReference (0).transposeMin = 2;
    shifted.getNotes().getReference (0).transposeMax = 2;
    const std::vector<Event> expectedMoved{{0, {0x90, 7, 100}}, {240, {0x80, 7, 0}}};
    EXPECT_EQ (body (shifted), expectedMoved);

    shifted.setTaggedOutput (true);
    // A tagged note carries the unshifted row and the offset separately. The bytes are 0x44 for on
    // or 0x45 for off, channel, row, velocity, then offset plus 100: 2 gives 102, which is 0x66.
    const std::vector<Event> expectedTagged{{0, {0xF0, 0x44, 1, 5, 100, 0x66, 0xF7}},
                                            {240, {0xF0, 0x45, 1, 5, 0, 0x66, 0xF7}}};
    EXPECT_EQ (body (shifted), expectedTagged);

    // Octaves count 12 semitones; untagged note numbers wrap within 0..127.
    auto octave = phraseOf ({note (120, 0, 10)});
    octave.getNotes().getReference (0).octaveMin = 1;
    octave.getNotes().getReference (0).octaveMax = 1;
    // 120 + 12 is 132, which masked to seven bits is note 4. The tagged form below needs no
    // wrapping, since it keeps row 120 and sends the offset as 112.
    EXPECT_EQ (body (octave)[0].bytes, (Bytes{0x90, (120 + 12) & 0x7F, 100}));
    octave.setTaggedOutput (true);
    EXPECT_EQ (body (octave)[0].bytes, (Bytes{0xF0, 0x44, 1, 120, 100, 112, 0xF7}));
}

TEST (SequenceRendering, EqualAndSyncRepeats)
{
    auto equal = phraseOf ({note (5, 0, 960)});
    equal.getNotes().getReference (0).repeat = mirel::NoteRepeat (mirel::NoteRepeat::Equal, 4);
    const auto events = body (equal);
    // 960 ticks in 4 parts gives 240 each, and every part ends where the next begins.
    EXPECT_EQ (ticksOf (events, 0x80), (std::vector<double>{240, 480, 720, 960}));
    EXPECT_EQ (ticksOf (events, 0x90), (std::vector<double>{0, 240, 480, 720}));
    EXPECT_EQ (events[1].bytes, (Bytes{0x80, 5, 0})) << "each repeat: note-off, then note-on";
    EXPECT_EQ (events[2].bytes, (Bytes{0x90, 5, 100}));

    // Parts that do not fall on whole ticks start on the nearest one, halves to the even one.
    for (const auto& [length, count, starts] :
         {std::tuple{1000, 3, std::vector<double>{0, 333, 667}},
          std::tuple{100, 8, std::vector<double>{0, 12, 25, 38, 50, 62, 75, 88}}})
    {
        // For 100 in 8 a part is 12.5 ticks, so the starts 12.5, 37.5, 62.5 and 87.5 become 12,
        // 38, 62 and 88. Each start is rounded from its exact position; adding up rounded parts
        // would drift.
        auto fractional = phraseOf ({note (5, 0, length)});
        fractional.getNotes().getReference (0).repeat = mirel::NoteRepeat (mirel::NoteRepeat::Equal, count);
        EXPECT_EQ (ticksOf (body (fractional), 0x90), starts) << length << " in " << count;
    }

    auto sync = phraseOf ({note (5, 0, 960)});
    sync.getNotes().getReference (0).repeat = mirel::NoteRepeat (mirel::NoteRepeat::Sync, 103); // 1/8
    // An eighth note is 480 ticks at 960 per quarter, so a note of 960 is struck twice.
    EXPECT_EQ (ticksOf (body (sync), 0x90), (std::vector<double>{0, 480}));

    // Tagged notes repeat as tagged notes; repeats stop at the phrase end.
    auto tagged = phraseOf ({note (5, 0, 960)}, 600);
    tagged.setTaggedOutput (true);
    auto& n = tagged.getNotes().getReference (0);
    // A nonzero offset is needed here, as otherwise the repeats would come out as plain three-byte
    // messages.
    n.transposeMin = n.transposeMax = -1;
    n.repeat = mirel::NoteRepeat (mirel::NoteRepeat::Equal, 4);
    const auto taggedEvents = body (tagged);
    // Repeats would start at 0, 240, 480 and 720, but the phrase ends at 600. Three remain, each
    // with an on and an off, and the last is cut from 720 to 600.
    ASSERT_EQ (taggedEvents.size(), 6u);
    for (const auto& e : taggedEvents)
        EXPECT_EQ (e.bytes.size(), 7u);
    EXPECT_EQ (taggedEvents.back().tick, 600) << "the note is clipped to the phrase";
}

TEST (SequenceRendering, RowLoopsRepeatTheirSpanUntilThePhraseEnd)
{
    auto looped = phraseOf ({note (5, 0, 960)}, 1920);
    // The note is 960 long but the loop span is 480, so each pass cuts it at the loop end and
    // strikes it again there.
    looped.setRowLoop (5, {0, 480});
    const auto events = body (looped);
    EXPECT_EQ (ticksOf (events, 0x90), (std::vector<double>{0, 480, 960, 1440}));
    EXPECT_EQ (ticksOf (events, 0x80), (std::vector<double>{480, 960, 1440, 1920}));

    // A note starting on the loop end is zero length in every pass.
    auto atEnd = phraseOf ({note (5, 480, 100)}, 1920);
    atEnd.setRowLoop (5, {240, 480});
    const auto zeroLength = body (atEnd);
    // The span is 240 ticks, so the note returns at 480 + 240k. The pass at 1920 is left out
    // because that tick is already the phrase end.
    EXPECT_EQ (ticksOf (zeroLength, 0x90), (std::vector<double>{480, 720, 960, 1200, 1440, 1680}));
    EXPECT_EQ (ticksOf (zeroLength, 0x80), ticksOf (zeroLength, 0x90));

    // Other rows are not looped.
    auto other = phraseOf ({note (6, 0, 100)}, 1920);
    other.setRowLoop (5, {0, 480});
    EXPECT_EQ (body (other).size(), 2u);
}

TEST (SequenceRendering, RowsRenderInOrderAndRow127IsNever)
{
    // The notes are added as rows 9, 127 and 2 on the same tick, so the order of the output comes
    // from the rows and not from the order of adding. Two notes with an on and an off each make
    // the four events.
    const auto events = body (phraseOf ({note (9, 0, 10), note (127, 0, 10), note (2, 0, 10)}));
    ASSERT_EQ (events.size(), 4u);
    EXPECT_EQ (events[0].bytes, (Bytes{0x90, 2, 100}));
    EXPECT_EQ (events[1].bytes, (Bytes{0x90, 9, 100}));
}

TEST (SequenceRendering, OverlappingPlainNotesGetTheFrameworksInsertedNoteOff)
{
    // Row 5 moved up 2 and row 7 both sound note 7: the second note-on is preceded by a
    // note-off, as the framework's note-pair matching inserts it.
    auto phrase = phraseOf ({note (5, 0, 480), note (7, 240, 480)});
    auto& n = phrase.getNotes().getReference (0);
    n.transposeMin = n.transposeMax = 2;
    // Keeps the sequence itself instead of calling body, because the pairing of note-ons and
    // note-offs is lost once events are reduced to bytes.
    const auto stream = [&]
    {
        juce::Random random (1);
        return phrase.toMidiMessageSequence (random);
    }();

    // The off at 240 is the inserted one. The off at 480 belongs to row 5 and the one at 720 to
    // row 7, and both stay in the stream even though they name the same note.
    const std::vector<Event> expected{{0, {0x90, 7, 100}},
                                      {240, {0x80, 7, 0}},
                                      {240, {0x90, 7, 100}},
                                      {480, {0x80, 7, 0}},
                                      {720, {0x80, 7, 0}}};
    const auto events = eventsOf (stream);
    EXPECT_EQ (std::vector<Event> (events.begin() + 1, events.end() - 1), expected);
    // Indexes count the marker as 0. The second note-on, at index 3, pairs with the next off for
    // its note, the one at 480, and not with the later one at 720.
    EXPECT_EQ (stream.getIndexOfMatchingKeyUp (1), 2);
    EXPECT_EQ (stream.getIndexOfMatchingKeyUp (3), 4);
}

TEST (SequenceRendering, PairingMatchesTheFrameworkOnADensePhrase)
{
    mirel::MidiSequence phrase;
    juce::Random r (7);

    // 400 notes on 20 rows within 3840 ticks overlap heavily, and transposing by up to two
    // semitones makes neighbouring rows collide as well. Two channels check that pairing keeps
    // them apart.
    for (int i = 0; i < 400; ++i)
    {
        auto n = note (r.nextInt (20), r.nextInt (3840), 1 + r.nextInt (600));
        n.transposeMin = -r.nextInt (3);
        n.transposeMax = r.nextInt (3);
        n.channel = 1 + r.nextInt (2);
        if (r.nextBool())
            n.repeat = mirel::NoteRepeat (mirel::NoteRepeat::Equal, 2 + r.nextInt (4));
        phrase.getNotes().add (n);
    }

    phrase.sortAndUpdate();
    juce::Random random (3);
    const auto stream = phrase.toMidiMessageSequence (random);

    // Lets JUCE redo the pairing on a copy. It would insert a note-off wherever one was still
    // missing, so an unchanged event count shows the renderer had already put them all in.
    auto rematched = stream;
    rematched.updateMatchedPairs();
    ASSERT_EQ (rematched.getNumEvents(), stream.getNumEvents()) << "nothing left to insert";

    for (int i = 0; i < stream.getNumEvents(); ++i)
        EXPECT_EQ (stream.getIndexOfMatchingKeyUp (i), rematched.getIndexOfMatchingKeyUp (i)) << i;
}

TEST (SequenceRendering, EachOccurrenceDrawsChanceVelocityTransposeAndOctaveInOrder)
{
    auto phrase = phraseOf ({note (60, 0, 10), note (60, 100, 10)});
    phrase.setTaggedOutput (true);

    for (auto& n : phrase.getNotes())
    {
        n.chance = 90;
        n.velocityMin = 1;
        n.velocityMax = 127;
        n.transposeMin = -5;
        n.transposeMax = 5;
        n.octaveMin = -1;
        n.octaveMax = 1;
    }

    // Each occurrence draws from its own generator, seeded from the pass, its row and its number.
    const auto passSeed = juce::Random (42).nextInt64();
    // Rebuilt by hand using the same seeds and draws as the renderer, so a change to the seeding,
    // the ranges or the order of draws shows up here.
    std::vector<Event> expected;

    for (const auto& [number, start] : {std::pair<juce::uint64, double>{0, 0.0}, {1, 100.0}})
    {
        // The row goes in the top byte and the occurrence number in the low bits, so the two don't
        // overlap. That key is mixed, added to the pass seed and mixed again.
        juce::Random reference (mirel::PassRenderer::mixSeed (
            (juce::uint64)passSeed + (juce::uint64)mirel::PassRenderer::mixSeed ((60ull << 56) ^ number)));

        // The draw is 1 to 100 and the note plays when it is at most the chance, so 90 plays for 1
        // to 90. A skipped note draws nothing more, and this can't disturb the next one because
        // that has its own generator.
        if (90 < 1 + reference.nextInt (100))
            continue;

        const auto velocity = 1 + reference.nextInt (127);
        // Transpose gives -5 to 5 and octave adds -12, 0 or 12, so the offset lies in -17 to 17
        // and the tag in 83 to 117. For example, transpose -3 with octave 1 is 9, tagged 109.
        const auto offset = -5 + reference.nextInt (11) + 12 * (-1 + reference.nextInt (3));
        const auto tag = (juce::uint8) (offset + 100);

        if (offset == 0)
        {
            expected.push_back ({start, {0x90, 60, (juce::uint8)velocity}});
            expected.push_back ({start + 10, {0x80, 60, 0}});
        }
        else
        {
            expected.push_back ({start, {0xF0, 0x44, 1, 60, (juce::uint8)velocity, tag, 0xF7}});
            expected.push_back ({start + 10, {0xF0, 0x45, 1, 60, 0, tag, 0xF7}});
        }
    }

    EXPECT_EQ (body (phrase, 42), expected);
}

TEST (SequenceRendering, ChanceVariesBetweenRenderings)
{
    mirel::MidiSequence phrase;
    for (int i = 0; i < 16; ++i)
    {
        auto n = note (1, i * 240, 120);
        n.chance = 50;
        phrase.getNotes().add (n);
    }
    phrase.sortAndUpdate();

    EXPECT_EQ (body (phrase, 1), body (phrase, 1));
    // Both seeds are fixed, so this inequality has the same outcome on every run.
    EXPECT_NE (body (phrase, 1), body (phrase, 2));

    auto never = phraseOf ({note (1, 0, 10)});
    // The lowest possible draw is 1, which is already above a chance of 0, so the note can't play.
    never.getNotes().getReference (0).chance = 0;
    EXPECT_TRUE (body (never).empty());
}

//==============================================================================
namespace
{
// The controller number is 1 for controller lanes and -1 for pitch bend, which has none. Points
// are added in the order given, without sorting.
mirel::ControllerLane laneOf (int kind, std::initializer_list<mirel::ControllerPoint> points, int channel = 1)
{
    mirel::ControllerLane lane ({kind, kind == mirel::ControllerLane::ControllerChange ? 1 : -1, channel});
    for (const auto& p : points)
        lane.getPoints().add (p);
    return lane;
}

std::vector<Event> renderLanes (std::initializer_list<mirel::ControllerLane> lanes, int length)
{
    mirel::MidiSequence phrase;
    phrase.setLength (length);
    for (const auto& lane : lanes)
        phrase.getLanes().add (lane);
    phrase.sortAndUpdate();
    return body (phrase);
}

/** The lane walk over every tick, written out literally. */
std::vector<Event> walkEveryTick (const mirel::ControllerLane& lane, int length)
{
    // Serves as the reference for the lane renderer: it visits each tick in turn and so is slow
    // but easy to check. Keep it independent of the renderer's own shortcuts, or the comparison
    // proves little.
    std::vector<Event> events;
    const auto& points = lane.getPoints();

    if (points.isEmpty())
        return events;

    // Each entry is one straight piece of the flattened curve as x1, y1, x2, y2, with ticks on x
    // and controller values on y.
    std::vector<std::array<float, 4>> segments;
    const auto path = lane.createPath(); // the iterator keeps a reference to it

    for (juce::PathFlatteningIterator it (path); it.next();)
        segments.push_back ({it.x1, it.y1, it.x2, it.y2});

    const auto channel = juce::jlimit (0, 15, lane.getType().channel - 1);
    int last = -1;
    // Sends a value only when it differs from the last one sent, so a flat stretch gives a single
    // event at its start.
    const auto send = [&] (int v, int tick)
    {
        if (v == last)
            return;
        last = v;
        // Controllers send the value in one byte. Pitch bend is shifted by 8192 to be unsigned and
        // split into two seven-bit halves, low half first: -8192 gives 00 00, 0 gives 00 40 and
        // 8191 gives 7F 7F.
        if (lane.getType().kind == mirel::ControllerLane::ControllerChange)
            events.push_back ({(double)tick,
                               {(juce::uint8) (0xB0 | channel), (juce::uint8) (lane.getType().number & 0x7F),
                                (juce::uint8) (v & 0x7F)}});
        else
            events.push_back ({(double)tick,
                               {(juce::uint8) (0xE0 | channel), (juce::uint8) ((v + 8192) & 0x7F),
                                (juce::uint8) (((v + 8192) >> 7) & 0x7F)}});
    };

    // Moves on only when a tick equals the waiting point's timestamp. If that point lies at a
    // negative or already passed tick, it never moves again, and the ticks that follow take their
    // values from the segments.
    int next = 0;
    size_t segment = 0;

    for (int i = 0; i < length; ++i)
    {
        // Before the first point its value is held, and after the last point that one's is. On a
        // point its exact value is sent, and points sharing a tick are sent one after the other,
        // which makes a jump.
        if (i < points.getFirst().timestamp)
            send (points.getFirst().value, i);
        else if (i > points.getLast().timestamp)
            send (points.getLast().value, i);
        else if (next < points.size() && i == points.getReference (next).timestamp)
            while (next < points.size() && points.getReference (next).timestamp == i)
                send (points.getReference (next++).value, i);
        else
        {
            // Ticks only increase, so the search never has to go back to an earlier segment.
            while (segment < segments.size() && (double)segments[segment][2] < (double)i)
                ++segment;

            if (segment == segments.size())
                continue;

            const auto [x1, y1, x2, y2] = segments[segment];
            // Linear interpolation along the segment: from 0 at tick 0 to 127 at tick 960, tick
            // 480 gives 63.5, rounded to 64. A vertical segment would divide by zero, so its end
            // value is used.
            send (x2 == x1 ? juce::roundToInt (y2)
                           : juce::roundToInt (y1 + (y2 - y1) * ((float)i - x1) / (x2 - x1)),
                  i);
        }
    }

    return events;
}
} // namespace

TEST (SequenceRendering, ControllerAndPitchBendValues)
{
    // The only point is at 480, but its value holds from the start of the phrase, so the event
    // comes at tick 0 and nothing follows.
    const std::vector<Event> single{{0, {0xB0, 0x01, 0x40}}};
    EXPECT_EQ (renderLanes ({laneOf (mirel::ControllerLane::ControllerChange, {{480, 64, 0.0f, 0}})}, 3840),
               single);

    const auto bends =
        renderLanes ({laneOf (mirel::ControllerLane::PitchBend,
                              {{0, -8192, 0.0f, 0}, {10, 0, 0.0f, 0}, {20, 8191, 0.0f, 0}}, 3)},
                     100);
    ASSERT_GE (bends.size(), 3u);
    // Channel 3 is stored as 2 in the low half of the status byte, hence 0xE2.
    EXPECT_EQ (bends.front().bytes, (Bytes{0xE2, 0x00, 0x00}));
    EXPECT_EQ (bends.back().bytes, (Bytes{0xE2, 0x7F, 0x7F}));
    EXPECT_TRUE (std::any_of (bends.begin(), bends.end(),
                              [] (auto& e) {
                                  return e.bytes == Bytes{0xE2, 0x00, 0x40};
                              }));
}

// Types that name no MIDI controller (made by no editor or reader) send nothing: masked to seven
// bits, -5 would send controller 123, all notes off.
TEST (SequenceRendering, ALaneOfNoControllerMidiCanCarrySendsNothing)
{
    for (const auto& type : {mirel::ControllerLane::LaneType{mirel::ControllerLane::ControllerChange, -5, 1},
                             mirel::ControllerLane::LaneType{mirel::ControllerLane::ControllerChange, 200, 1},
                             mirel::ControllerLane::LaneType{7, 1, 1}})
    {
        // The lane is first built with a valid type and points that change in value, so once the
        // type is replaced the empty result can only be due to the type.
        auto lane = laneOf (mirel::ControllerLane::ControllerChange, {{0, 0, 0.0f, 0}, {960, 127, 0.0f, 0}});
        lane.setType (type);
        EXPECT_TRUE (renderLanes ({lane}, 1920).empty()) << type.number;
    }
}

TEST (SequenceRendering, AStraightLaneSendsEveryChangeAndNothingAfterItsEnd)
{
    const auto events = renderLanes (
        {laneOf (mirel::ControllerLane::ControllerChange, {{0, 0, 0.0f, 0}, {960, 127, 0.0f, 0}})}, 1920);

    // The line rises one step about every 7.6 ticks, so no value is jumped over. After 960 the
    // value stays at 127 and is not sent again.
    ASSERT_EQ (events.size(), 128u) << "one event per value 0..127";
    for (size_t i = 1; i < events.size(); ++i)
    {
        EXPECT_GT (events[i].tick, events[i - 1].tick);
        EXPECT_EQ (events[i].bytes[2], events[i - 1].bytes[2] + 1);
    }
    EXPECT_LE (events.back().tick, 960);
}

TEST (SequenceRendering, LaneEventsFollowTheNotesOfTheirTick)
{
    auto phrase = phraseOf ({note (3, 0, 10)});
    phrase.getLanes().add (laneOf (mirel::ControllerLane::ControllerChange, {{0, 5, 0.0f, 0}}));
    phrase.sortAndUpdate();
    const auto events = body (phrase);
    // The three events are the note-on and the controller at tick 0, and the note-off at tick 10.
    ASSERT_EQ (events.size(), 3u);
    EXPECT_EQ (events[0].bytes, (Bytes{0x90, 3, 100}));
    EXPECT_EQ (events[1].bytes, (Bytes{0xB0, 1, 5}));
}

TEST (SequenceRendering, LanesGiveExactlyTheEventsOfTheTickByTickWalk)
{
    using P = mirel::ControllerPoint;
    struct Case
    {
        const char* name;
        // 0 is a controller lane with values 0 to 127, 1 is pitch bend with values -8192 to 8191.
        int kind;
        std::vector<P> points;
        int length;
    };

    std::vector<Case> cases{
        {"curves",
         0,
         {{100, 10, 0.2f, 0}, {1000, 120, 0.8f, 1}, {2000, 3, 0.3f, 2}, {3000, 90, 0.5f, 2}},
         3840},
        {"bend curves", 1, {{0, -8192, 0.9f, 0}, {500, 8191, 0.1f, 2}, {3000, -300, 0.7f, 1}}, 3840},
        {"same tick", 0, {{0, 0, 0.f, 0}, {200, 10, 0.f, 0}, {200, 100, 0.f, 0}, {400, 50, 0.5f, 2}}, 960},
        {"past the end", 0, {{10, 20, 0.f, 0}, {5000, 127, 0.3f, 1}}, 3840},
        {"unsorted", 0, {{900, 20, 0.f, 0}, {300, 100, 0.6f, 1}, {1500, 0, 0.4f, 2}}, 3840},
        {"negative", 1, {{-500, 4000, 0.f, 0}, {700, -4000, 0.5f, 2}}, 1920},
        {"bad shape", 0, {{0, 0, 0.f, 0}, {500, 100, 0.5f, 7}, {1000, 30, 0.5f, 0}}, 1920},
        {"one tick", 0, {{0, 77, 0.f, 0}}, 1},
    };

    juce::Random r (11);
    for (int c = 0; c < 30; ++c)
    {
        Case random{"random", r.nextInt (2), {}, 1 + r.nextInt (20000)};
        const auto range = random.kind == 0 ? 128 : 16384;
        const auto lowest = random.kind == 0 ? 0 : -8192;
        // Draws one to eight points with timestamps from -100 to length + 99, so some fall before
        // the start or after the end of the phrase.
        for (int p = 1 + r.nextInt (8); --p >= 0;)
            random.points.push_back ({r.nextInt (random.length + 200) - 100, lowest + r.nextInt (range),
                                      r.nextFloat(), r.nextInt (3)});
        // About one case in four keeps its points in drawn order, so unsorted lanes are covered
        // too.
        if (r.nextInt (4) != 0)
            std::sort (random.points.begin(), random.points.end(),
                       [] (auto& a, auto& b) { return a.timestamp < b.timestamp; });
        cases.push_back (random);
    }

    // Long enough that ticks no longer fit a float exactly.
    cases.push_back (
        {"5000 bars", 0, {{0, 0, 0.f, 0}, {9'000'000, 127, 0.3f, 1}, {19'000'000, 40, 0.8f, 2}}, 19'200'000});

    for (const auto& c : cases)
    {
        auto lane = laneOf (c.kind, {});
        for (const auto& p : c.points)
            lane.getPoints().add (p);

        // sortAndUpdate is not called here, so the renderer gets the points in the same order as
        // the reference walk does.
        mirel::MidiSequence phrase;
        phrase.setLength (c.length);
        phrase.getLanes().add (lane);
        EXPECT_EQ (body (phrase), walkEveryTick (lane, c.length)) << c.name << ", length " << c.length;
    }
}

namespace
{
/** The finest Sync repeat rate a note can have. */
mirel::NoteRepeat finestSyncRepeat()
{
    const auto& all = mirel::NoteLength::getAll();
    const auto finest = *std::min_element (
        all.begin(), all.end(), [] (const auto& a, const auto& b) { return a.getTicks() < b.getTicks(); });
    return mirel::NoteRepeat (mirel::NoteRepeat::Sync, finest.getId());
}

mirel::ControllerLane curvedLane (mirel::ControllerLane::LaneKind kind, int length, int step)
{
    mirel::ControllerLane lane ({kind, kind == mirel::ControllerLane::ControllerChange ? 74 : -1, 1});
    const auto low = lane.getType().getMinimumValue(), high = lane.getType().getMaximumValue();
    int k = 0;

    // The counter is 64-bit so that adding the step can't overflow when length is close to the
    // largest int. Points alternate between the lowest and highest value, which makes the lane
    // send as many changes as it can.
    for (juce::int64 tick = 0; tick <= length; tick += step, ++k)
        lane.getPoints().add ({(int)tick, k % 2 == 0 ? low : high, 0.6f, 1 + k % 2});

    return lane;
}
} // namespace

TEST (SequenceRendering, AnyCutIntoWindowsGivesTheEventsOfTheWholePass)
{
    auto overlapping = phraseOf ({note (3, 0, 960), note (3, 100, 960), note (3, 200, 50)});
    // The note at 470 would run past the loop end at 480 and is cut there. Row 6 loops a span of a
    // single tick, which gives an occurrence on each tick from 10 to the phrase end.
    auto looped = phraseOf ({note (5, 0, 960), note (5, 470, 30), note (6, 10, 20)}, 19200);
    looped.setRowLoop (5, {0, 480});
    looped.setRowLoop (6, {10, 11});
    auto repeats = phraseOf ({note (1, 0, 3840), note (2, 5, 1000), note (2, 7, 13)});
    repeats.getNotes().getReference (0).repeat = finestSyncRepeat();
    repeats.getNotes().getReference (1).repeat = mirel::NoteRepeat (mirel::NoteRepeat::Equal, 16);
    auto lanes = phraseOf ({note (0, 0, 7680)}, 7680);
    lanes.getLanes().add (curvedLane (mirel::ControllerLane::PitchBend, 7680, 96));
    lanes.getLanes().add (curvedLane (mirel::ControllerLane::ControllerChange, 7680, 1000));
    lanes.sortAndUpdate();

    // Overlaps on one pitch, where the matched note-offs come in, with chance and offsets drawn.
    auto drawn = phraseOf ({}, 1920);
    for (int i = 0; i < 64; ++i)
    {
        // Lengths run from 200 to 641 ticks on only four rows, so many notes are still sounding
        // when the same pitch is struck again.
        auto n = note (i % 4, i * 29 % 1900, 200 + i * 7);
        n.chance = 60;
        n.transposeMin = -1;
        n.transposeMax = 1;
        drawn.getNotes().add (n);
    }
    drawn.sortAndUpdate();

    for (const auto* phrase : {&overlapping, &looped, &repeats, &lanes, &drawn})
    {
        const auto layout = std::make_shared<const mirel::PhraseLayout> (*phrase);
        // With no practical limit on events the first window holds the complete pass, which is the
        // reference for all the cuts below. The layout is shared and const, so each pass can read
        // it without a copy.
        const auto whole =
            mirel::PassRenderer (layout, 42).renderNextWindow (std::numeric_limits<juce::int64>::max());

        for (const juce::int64 maxEvents : {1, 5, 64})
        {
            // The same seed as the whole pass is needed, or chance and offsets would be drawn
            // differently.
            mirel::PassRenderer pass (layout, 42);
            std::vector<juce::MidiMessage> joined;
            double expectedFrom = 0.0;

            while (auto window = pass.renderNextWindow (maxEvents))
            {
                // Each window must begin exactly where the one before ended, so no tick is skipped
                // or rendered twice.
                EXPECT_EQ (window->from, expectedFrom);
                expectedFrom = window->to;

                for (const auto& event : window->events)
                {
                    EXPECT_TRUE (window->covers (event.getTimeStamp()));
                    joined.push_back (event);
                }
            }

            // Checked first and fatally, because the loop below uses the same index in both lists.
            ASSERT_EQ (joined.size(), whole->events.size()) << phrase->getLength() << " / " << maxEvents;

            for (size_t i = 0; i < joined.size(); ++i)
                ASSERT_EQ (eventOf (joined[i]), eventOf (whole->events[i])) << i;
        }

        // Started at a later tick, a pass has the whole pass's events from there on, but for the
        // note-offs put before the first strikes of keys that were sounding there.
        for (const auto start : {1, 100, 480, 961, phrase->getLength() / 2})
        {
            // Draws depend on the pass seed, the row and the occurrence number, not on how much
            // was rendered before, so a late start still gives each note its chance and offsets
            // from the whole pass.
            const auto later = mirel::PassRenderer (layout, 42, start)
                                   .renderNextWindow (std::numeric_limits<juce::int64>::max());
            // Note-offs are left out on both sides, since a late start may add some. Everything
            // else must match, so a controller value set before the start is not sent again at the
            // start.
            std::vector<Event> expected, actual;

            for (const auto& event : whole->events)
                if (event.getTimeStamp() >= start && !event.isNoteOff())
                    expected.push_back (eventOf (event));

            for (const auto& event : later->events)
                if (!event.isNoteOff())
                    actual.push_back (eventOf (event));

            EXPECT_EQ (actual, expected) << "from " << start;
        }
    }
}
