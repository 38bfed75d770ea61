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

    juce::ValueTree modsTree (ids::mods);

    if (chance < 100)
        modsTree.setProperty (ids::chance, chance, nullptr);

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

    if (modsTree.getNumProperties() > 0)
        tree.appendChild (modsTree, nullptr);

    return tree;
}

SequenceNote SequenceNote::fromValueTree (const juce::ValueTree& tree)
{
    auto clampedRange = [] (const juce::ValueTree& source, const juce::Identifier& minId,
                            const juce::Identifier& maxId, int defaultValue, int lowest, int highest)
    {
        auto low = juce::jlimit (lowest, highest, (int)source.getProperty (minId, defaultValue));
        auto high = juce::jlimit (lowest, highest, (int)source.getProperty (maxId, defaultValue));
        return juce::Range<int> (low, high);
    };

    // A tree of another type still yields a note that can be played: the clamps below apply to it too.
    auto isNote = tree.hasType (ids::note);
    auto velocity =
        isNote ? clampedRange (tree, ids::velocityMin, ids::velocityMax, 0, 1, 127) : juce::Range<int> (1, 1);

    SequenceNote note (juce::jlimit (0, 127, isNote ? (int)tree.getProperty (ids::number, 0) : 0), velocity,
                       juce::jmax (0, isNote ? (int)tree.getProperty (ids::timestamp, 0) : 0),
                       juce::jmax (1, isNote ? (int)tree.getProperty (ids::length, 0) : 0),
                       isNote ? (int)tree.getProperty (ids::channel, 1) : 0);

    if (note.channel < 1 || note.channel > 16)
        note.channel = 1;

    auto mods = isNote ? tree.getChildWithName (ids::mods) : juce::ValueTree();

    if (!mods.isValid())
        return note;

    auto transpose = clampedRange (mods, ids::transposeMin, ids::transposeMax, 0, -24, 24);
    auto octave = clampedRange (mods, ids::octaveMin, ids::octaveMax, 0, -4, 4);
    note.transposeMin = transpose.getStart();
    note.transposeMax = transpose.getEnd();
    note.octaveMin = octave.getStart();
    note.octaveMax = octave.getEnd();
    note.chance = juce::jlimit (0, 100, (int)mods.getProperty (ids::chance, 100));

    auto style = (int)mods.getProperty (ids::repeatStyle, 0);
    auto count = (int)mods.getProperty (ids::repeatCount, 0);

    // Styles the editor cannot make would render as neither kind of repeat.
    if (style < NoteRepeat::None || style > NoteRepeat::Equal)
        style = NoteRepeat::None;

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
