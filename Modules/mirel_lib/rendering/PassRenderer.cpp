/*
 * Merges the occurrences of all rows through one queue ordered by tick, row, occurrence number and
 * ordinal. An entry without a slot starts an occurrence: its draws are made and the row's next
 * occurrence is queued. An entry with a slot sends one event of a sounding strike, which then
 * queues its following event until its release frees the slot. Each window drains the notes and
 * the lanes to the same boundary and merges them. Queue, slots, struck keys and lane walks carry
 * over from one window to the next.
 */
namespace mirel
{
namespace
{
    /** juce::Random::nextInt (m), without its assertion for m = 0 (which answers 0 but still
        advances the generator, as every draw of an occurrence must). */
    int drawBelow (juce::Random& random, int m)
    {
        // Scales 32 random bits to the range by their high part: with m = 100, bits of 0x80000000
        // give 50.
        const auto bits = (juce::uint32)random.nextInt();
        return m > 0 ? (int)(((juce::uint64)bits * (juce::uint64)m) >> 32) : 0;
    }

    int drawBetween (juce::Random& random, int minimum, int maximum)
    {
        // Both ends are included: 3 to 5 draws below 3 and adds 3. A maximum below the minimum
        // gives the minimum, but still uses up one draw, so the draws after it stay the same.
        return minimum + drawBelow (random, juce::jmax (minimum, maximum + 1) - minimum);
    }

} // namespace

int PassRenderer::ordinalOf (Stage stage, int repeat) noexcept
{
    // An occurrence's events at one tick keep the order in which it makes them.
    if (stage == strikeOn)
        return 0;

    // Repeat 1 gets 1 for its off and 2 for its on, repeat 2 gets 3 and 4, and the release follows
    // however many repeats there are.
    return stage == releaseOff ? std::numeric_limits<int>::max() : 2 * repeat - (stage == repeatOff ? 1 : 0);
}

bool PassRenderer::Due::operator> (const Due& other) const noexcept
{
    if (time != other.time)
        return time > other.time;

    if (row != other.row)
        return row > other.row;

    // The earlier occurrence goes first, so a note ending at tick 480 is released before the row's
    // next one is struck there.
    if (number != other.number)
        return number > other.number;

    return ordinal > other.ordinal;
}

juce::int64 PassRenderer::mixSeed (juce::uint64 x) noexcept
{
    // Unsigned throughout, because the sums and products are meant to wrap. Changing a constant or
    // shift changes every draw made for a given pass seed.
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return (juce::int64) (x ^ (x >> 31));
}

// phrase refers into the layout, so layout must stay declared before it; the shared pointer keeps
// both alive.
PassRenderer::PassRenderer (std::shared_ptr<const PhraseLayout> phraseLayout, juce::int64 passSeed,
                            int startTick)
    : layout (std::move (phraseLayout))
    , phrase (layout->getPhrase())
    , seed (passSeed)
    , position (juce::jlimit (0, juce::jmax (0, phrase.getLength()), startTick))
{
    const auto& rows = layout->getRows();

    for (int row = 0; row < (int)rows.size(); ++row)
    {
        // These started before the start tick, while the row's queue entry below is the first to
        // start at or after it, so no occurrence is taken twice.
        rows[(size_t)row].forEachSoundingAt (position,
                                             [this, row] (const RowOccurrences::Occurrence& occurrence)
                                             { joinSounding (row, occurrence); });

        startRowAt (row, rows[(size_t)row].firstStartingFrom (position));
    }

    const auto& paths = layout->getLanePaths();
    const auto& phraseLanes = phrase.getLanes();

    for (int i = 0; i < phraseLanes.size(); ++i)
    {
        lanes.push_back (
            std::make_unique<LaneWalk> (phraseLanes.getReference (i), paths[(size_t)i], phrase.getLength()));
        // Walked without events: the lane value in force at the start tick is not sent, only later
        // changes are.
        lanes.back()->walkUntil (position, nullptr);
    }
}

// Brings in an occurrence that began before the start tick. Its draws depend only on seed, row and
// number, so it gets the same chance, velocity and offset as in a pass played from the beginning.
void PassRenderer::joinSounding (int row, const RowOccurrences::Occurrence& occurrence)
{
    Strike strike;

    if (!makeStrike (row, occurrence, strike))
        return;

    // It goes on with its first event at or after the start tick.
    strike.stage = releaseOff;
    // The release is next unless the loop finds a repeat that is still to come.
    strike.time = strike.end;

    // With start 0, a sync rate of 240 and position 10000, repeat 1 at 240 is too early; the jump
    // leads to repeat 41 at 9840, then 42 at 10080 is taken. The jmax keeps the count from going
    // back, which would loop for ever.
    for (int repeat = 1;; ++repeat)
    {
        const auto t = repeatTime (strike, repeat);

        if (!t.has_value())
            break;

        if (*t >= position)
        {
            // A repeat's off and on share its tick, so beginning with the off leaves neither out.
            strike.stage = repeatOff;
            strike.repeat = repeat;
            strike.time = *t;
            break;
        }

        // Sync repeats are evenly spaced: go close to the start tick at once.
        if (strike.note->repeat.isSync())
            repeat = juce::jmax (repeat, (position - strike.start) / strike.note->repeat.rate.getTicks() - 1);
    }

    strikes.push_back (strike);
    scheduleNextEvent ((int)strikes.size() - 1);
}

void PassRenderer::startRowAt (int row, juce::int64 number)
{
    const auto occurrence = layout->getRows()[(size_t)row].get (number);

    // A row has at most one such entry queued; when its occurrences run out, nothing more is
    // pushed for it.
    if (occurrence.note != nullptr)
        due.push ({occurrence.start, row, number, 0, -1});
}

bool PassRenderer::makeStrike (int row, const RowOccurrences::Occurrence& occurrence, Strike& strike) const
{
    const auto& note = *occurrence.note;
    // The row sits in the top byte and the number below it, so different occurrences seed from
    // different inputs.
    juce::Random random (
        mixSeed ((juce::uint64)seed
                 + (juce::uint64)mixSeed (((juce::uint64)row << 56) ^ (juce::uint64)occurrence.number)));

    // The draw gives 1 to 100: chance 100 always plays, 0 never, and 30 plays on 1 to 30.
    if (note.chance < 1 + drawBelow (random, 100))
        return false;

    strike.note = &note;
    strike.row = row;
    strike.number = occurrence.number;
    strike.start = occurrence.start;
    strike.end = occurrence.start + occurrence.length;
    strike.velocity = juce::jlimit (0, 127, drawBetween (random, note.velocityMin, note.velocityMax));
    // The order of the draws (chance, velocity, transpose, octave) is part of the result: swapping
    // two of them changes what a seed plays.
    const auto transpose = drawBetween (random, note.transposeMin, note.transposeMax);
    const auto octave = drawBetween (random, note.octaveMin, note.octaveMax);
    strike.offset = transpose + 12 * octave;
    strike.stage = strikeOn;
    strike.time = occurrence.start;
    return true;
}

// The tick of the given repeat, counted from 1, or nothing when the strike has no such repeat.
std::optional<int> PassRenderer::repeatTime (const Strike& strike, int repeat) const
{
    const auto& note = *strike.note;
    juce::int64 t = 0;

    if (note.repeat.isEqual())
    {
        // The count includes the strike itself, so a count of 4 has repeats 1 to 3. A count of 0
        // leaves here too, before the division.
        if (repeat >= note.repeat.count)
            return {};

        // Spaced by the note's full length, not the clipped one, so a note cut short loses its
        // later repeats instead of squeezing them. Length 100 with count 3 repeats at 33 and 67.
        const auto step = (float)note.length / (float)note.repeat.count;
        t = strike.start + juce::roundToInt ((float)repeat * step);
    }
    else if (note.repeat.isSync() && note.repeat.rate.getTicks() > 0)
    {
        // Computed in 64 bits, so that a high repeat number cannot overflow before the limits are
        // checked.
        t = strike.start + (juce::int64)repeat * note.repeat.rate.getTicks();
    }
    else
    {
        // A sync rate of 0 ticks ends here as well, which keeps joinSounding from dividing by it.
        return {};
    }

    // A repeat on the end tick would be struck and released at once, so the end is excluded.
    if (t >= phrase.getLength() || t >= strike.end)
        return {};

    return (int)t;
}

// The entry copies the strike's time and stage, so both must be set before the call. A sounding
// strike has one entry in the queue at a time.
void PassRenderer::scheduleNextEvent (int slot)
{
    const auto& strike = strikes[(size_t)slot];
    due.push ({strike.time, strike.row, strike.number, ordinalOf (strike.stage, strike.repeat), slot});
}

void PassRenderer::emit (const Strike& strike, bool noteOn, int time, std::vector<juce::MidiMessage>& out)
{
    const auto tagged = strike.offset != 0 && phrase.isTaggedOutput();
    const auto channel = juce::jlimit (1, 16, strike.note->channel);
    // A tagged note keeps its row as number and carries the offset beside it. A plain one wraps
    // within 0 to 127: row 120 with offset 12 gives 4.
    const auto number = tagged ? strike.row : (strike.row + strike.offset) & 0x7f;
    const auto message =
        juce::MidiMessage ((noteOn ? 0x90 : 0x80) | (channel - 1), number, noteOn ? strike.velocity : 0)
            .withTimeStamp (time);

    if (tagged)
    {
        out.push_back (TaggedNote::encode (message, strike.offset));
        return;
    }

    // A key struck again before its release gets the release first.
    auto& struck = keyStruck[(size_t)((channel - 1) * 128 + number)];

    if (message.isNoteOn() && struck)
        out.push_back (juce::MidiMessage::noteOff (channel, number).withTimeStamp (time));

    // JUCE does not count velocity 0 as a note-on, so a strike drawn with it leaves the key marked
    // as released.
    struck = message.isNoteOn();
    out.push_back (message);
}

void PassRenderer::renderNotesUntil (int end, std::vector<juce::MidiMessage>& out)
{
    while (!due.empty() && due.top().time < end)
    {
        // Copied, since pop ends the life of the top entry.
        const auto next = due.top();
        due.pop();

        if (next.slot < 0)
        {
            const auto occurrence = layout->getRows()[(size_t)next.row].get (next.number);
            // Queued before the chance is drawn, so an occurrence that stays silent does not end
            // its row.
            startRowAt (next.row, next.number + 1);
            Strike strike;

            if (!makeStrike (next.row, occurrence, strike))
                continue;

            int slot;

            // Reusing released slots keeps the list as long as the most strikes held at once.
            if (freeSlots.empty())
            {
                slot = (int)strikes.size();
                strikes.push_back (strike);
            }
            else
            {
                slot = freeSlots.back();
                freeSlots.pop_back();
                strikes[(size_t)slot] = strike;
            }

            // Has the same key as the entry just taken, so the strike is sent next, ahead of the
            // row's following occurrence with its higher number.
            scheduleNextEvent (slot);
            continue;
        }

        auto& strike = strikes[(size_t)next.slot];
        emit (strike, strike.stage == strikeOn || strike.stage == repeatOn, strike.time, out);

        if (strike.stage == releaseOff)
        {
            freeSlots.push_back (next.slot);
            continue;
        }

        if (strike.stage == repeatOff)
        {
            // The time stays as it is: the new note-on follows the off on the same tick.
            strike.stage = repeatOn;
        }
        else
        {
            const auto nextRepeat = strike.stage == strikeOn ? 1 : strike.repeat + 1;

            if (const auto t = repeatTime (strike, nextRepeat); t.has_value())
            {
                strike.stage = repeatOff;
                strike.repeat = nextRepeat;
                strike.time = *t;
            }
            else
            {
                strike.stage = releaseOff;
                strike.time = strike.end;
            }
        }

        scheduleNextEvent (next.slot);
    }
}

std::unique_ptr<PreparedRendering> PassRenderer::renderNextWindow (juce::int64 maxEvents)
{
    if (finished)
        return nullptr;

    const auto length = phrase.getLength();
    const auto from = position;
    std::vector<juce::MidiMessage> notes, laneEvents;

    // The limit is checked only between grains, so a window can hold more than maxEvents.
    while (!finished && (juce::int64) (notes.size() + laneEvents.size()) < maxEvents)
    {
        // The next multiple above position: 0 gives 960, and 960 gives 1920.
        auto to = (position / windowGrain + 1) * windowGrain;

        if (to > length)
        {
            // Ends are exclusive, so one tick is added to take in the releases at the loop end.
            // With length 3840, the grain ending at 3840 is not yet the last; one more runs to
            // 3841.
            to = length + 1;
            finished = true;
        }

        renderNotesUntil (to, notes);

        for (auto& lane : lanes)
            lane->walkUntil (to, &laneEvents);

        position = to;
    }

    // Compares times only, and strictly: in the merge below, a lane event on a note's tick is not
    // earlier and so waits until all notes of that tick are out.
    const auto earlier = [] (const juce::MidiMessage& a, const juce::MidiMessage& b)
    { return a.getTimeStamp() < b.getTimeStamp(); };

    // Gathered lane by lane within each grain: sorted stably, a tick's lane events keep the lanes' order.
    std::stable_sort (laneEvents.begin(), laneEvents.end(), earlier);

    std::vector<juce::MidiMessage> events;
    events.reserve (notes.size() + laneEvents.size() + 1);
    size_t nextLaneEvent = 0;

    for (auto& note : notes)
    {
        while (nextLaneEvent < laneEvents.size() && earlier (laneEvents[nextLaneEvent], note))
            events.push_back (std::move (laneEvents[nextLaneEvent++]));

        events.push_back (std::move (note));
    }

    while (nextLaneEvent < laneEvents.size())
        events.push_back (std::move (laneEvents[nextLaneEvent++]));

    // Pushed last, so it follows every other event at the loop end.
    if (finished)
        events.push_back (juce::MidiMessage::endOfTrack().withTimeStamp (length));

    // This window's end is the next one's start, so the windows of a pass join without gap or
    // overlap.
    return std::make_unique<PreparedRendering> (std::move (events), (double)length, phrase.getLoopCount(),
                                                (double)from, (double)position);
}
} // namespace mirel
