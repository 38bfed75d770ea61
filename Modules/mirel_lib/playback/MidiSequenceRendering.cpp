// The rendering members of MidiSequence: they turn a phrase into the timed stream that
// the loop players consume, and read the stream's framing back.

namespace mirel
{
namespace
{
    constexpr juce::uint8 loopCountMarkerId = 0x2A;

    /** juce::Random::nextInt (m), without its assertion for m = 0 (which answers 0 but
        still advances the generator, as every draw of a rendering must). */
    int draw (juce::Random& random, int m)
    {
        const auto bits = (juce::uint32)random.nextInt();
        return m > 0 ? (int)(((juce::uint64)bits * (juce::uint64)m) >> 32) : 0;
    }

    int drawInRange (juce::Random& random, int minimum, int maximum)
    {
        return minimum + draw (random, juce::jmax (minimum, maximum + 1) - minimum);
    }

    int statusChannel (int channel) { return juce::jlimit (0, 15, channel - 1); }

    juce::MidiMessage at (juce::MidiMessage message, double tick) { return message.withTimeStamp (tick); }

    struct Occurrence
    {
        const SequenceNote* note;
        int start;
        int clippedLength;
    };

    /** One straight piece of a flattened controller curve. */
    struct CurveSegment
    {
        float x1, y1, x2, y2;

        /** The lane's value at tick i on this piece, computed in single precision as the
            tick-by-tick walk defines it. Monotonic in i, which the change search relies on. */
        int valueAt (int i) const
        {
            if (x2 == x1)
                return juce::roundToInt (y2);

            return juce::roundToInt (y1 + (y2 - y1) * ((float)i - x1) / (x2 - x1));
        }
    };

    /** Sends a lane's values, suppressing repeats of the last value sent. */
    struct LaneSender
    {
        const ControllerLane::LaneType& type;
        std::vector<juce::MidiMessage>& events;
        int last = -1;

        void send (int value, int tick)
        {
            if (value == last)
                return;

            last = value;
            const auto status = statusChannel (type.channel);

            if (type.kind == ControllerLane::ControllerChange)
                events.push_back (
                    at (juce::MidiMessage (0xB0 | status, type.number & 0x7f, value & 0x7f), tick));
            else if (type.kind == ControllerLane::PitchBend)
                events.push_back (at (
                    juce::MidiMessage (0xE0 | status, (value + 8192) & 0x7f, ((value + 8192) >> 7) & 0x7f),
                    tick));
        }
    };

    /** Renders one lane exactly as a walk over every tick 0 .. length - 1 would (values
        before the first point, points on their own ticks, the flattened curve between
        them, one event per change of the rounded value), but in time proportional to the
        points, curve pieces and value changes: within a curve piece the value is
        monotonic, so each change is found by bisection. */
    void renderLane (const ControllerLane& lane, int length, std::vector<juce::MidiMessage>& events)
    {
        const auto& points = lane.getPoints();

        if (points.isEmpty() || length <= 0)
            return;

        std::vector<CurveSegment> segments;

        // The iterator keeps a reference to the path.
        const auto path = lane.createPath();

        for (juce::PathFlatteningIterator it (path); it.next();)
            segments.push_back ({it.x1, it.y1, it.x2, it.y2});

        LaneSender sender{lane.getType(), events};
        const auto firstTick = points.getFirst().timestamp;
        const auto lastTick = points.getLast().timestamp;
        const auto numPoints = points.size();
        int nextPoint = 0;
        size_t segment = 0;

        const auto sendCurve = [&] (int from, int to)
        {
            for (auto i = from; i <= to;)
            {
                while (segment < segments.size() && (double)segments[segment].x2 < (double)i)
                    ++segment;

                if (segment == segments.size())
                    return;

                const auto& piece = segments[segment];
                const auto pieceEnd = (int)juce::jmin ((double)to, std::floor ((double)piece.x2));

                for (auto k = i; k <= pieceEnd;)
                {
                    const auto value = piece.valueAt (k);
                    sender.send (value, k);

                    if (piece.valueAt (pieceEnd) == value)
                        break;

                    auto same = k, changed = pieceEnd;

                    while (changed - same > 1)
                    {
                        const auto mid = same + (changed - same) / 2;
                        (piece.valueAt (mid) == value ? same : changed) = mid;
                    }

                    k = changed;
                }

                i = pieceEnd + 1;
            }
        };

        for (int i = 0; i < length;)
        {
            if (i < firstTick)
            {
                sender.send (points.getFirst().value, i);
                i = juce::jmin (firstTick, length);
            }
            else if (i > lastTick)
            {
                sender.send (points.getLast().value, i);
                break;
            }
            else if (nextPoint < numPoints && i == points.getReference (nextPoint).timestamp)
            {
                while (nextPoint < numPoints && points.getReference (nextPoint).timestamp == i)
                    sender.send (points.getReference (nextPoint++).value, i);

                ++i;
            }
            else
            {
                auto to = juce::jmin (length - 1, lastTick);

                if (nextPoint < numPoints && points.getReference (nextPoint).timestamp > i)
                    to = juce::jmin (to, points.getReference (nextPoint).timestamp - 1);

                sendCurve (i, to);
                i = to + 1;
            }
        }
    }

    /** Note events with the framework's note-pair matching applied: every plain note-on is
        paired with the next plain note event of its note and channel; when that is another
        note-on, a note-off is inserted just before it, at its time. The same result as
        MidiMessageSequence::updateMatchedPairs, in one pass instead of a rescan per note. */
    struct MatchedNotes
    {
        std::vector<juce::MidiMessage> events;
        std::vector<int> noteOffIndex; ///< per event: the index of its note-off, or -1

        explicit MatchedNotes (std::vector<juce::MidiMessage>&& notes)
        {
            const auto num = notes.size();
            std::vector<int> nextSameKey (num, -1);
            std::array<int, 16 * 128> nextOfKey;
            nextOfKey.fill (-1);

            for (auto i = (int)num; --i >= 0;)
            {
                const auto& m = notes[(size_t)i];

                if (m.isNoteOnOrOff())
                {
                    auto& next = nextOfKey[(size_t)((m.getChannel() - 1) * 128 + m.getNoteNumber())];
                    nextSameKey[(size_t)i] = next;
                    next = i;
                }
            }

            std::vector<bool> followsUnmatchedOn (num, false);

            for (size_t i = 0; i < num; ++i)
                if (notes[i].isNoteOn() && nextSameKey[i] >= 0 && notes[(size_t)nextSameKey[i]].isNoteOn())
                    followsUnmatchedOn[(size_t)nextSameKey[i]] = true;

            std::vector<int> indexOf (num), insertedOffIndex (num, -1);
            events.reserve (num);

            for (size_t i = 0; i < num; ++i)
            {
                const auto& m = notes[i];

                if (followsUnmatchedOn[i])
                {
                    insertedOffIndex[i] = (int)events.size();
                    events.push_back (at (juce::MidiMessage::noteOff (m.getChannel(), m.getNoteNumber()),
                                          m.getTimeStamp()));
                }

                indexOf[i] = (int)events.size();
                events.push_back (std::move (notes[i]));
            }

            noteOffIndex.assign (events.size(), -1);

            for (size_t i = 0; i < num; ++i)
            {
                if (!events[(size_t)indexOf[i]].isNoteOn() || nextSameKey[i] < 0)
                    continue;

                const auto j = (size_t)nextSameKey[i];
                noteOffIndex[(size_t)indexOf[i]] =
                    events[(size_t)indexOf[j]].isNoteOn() ? insertedOffIndex[j] : indexOf[j];
            }
        }
    };

    bool earlier (const juce::MidiMessage& a, const juce::MidiMessage& b) noexcept
    {
        return a.getTimeStamp() < b.getTimeStamp();
    }

    juce::MidiMessage loopCountMarker (int loopCount)
    {
        const juce::uint8 data[] = {loopCountMarkerId, (juce::uint8) (loopCount + 2)};
        return at (juce::MidiMessage::createSysExMessage (data, (int)sizeof (data)), 0.0);
    }
} // namespace

juce::MidiMessageSequence MidiSequence::toMidiMessageSequence() const
{
    juce::Random random (juce::Time::currentTimeMillis());
    return toMidiMessageSequence (random);
}

juce::MidiMessageSequence MidiSequence::toMidiMessageSequence (juce::Random& random) const
{
    // Events are gathered marker first, then row by row, each row in the order it
    // makes them; one stable sort by time then gives the order that adding them to
    // a sequence row by row would.
    std::vector<juce::MidiMessage> noteEvents{loopCountMarker (loopCount)};

    if (!notes.isEmpty())
    {
        std::array<std::vector<const SequenceNote*>, numRows> notesOfRow;

        for (const auto& note : notes)
            if (juce::isPositiveAndBelow (note.number, numRows))
                notesOfRow[(size_t)note.number].push_back (&note);

        // Row 127 is never rendered.
        for (int row = 0; row < numRows - 1; ++row)
            renderRow (row, notesOfRow[(size_t)row], random, noteEvents);

        std::stable_sort (noteEvents.begin(), noteEvents.end(), earlier);
    }

    MatchedNotes matched (std::move (noteEvents));

    std::vector<juce::MidiMessage> laneEvents;

    for (const auto& lane : lanes)
        renderLane (lane, length, laneEvents);

    std::stable_sort (laneEvents.begin(), laneEvents.end(), earlier);

    // Merge, lane events after the notes of their tick; appending in time order keeps
    // every addEvent constant-time.
    juce::MidiMessageSequence result;
    std::vector<juce::MidiMessageSequence::MidiEventHolder*> holders;
    holders.reserve (matched.events.size());
    size_t nextLaneEvent = 0;

    for (auto& event : matched.events)
    {
        while (nextLaneEvent < laneEvents.size() && earlier (laneEvents[nextLaneEvent], event))
            result.addEvent (std::move (laneEvents[nextLaneEvent++]));

        holders.push_back (result.addEvent (std::move (event)));
    }

    while (nextLaneEvent < laneEvents.size())
        result.addEvent (std::move (laneEvents[nextLaneEvent++]));

    for (size_t i = 0; i < holders.size(); ++i)
        if (matched.noteOffIndex[i] >= 0)
            holders[i]->noteOffObject = holders[(size_t)matched.noteOffIndex[i]];

    result.addEvent (at (juce::MidiMessage::endOfTrack(), length));
    return result;
}

void MidiSequence::renderRow (int row, const std::vector<const SequenceNote*>& rowNotes, juce::Random& random,
                              std::vector<juce::MidiMessage>& events) const
{
    const auto loop = getRowLoop (row);
    const auto limit = loop.end != -1 ? juce::jmin (loop.end, length) : length;

    std::vector<Occurrence> occurrences;

    for (const auto* note : rowNotes)
    {
        if (note->timestamp > limit)
            break;

        occurrences.push_back ({note, note->timestamp, juce::jmin (note->length, limit - note->timestamp)});
    }

    // A loop that does not span at least one tick cannot repeat.
    if (loop.start != -1 && loop.end != -1 && loop.end > loop.start)
    {
        const auto numOriginal = occurrences.size();
        const auto span = loop.end - loop.start;

        for (auto pass = (juce::int64)loop.end; pass < length; pass += span)
        {
            for (size_t k = 0; k < numOriginal; ++k)
            {
                const auto original = occurrences[k];

                if (original.start < loop.start)
                    continue;

                const auto u = pass + (original.start - loop.start);

                if (u < length)
                    occurrences.push_back (
                        {original.note, (int)u, juce::jmin (original.clippedLength, length - (int)u)});
            }
        }
    }

    for (const auto& occurrence : occurrences)
    {
        const auto& note = *occurrence.note;

        if (note.chance < 1 + draw (random, 100))
            continue;

        const auto velocity = juce::jlimit (0, 127, drawInRange (random, note.velocityMin, note.velocityMax));
        const auto transpose = drawInRange (random, note.transposeMin, note.transposeMax);
        const auto octave = drawInRange (random, note.octaveMin, note.octaveMax);
        const auto offset = transpose + 12 * octave;
        const auto tagged = offset != 0 && taggedOutput;
        const auto status = statusChannel (note.channel);
        const auto number = tagged ? row : (row + offset) & 0x7f;

        const auto make = [&] (int statusByte, int noteVelocity, int tick)
        {
            const auto plain = at (juce::MidiMessage (statusByte | status, number, noteVelocity), tick);
            events.push_back (tagged ? TaggedNote::encode (plain, offset) : plain);
        };

        const auto end = occurrence.start + occurrence.clippedLength;
        make (0x90, velocity, occurrence.start);

        const auto addRepeatPair = [&] (int tick)
        {
            make (0x80, 0, tick);
            make (0x90, velocity, tick);
        };

        if (note.repeat.isEqual())
        {
            const auto step = (float)note.length / (float)note.repeat.count;

            for (int k = 1; k < note.repeat.count; ++k)
            {
                const auto t = occurrence.start + juce::roundToInt ((float)k * step);

                if (t >= length || t >= end)
                    break;

                addRepeatPair (t);
            }
        }
        else if (note.repeat.isSync())
        {
            const auto rate = note.repeat.rate.getTicks();

            if (rate > 0)
                for (auto t = occurrence.start + rate; t < end && t < length; t += rate)
                    addRepeatPair (t);
        }

        make (0x80, 0, end);
    }
}

juce::int64 MidiSequence::getRenderedEventBound() const
{
    juce::int64 bound = 2; // the loop-count marker and the end of the track

    for (const auto& note : notes)
    {
        if (!juce::isPositiveAndBelow (note.number, numRows - 1))
            continue;

        const auto loop = getRowLoop (note.number);
        const auto limit = loop.end != -1 ? juce::jmin (loop.end, length) : length;

        if (note.timestamp > limit)
            continue;

        const auto clippedLength = juce::jmin (note.length, limit - note.timestamp);
        juce::int64 repeats = 0;

        if (note.repeat.isEqual())
            repeats = juce::jmax (0, note.repeat.count - 1);
        else if (const auto rate = note.repeat.rate.getTicks(); note.repeat.isSync() && rate > 0)
            repeats = juce::jmax (0, clippedLength - 1) / rate;

        // Each copy a row loop makes has at most the events of the note it copies.
        juce::int64 copies = 1;

        if (loop.start != -1 && loop.end != -1 && loop.end > loop.start && note.timestamp >= loop.start)
        {
            const auto firstCopy = (juce::int64)loop.end + (note.timestamp - loop.start);

            if (firstCopy < length)
                copies += 1 + ((juce::int64)length - 1 - firstCopy) / (loop.end - loop.start);
        }

        // A matched note-off can be inserted before every note-on.
        bound += copies * (2 + 2 * repeats) * 3 / 2;
    }

    for (const auto& lane : lanes)
    {
        const auto& points = lane.getPoints();

        if (points.isEmpty())
            continue;

        // One event before the first point, one after the last, one per point, and on each curve
        // piece at most one per tick and one per value it passes.
        bound += 2 + points.size();
        const auto path = lane.createPath();

        for (juce::PathFlatteningIterator it (path); it.next();)
        {
            const auto ticks = (juce::int64)std::floor (it.x2) - (juce::int64)std::floor (it.x1) + 1;
            const auto values =
                (juce::int64)std::abs (juce::roundToInt (it.y2) - juce::roundToInt (it.y1)) + 1;
            bound += juce::jmax ((juce::int64)0, juce::jmin (ticks, values));
        }
    }

    return bound;
}

void MidiSequence::addLoopCountMarker (juce::MidiMessageSequence& sequence, int loopCount)
{
    sequence.addEvent (loopCountMarker (loopCount));
}

int MidiSequence::readLoopCountMarker (juce::MidiMessageSequence& sequence)
{
    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        const auto& m = sequence.getEventPointer (i)->message;

        if (m.isSysEx() && m.getRawDataSize() == 4 && m.getSysExData()[0] == loopCountMarkerId)
        {
            const auto loopCount = (int)m.getSysExData()[1] - 2;
            sequence.deleteEvent (i, false);
            return loopCount;
        }
    }

    return -1;
}

int MidiSequence::getLoopLength (const juce::MidiMessageSequence& sequence)
{
    for (const auto* holder : sequence)
        if (holder->message.isEndOfTrackMetaEvent())
            return juce::roundToInt (holder->message.getTimeStamp());

    return sequence.getNumEvents() > 0 ? juce::roundToInt (sequence.getEndTime()) : 0;
}
} // namespace mirel
