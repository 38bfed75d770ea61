#pragma once

namespace mirel
{
/** A grid value and note-repeat rate: 1/1 to 1/128, straight, dotted or triplet.

    There are 24 values (see getAll); each has a unique id that menus and saved settings carry.
    Plain value type of numbers only, safe to use on any thread.
*/
class NoteLength
{
public:
    /** Bit flags, so that createMenu can take a set of them. */
    enum Kind
    {
        Straight = 1,
        Dotted = 2,
        Triplet = 4
    };

    /** 1/16 straight (id 104, 240 ticks). */
    NoteLength();

    /** denominator is one of 1, 2, 4 ... 128; kind one of Kind. */
    NoteLength (int denominator, int kind);

    int getDenominator() const noexcept { return denominator; }
    int getKind() const noexcept { return kind; }
    int getId() const noexcept { return id; }
    int getTicks() const noexcept { return ticks; }
    /** "1/16", "1/8d", "1/4t" ... */
    juce::String getLabel() const;

    /** The 24 values: straight 1/1 to 1/128, then the dotted ones, then the triplets. */
    static const juce::Array<NoteLength>& getAll();

    /** The value with this id, or 1/16 straight when no value has it. */
    static NoteLength fromId (int id);

    /** A grid menu: the straight values as items (item id = value id, ticked when it equals currentId),
        then a "Triplets" submenu when kinds holds Triplet, then a "Dotted" submenu when kinds holds Dotted.
        Message thread only.
    */
    static juce::PopupMenu createMenu (int currentId, int kinds);

    bool operator== (const NoteLength& other) const noexcept { return id == other.id; }
    bool operator!= (const NoteLength& other) const noexcept { return id != other.id; }

private:
    int denominator = 16;
    int kind = Straight;
    int id = 104;
    int ticks = 240;
    // No text member: notes carry a repeat rate each, and a phrase of tens of thousands of notes
    // is copied at every edit, which plain numbers make a block copy.
};
} // namespace mirel
