/*
 * Turns a denominator and kind into a tick count and an id, and builds the value table and grid
 * menu from them. getAll makes the table once, on first use. fromId and createMenu both walk it,
 * so the id of a chosen menu item leads back to the same value.
 */
namespace mirel
{
NoteLength::NoteLength() = default;

NoteLength::NoteLength (int denominatorToUse, int kindToUse)
    : denominator (denominatorToUse)
    , kind (kindToUse)
{
    // A whole note is 3840 ticks, so 1/16 gives 240, its dotted form 360 and its triplet 160.
    ticks = denominator > 0 ? 3840 / denominator : 0;
    // The highest set bit is the power of two, so 16 gives 104. Other denominators would share
    // ids: 3 and 2 both give 101.
    id = 100 + (denominator > 0 ? juce::findHighestSetBit ((juce::uint32)denominator) : 0);

    if (kind == Dotted)
    {
        ticks += ticks / 2;
        id += 10;
    }
    else if (kind == Triplet)
    {
        ticks -= ticks / 3;
        id += 20;
    }
}

juce::String NoteLength::getLabel() const
{
    return "1/" + juce::String (denominator) + (kind == Dotted ? "d" : kind == Triplet ? "t" : "");
}

const juce::Array<NoteLength>& NoteLength::getAll()
{
    static const juce::Array<NoteLength> all = []
    {
        juce::Array<NoteLength> values;

        for (auto kind : {Straight, Dotted, Triplet})
            for (int denominator = 1; denominator <= 128; denominator *= 2)
                values.add ({denominator, kind});

        return values;
    }();

    return all;
}

NoteLength NoteLength::fromId (int idToFind)
{
    for (auto& length : getAll())
        if (length.getId() == idToFind)
            return length;

    return {};
}

juce::PopupMenu NoteLength::createMenu (int currentId, int kinds)
{
    // Straight values go directly into menu, so they appear whatever kinds holds.
    juce::PopupMenu menu, dotted, triplets;

    for (auto& length : getAll())
    {
        auto& target = length.getKind() == Dotted ? dotted : length.getKind() == Triplet ? triplets : menu;
        target.addItem (length.getId(), length.getLabel(), true, length.getId() == currentId);
    }

    if ((kinds & Triplet) != 0)
        menu.addSubMenu ("Triplets", triplets);

    if ((kinds & Dotted) != 0)
        menu.addSubMenu ("Dotted", dotted);

    return menu;
}
} // namespace mirel
