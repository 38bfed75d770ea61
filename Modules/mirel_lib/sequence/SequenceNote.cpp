/*
 * Converts a note to its saved tree and back, and compares notes by what that tree would hold.
 * Reading has two stages: fromValueTree collects raw integers into a Stored, then fromStored
 * clamps them and builds the note, so a Stored filled in another way meets the same limits.
 * Writing omits modifiers at their defaults, and getSavedFields mirrors those omissions. A new
 * saved field therefore has to be added to toValueTree, Stored and its read, fromStored and
 * getSavedFields together.
 */
namespace mirel
{
// A phrase of tens of thousands of notes is copied at every edit: a note stays a block of numbers.
static_assert (std::is_trivially_copyable_v<SequenceNote>);

SequenceNote::SequenceNote (int numberToUse, juce::Range<int> velocity, int timestampToUse, int lengthToUse,
                            int channelToUse)
    : velocityMin (velocity.getStart())
    , velocityMax (velocity.getEnd())
    , number (numberToUse)
    , timestamp (timestampToUse)
    , length (lengthToUse)
    , channel (channelToUse)
{
}

juce::ValueTree SequenceNote::toValueTree() const
{
    juce::ValueTree tree (ids::note);
    tree.setProperty (ids::number, number, nullptr);
    tree.setProperty (ids::velocityMin, velocityMin, nullptr);
    tree.setProperty (ids::velocityMax, velocityMax, nullptr);
    tree.setProperty (ids::timestamp, timestamp, nullptr);
    tree.setProperty (ids::length, length, nullptr);
    tree.setProperty (ids::channel, channel, nullptr);

    // Collects only modifiers away from their defaults; the reader fills the gaps from the
    // defaults in Stored.
    juce::ValueTree modsTree (ids::mods);

    if (chance < 100)
        modsTree.setProperty (ids::chance, chance, nullptr);

    // One non-zero bound is enough to write both, so a range of -5 to 0 is stored with its zero.
    if (transposeMin != 0 || transposeMax != 0)
    {
        modsTree.setProperty (ids::transposeMin, transposeMin, nullptr);
        modsTree.setProperty (ids::transposeMax, transposeMax, nullptr);
    }

    if (octaveMin != 0 || octaveMax != 0)
    {
        modsTree.setProperty (ids::octaveMin, octaveMin, nullptr);
        modsTree.setProperty (ids::octaveMax, octaveMax, nullptr);
    }

    if (repeat.isActive())
    {
        modsTree.setProperty (ids::repeatStyle, repeat.style, nullptr);
        modsTree.setProperty (ids::repeatCount, repeat.count, nullptr);
    }

    // A note without modifiers gets no child at all, which the reader sees as hasMods false.
    if (modsTree.getNumProperties() > 0)
        tree.appendChild (modsTree, nullptr);

    return tree;
}

SequenceNote SequenceNote::fromValueTree (const juce::ValueTree& tree)
{
    // With nothing read into it, this clamps to row 0, velocity 1, tick 0, length 1 and channel 1,
    // unlike a default SequenceNote with velocity 100 and length 0.
    Stored stored;

    const auto readAll = [&stored] (const juce::ValueTree& source, bool ofMods)
    {
        // Walks the properties that are present, so an absent one leaves its Stored default in
        // place.
        for (int i = 0; i < source.getNumProperties(); ++i)
        {
            const auto name = source.getPropertyName (i);
            stored.read (name, (int)source.getProperty (name), ofMods);
        }
    };

    // A tree of another type still yields a note that can be played: the clamps apply to it too.
    if (!tree.hasType (ids::note))
        return fromStored (stored);

    readAll (tree, false);

    if (const auto mods = tree.getChildWithName (ids::mods); mods.isValid())
    {
        stored.hasMods = true;
        readAll (mods, true);
    }

    return fromStored (stored);
}

void SequenceNote::Stored::read (const juce::Identifier& name, int value, bool ofMods)
{
    using Field = std::pair<const juce::Identifier*, int*>;

    // Pairs each name with the address of its field. A name outside the chosen list changes
    // nothing, so a chance set directly on the note tree is ignored.
    const auto readInto = [&name, value] (std::initializer_list<Field> fields)
    {
        for (const auto& [fieldName, field] : fields)
            if (name == *fieldName)
                *field = value;
    };

    if (ofMods)
        readInto ({{&ids::transposeMin, &transposeMin},
                   {&ids::transposeMax, &transposeMax},
                   {&ids::octaveMin, &octaveMin},
                   {&ids::octaveMax, &octaveMax},
                   {&ids::chance, &chance},
                   {&ids::repeatStyle, &repeatStyle},
                   {&ids::repeatCount, &repeatCount}});
    else
        readInto ({{&ids::number, &number},
                   {&ids::velocityMin, &velocityMin},
                   {&ids::velocityMax, &velocityMax},
                   {&ids::timestamp, &timestamp},
                   {&ids::length, &length},
                   {&ids::channel, &channel}});
}

SequenceNote SequenceNote::fromStored (const Stored& stored)
{
    // Range raises an end that lies below its start: a stored velocity of 100 to 80 becomes 100 to
    // 100.
    const auto clampedRange = [] (int low, int high, int lowest, int highest)
    { return juce::Range<int> (juce::jlimit (lowest, highest, low), juce::jlimit (lowest, highest, high)); };

    SequenceNote note (juce::jlimit (0, 127, stored.number),
                       clampedRange (stored.velocityMin, stored.velocityMax, 1, 127),
                       juce::jmax (0, stored.timestamp), juce::jmax (1, stored.length), stored.channel);

    // An invalid channel goes to 1 and not to the nearest limit, so 17 becomes 1, not 16.
    if (note.channel < 1 || note.channel > 16)
        note.channel = 1;

    if (!stored.hasMods)
        return note;

    const auto transpose = clampedRange (stored.transposeMin, stored.transposeMax, -24, 24);
    const auto octave = clampedRange (stored.octaveMin, stored.octaveMax, -4, 4);
    note.transposeMin = transpose.getStart();
    note.transposeMax = transpose.getEnd();
    note.octaveMin = octave.getStart();
    note.octaveMax = octave.getEnd();
    note.chance = juce::jlimit (0, 100, stored.chance);

    auto style = stored.repeatStyle;
    auto count = stored.repeatCount;

    // Styles the editor cannot make would render as neither kind of repeat.
    if (style < NoteRepeat::None || style > NoteRepeat::Equal)
        style = NoteRepeat::None;

    // Equal counts are limited, so 1 becomes 2 and 40 becomes 16. A Sync count is a NoteLength id
    // and must pass through unchanged: limiting 113 to 16 would lose the rate.
    if (style == NoteRepeat::Equal)
        count = juce::jlimit (2, 16, count);

    note.repeat = NoteRepeat (style, count);
    return note;
}

bool SequenceNote::isEqualTo (const SequenceNote& other) const
{
    // Field by field what the saved tree holds: phrases are compared at every edit, and printing
    // each of a long phrase's notes twice took longer than the rest of the edit.
    return getSavedFields() == other.getSavedFields();
}

std::array<int, 13> SequenceNote::getSavedFields() const
{
    // The values must be normalised just as toValueTree omits them: chances of 150 and 100 both
    // give 100, and an inactive repeat gives two zeros whatever its count. Transpose and octave
    // need no such step, since an omitted pair is already 0 and 0.
    const auto active = repeat.isActive();
    return {number,
            velocityMin,
            velocityMax,
            timestamp,
            length,
            channel,
            juce::jmin (chance, 100),
            transposeMin,
            transposeMax,
            octaveMin,
            octaveMax,
            active ? repeat.style : 0,
            active ? repeat.count : 0};
}
} // namespace mirel
