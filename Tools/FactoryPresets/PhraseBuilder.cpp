/*
 * Turns grid steps into the notes of a phrase: note places each one at a multiple of the step,
 * pattern calls note for its hits, and chance, repeat and octaves then edit the note added last,
 * so they need one to exist first.
 */
#include "PhraseBuilder.h"

PhraseBuilder::PhraseBuilder (const juce::String& name, int bars, int stepTicks,
                              mirel::TimeSignature timeSignature)
    : step (stepTicks)
{
    phrase.setName (name);
    phrase.setTimeSignature (timeSignature);
    phrase.setLength (bars * timeSignature.getBarTicks());
}

PhraseBuilder& PhraseBuilder::note (int row, int atStep, double steps, juce::Range<int> velocity)
{
    // A tiny gate would round to no length at all, so a note lasts at least one tick.
    const auto length = juce::jmax (1, juce::roundToInt (steps * step));
    phrase.getNotes().add ({row, velocity, atStep * step, length, 1});
    return *this;
}

PhraseBuilder& PhraseBuilder::pattern (int row, const juce::String& steps, double gate, int atStep)
{
    for (int i = 0; i < steps.length(); ++i)
    {
        if (steps[i] == 'x')
            note (row, atStep + i, gate, {110, 110});
        else if (steps[i] == 'o')
            note (row, atStep + i, gate, {80, 80});
    }

    return *this;
}

PhraseBuilder& PhraseBuilder::chance (int percent)
{
    last().chance = percent;
    return *this;
}

PhraseBuilder& PhraseBuilder::repeat (mirel::NoteRepeat noteRepeat)
{
    last().repeat = noteRepeat;
    return *this;
}

PhraseBuilder& PhraseBuilder::octaves (int low, int high)
{
    last().octaveMin = low;
    last().octaveMax = high;
    return *this;
}

mirel::MidiSequence PhraseBuilder::build() const
{
    auto result = phrase;
    // Only the copy is sorted; the builder's own phrase stays in the order notes were added, which
    // last() relies on.
    result.sortAndUpdate();
    return result;
}

mirel::SequenceNote& PhraseBuilder::last()
{
    jassert (!phrase.getNotes().isEmpty());
    return phrase.getNotes().getReference (phrase.getNotes().size() - 1);
}
