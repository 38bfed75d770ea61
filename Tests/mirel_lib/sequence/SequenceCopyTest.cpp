#include <gtest/gtest.h>
#include <mirel_lib/mirel_lib.h>

using namespace mirel;

namespace
{
/** A phrase of four-note chords (the last one may be shorter): notes that start together
    differ in row, velocity and length, so any change of their order shows. */
MidiSequence chordPhrase (int numNotes)
{
    MidiSequence phrase;
    phrase.setLength (numNotes / 4 * 240 + 960);

    for (int i = 0; i < numNotes; ++i)
        phrase.getNotes().add (
            SequenceNote ((i * 37) % 128, {1 + i % 127, 1 + i % 127}, (i / 4) * 240, 60 + i % 7, 1 + i % 16));

    phrase.sortAndUpdate();
    return phrase;
}

std::vector<int> noteOrder (const MidiSequence& phrase)
{
    std::vector<int> rows;

    for (const auto& note : phrase.getNotes())
        rows.push_back (note.number);

    return rows;
}
} // namespace

// An edit that changes nothing must compare equal, so it leaves no undo step and does
// not re-render the phrase.
TEST (SequenceCopy, CopiesAndRoundTripsOfChordPhrasesEqualTheOriginal)
{
    for (const auto numNotes : {0, 16, 20, 400})
    {
        SCOPED_TRACE (numNotes);
        const auto original = chordPhrase (numNotes);

        MidiSequence copied (original);
        MidiSequence assigned;
        assigned = original;
        auto moved = MidiSequence (MidiSequence (original));
        auto resorted = original;
        resorted.sortAndUpdate();
        const auto roundTrip =
            MidiSequence::fromValueTree (juce::ValueTree::fromXml (original.toValueTree().toXmlString()));

        for (const auto* other : std::initializer_list<const MidiSequence*>{&copied, &assigned, &moved, &resorted, &roundTrip})
        {
            EXPECT_TRUE (other->isEqualTo (original));
            EXPECT_EQ (noteOrder (*other), noteOrder (original));
        }
    }
}

// Stored times come from host chunks and preset files: a note far out near the longest
// phrase, with the longest length int can hold and an equal repeat, must still render its
// note-offs after its note-ons, and so must a controller point out there.
TEST (SequenceCopy, StoredTimesBeyondThePhraseAreClippedToIt)
{
    const auto xml =
        R"(<sequence length="2147483647" time_signature_numerator="32" time_signature_denominator="1">
                          <notes>
                            <note number="60" velocity_min="100" velocity_max="100" timestamp="1228000000"
                                  length="2147483647" channel="1"><mods repeat_style="2" repeat_count="2"/></note>
                            <note number="61" velocity_min="100" velocity_max="100" timestamp="2147483000"
                                  length="2147483647" channel="1"/>
                          </notes>
                          <controllers>
                            <controller><controller_type type="0" channel="1" number="7"/>
                              <points><point timestamp="0" value="0"/><point timestamp="2147483647" value="127"/></points>
                            </controller>
                          </controllers>
                        </sequence>)";

    const auto phrase = MidiSequence::fromValueTree (juce::ValueTree::fromXml (xml));
    const auto length = phrase.getLength();
    ASSERT_GT (length, 1228000000);

    for (const auto& note : phrase.getNotes())
    {
        EXPECT_LE (note.timestamp, length);
        EXPECT_LE ((juce::int64)note.timestamp + note.length,
                   (juce::int64)juce::jmax (length, note.timestamp + 1));
    }

    for (const auto& point : phrase.getLanes().getReference (0).getPoints())
        EXPECT_LE (point.timestamp, length);

    juce::Random random (1);
    const auto rendering = phrase.toMidiMessageSequence (random);
    std::map<int, double> lastOn;
    int noteOns = 0;

    for (const auto* holder : rendering)
    {
        const auto& message = holder->message;
        EXPECT_GE (message.getTimeStamp(), 0.0);
        EXPECT_LE (message.getTimeStamp(), (double)length);

        if (message.isNoteOn())
        {
            lastOn[message.getNoteNumber()] = message.getTimeStamp();
            ++noteOns;
        }
        else if (message.isNoteOff())
        {
            ASSERT_TRUE (lastOn.count (message.getNoteNumber()) > 0) << "a note-off before any note-on";
            EXPECT_GE (message.getTimeStamp(), lastOn[message.getNoteNumber()]);
        }
    }

    EXPECT_GE (noteOns, 2); // the note and its repeat
}
