/*
 * Checks how phrases, notes, controller lanes and row loops are written to ValueTrees and read
 * back. The first three tests mainly build objects and inspect the written tree: which properties
 * appear, in what order, and which are left out because they equal a default. The round-trip test
 * sends a full phrase through XML text and compares the fields. The last four feed hand-written
 * XML to the fromValueTree functions and pin down whether a bad or absent value becomes a default,
 * a limited value or a dropped entry. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>
#include <mirel_lib/mirel_lib.h>

using namespace mirel;
using Lane = ControllerLane;

namespace
{
// Host chunks and presets carry the trees as XML, so every value arrives as text.
juce::ValueTree throughXml (const juce::ValueTree& tree)
{
    return juce::ValueTree::fromXml (tree.toXmlString());
}

// Names come back in the order the properties were set, because a ValueTree keeps insertion order.
// The tests join them with commas and compare one string, so a missing, additional or reordered
// property fails the check.
juce::StringArray propertyNames (const juce::ValueTree& tree)
{
    juce::StringArray names;

    for (int i = 0; i < tree.getNumProperties(); ++i)
        names.add (tree.getPropertyName (i).toString());

    return names;
}

// Text that is not well-formed XML gives an invalid tree and no error, so a typo in a test literal
// would quietly exercise the fallback for invalid trees instead of the intended case.
juce::ValueTree parse (const char* xml) { return juce::ValueTree::fromXml (xml); }
} // namespace

TEST (SequenceState, DefaultPhraseWritesOnlyLengthTimeSignatureAndControllers)
{
    auto tree = MidiSequence().toValueTree();
    EXPECT_EQ (tree.getType().toString(), "sequence");
    EXPECT_EQ (propertyNames (tree).joinIntoString (","),
               "length,time_signature_numerator,time_signature_denominator");
    EXPECT_EQ ((int)tree["length"], 3840);
    EXPECT_EQ ((int)tree["time_signature_numerator"], 4);
    EXPECT_EQ ((int)tree["time_signature_denominator"], 4);
    // An empty phrase writes no child for notes or loops, while "controllers" is present even
    // without lanes.
    ASSERT_EQ (tree.getNumChildren(), 1);
    EXPECT_EQ (tree.getChild (0).getType().toString(), "controllers");
    EXPECT_EQ (tree.getChild (0).getNumChildren(), 0);

    MidiSequence named;
    named.setName ("Verse");
    // 1 is a real setting, distinct from the default of -1, so it has to be written. A default
    // phrase omits the property, and reading turns that absence back into -1.
    named.setLoopCount (1);
    auto namedTree = named.toValueTree();
    EXPECT_EQ (propertyNames (namedTree).joinIntoString (","),
               "length,time_signature_numerator,time_signature_denominator,name,loop_count");
    EXPECT_EQ (MidiSequence::fromValueTree (throughXml (namedTree)).getLoopCount(), 1);
    EXPECT_EQ (MidiSequence::fromValueTree (throughXml (MidiSequence().toValueTree())).getLoopCount(), -1);
}

TEST (SequenceState, NoteModsAreWrittenOnlyWhereTheyDifferFromTheDefaults)
{
    // Each row starts from the same plain note and alters only what apply touches, so modsKeys
    // shows the effect of that change alone.
    struct Case
    {
        const char* what;
        std::function<void (SequenceNote&)> apply;
        const char* modsKeys; // nullptr: no "mods" child
    };

    // The two ends of a range are written together as soon as one differs: transpose -2..0 stores
    // the upper 0 too, and octave 0..1 stores the lower 0. A chance of 120 counts as the default
    // of 100, but a chance of 0 is a real value and must be stored.
    const Case cases[] = {
        {"defaults", [] (SequenceNote&) {}, nullptr},
        {"chance above 100", [] (SequenceNote& n) { n.chance = 120; }, nullptr},
        {"transpose -2..0",
         [] (SequenceNote& n)
         {
             n.transposeMin = -2;
             n.transposeMax = 0;
         },
         "transpose_min,transpose_max"},
        {"chance 0", [] (SequenceNote& n) { n.chance = 0; }, "chance"},
        {"octave 0..1", [] (SequenceNote& n) { n.octaveMax = 1; }, "octave_min,octave_max"},
        {"sync repeat", [] (SequenceNote& n) { n.repeat = NoteRepeat (NoteRepeat::Sync, 103); },
         "repeat_style,repeat_count"},
        {"all",
         [] (SequenceNote& n)
         {
             n.chance = 50;
             n.transposeMax = 3;
             n.octaveMin = -1;
             n.repeat = NoteRepeat (NoteRepeat::Equal, 4);
         },
         "chance,transpose_min,transpose_max,octave_min,octave_max,repeat_style,repeat_count"},
    };

    for (auto& c : cases)
    {
        // A fresh note per case keeps one row's changes out of the next. The arguments are number
        // 3, velocity 80 to 90, timestamp 480, length 240 and channel 5.
        SequenceNote note (3, {80, 90}, 480, 240, 5);
        c.apply (note);
        auto tree = note.toValueTree();
        EXPECT_EQ (propertyNames (tree).joinIntoString (","),
                   "number,velocity_min,velocity_max,timestamp,length,channel");

        auto mods = tree.getChildWithName ("mods");
        EXPECT_EQ (mods.isValid(), c.modsKeys != nullptr) << c.what;

        // A null modsKeys means that no child is expected, so it must not reach the string
        // comparison.
        if (c.modsKeys != nullptr)
        {
            EXPECT_EQ (propertyNames (mods).joinIntoString (","), c.modsKeys) << c.what;
        }
    }

    SequenceNote synced (1, {100, 100}, 0, 960, 1);
    // For a sync repeat, repeat_count carries the rate code 103 and not a number of repetitions.
    // Read back, that code gives 480 ticks, half a quarter note when a 4/4 bar is 3840 ticks.
    synced.repeat = NoteRepeat (NoteRepeat::Sync, 103);
    auto mods = synced.toValueTree().getChildWithName ("mods");
    EXPECT_EQ ((int)mods["repeat_style"], 1);
    EXPECT_EQ ((int)mods["repeat_count"], 103);

    auto read = SequenceNote::fromValueTree (throughXml (synced.toValueTree()));
    EXPECT_TRUE (read.repeat.isSync());
    EXPECT_EQ (read.repeat.rate.getTicks(), 480);
}

TEST (SequenceState, LaneAndControllerTypeTrees)
{
    // Pitch bend has no controller number, so the placeholder -1 is left out of the tree, as is
    // the unset name.
    auto pitchBend = Lane::LaneType (Lane::PitchBend, -1, 2).toValueTree();
    EXPECT_EQ (pitchBend.getType().toString(), "controller_type");
    EXPECT_EQ (propertyNames (pitchBend).joinIntoString (","), "type,channel");

    // Controller 0 is a valid number, so writing must not treat 0 as "not set".
    auto controllerZero = Lane::LaneType (Lane::ControllerChange, 0, 1, "Bank").toValueTree();
    EXPECT_EQ (propertyNames (controllerZero).joinIntoString (","), "type,channel,number,name");
    EXPECT_EQ ((int)controllerZero["number"], 0);

    // Reading replaces the old type instead of merging into it: the absent type becomes pitch bend
    // and the absent number -1, so controller 5 does not survive and only the channel comes from
    // the XML.
    Lane::LaneType onlyChannel (Lane::ControllerChange, 5, 9, "kept?");
    onlyChannel.fromValueTree (parse ("<controller_type channel=\"3\"/>"));
    EXPECT_EQ (onlyChannel, (Lane::LaneType{Lane::PitchBend, -1, 3}));

    // A tree of any type other than "controller_type" is ignored as a whole, so channel 3 is not
    // picked up.
    Lane::LaneType untouched (Lane::ControllerChange, 5, 9);
    untouched.fromValueTree (parse ("<controller channel=\"3\"/>"));
    EXPECT_EQ (untouched, (Lane::LaneType{Lane::ControllerChange, 5, 9}));

    // Without a "controller_type" child the lane falls back to controller 1 on channel 1 and loses
    // its points, even well-formed ones. A "controller_type" that is present but has no attributes
    // behaves differently: it reads as pitch bend and the points stay.
    auto withoutType = Lane::fromValueTree (
        parse ("<controller><points><point timestamp=\"10\" value=\"5\"/></points></controller>"));
    EXPECT_EQ (withoutType.getType(), (Lane::LaneType{Lane::ControllerChange, 1, 1}));
    EXPECT_TRUE (withoutType.getPoints().isEmpty());

    Lane empty ({Lane::ControllerChange, 7, 1});
    EXPECT_FALSE (empty.toValueTree().getChildWithName ("points").isValid());
}

TEST (SequenceState, RoundTripKeepsEveryField)
{
    MidiSequence sequence;
    sequence.setTimeSignature ({7, 8});
    // Two bars of 7/8: an eighth is 480 ticks, so a bar is 7 * 480 = 3360.
    sequence.setLength (6720);
    sequence.setName ("Chorus");
    sequence.setLoopCount (3);

    // Several values sit exactly on the limits applied when reading, such as transpose -24,
    // octaves -4 and 4, and channel 16. A limit that is off by one would alter this valid note.
    SequenceNote first (126, {20, 110}, 0, 120, 16);
    first.chance = 37;
    first.transposeMin = -24;
    first.transposeMax = 7;
    first.octaveMin = -4;
    first.octaveMax = 4;
    first.repeat = NoteRepeat (NoteRepeat::Equal, 5);
    SequenceNote second (0, {1, 127}, 3000, 1, 1);
    second.chance = 150;
    second.repeat = NoteRepeat (NoteRepeat::Sync, 124);
    sequence.getNotes().add (second);
    sequence.getNotes().add (first);

    // Rows 0 and 126 are the first and last whose loops should come back; the loop on row 127 is
    // there to show that it is left out.
    sequence.setRowLoop (0, {0, 480});
    sequence.setRowLoop (126, {960, 1440});
    sequence.setRowLoop (127, {240, 480});

    Lane bend ({Lane::PitchBend, -1, 4, "Wobble"});
    // A point holds timestamp, value, curve and shape. The two values are the ends of the pitch
    // bend range, and curves such as 0.25 and 0.75 are exact in binary, so the trip through text
    // cannot upset the exact comparison below.
    bend.getPoints().add ({0, -8192, 0.0f, 0});
    bend.getPoints().add ({960, 8191, 0.25f, 2});
    Lane modulation ({Lane::ControllerChange, 1, 1});
    modulation.getPoints().add ({480, 127, 0.75f, 1});
    sequence.getLanes().add (bend, modulation);
    // The later note was added first. Sorting before the tree is written puts the note at 0 in
    // front, which the index checks below rely on.
    sequence.sortAndUpdate();

    auto read = MidiSequence::fromValueTree (throughXml (sequence.toValueTree()));

    EXPECT_EQ (read.getTimeSignature(), (TimeSignature{7, 8}));
    EXPECT_EQ (read.getLength(), 6720);
    EXPECT_EQ (read.getName(), "Chorus");
    EXPECT_EQ (read.getLoopCount(), 3);
    EXPECT_FALSE (read.isTaggedOutput());
    // The last note starts at 3000 and lasts 1 tick. The value is right on the copy without the
    // test calling sortAndUpdate on it.
    EXPECT_EQ (read.getContentEnd(), 3001);

    // This has to stop the test on failure, since the references below need two existing elements.
    ASSERT_EQ (read.getNumNotes(), 2);
    auto& a = read.getNotes().getReference (0);
    EXPECT_EQ (a.number, 126);
    EXPECT_EQ (a.velocityMin, 20);
    EXPECT_EQ (a.velocityMax, 110);
    EXPECT_EQ (a.length, 120);
    EXPECT_EQ (a.channel, 16);
    EXPECT_EQ (a.chance, 37);
    EXPECT_EQ (a.transposeMin, -24);
    EXPECT_EQ (a.transposeMax, 7);
    EXPECT_EQ (a.octaveMin, -4);
    EXPECT_EQ (a.octaveMax, 4);
    EXPECT_TRUE (a.repeat.isEqual());
    EXPECT_EQ (a.repeat.count, 5);
    auto& b = read.getNotes().getReference (1);
    EXPECT_EQ (b.timestamp, 3000);
    EXPECT_EQ (b.chance, 100) << "a chance above 100 comes back as 100";
    EXPECT_EQ (b.repeat.rate.getLabel(), "1/16t");

    EXPECT_EQ (read.getRowLoop (0), (RowLoop{0, 480}));
    EXPECT_EQ (read.getRowLoop (126), (RowLoop{960, 1440}));
    EXPECT_EQ (read.getRowLoop (127), RowLoop::none()) << "row 127's loop is not saved";

    ASSERT_EQ (read.getLanes().size(), 2);
    EXPECT_EQ (read.getLanes()[0].getType(), bend.getType());
    EXPECT_EQ (read.getLanes()[0].getPoints(), bend.getPoints());
    EXPECT_EQ (read.getLanes()[1].getType(), modulation.getType());
    EXPECT_EQ (read.getLanes()[1].getPoints(), modulation.getPoints());

    // The copy cannot have the loop on row 127, so it is cleared in the source before the phrases
    // are compared as a whole.
    sequence.setRowLoop (127, RowLoop::none());
    EXPECT_TRUE (read.isEqualTo (sequence));
}

TEST (SequenceState, MalformedPhrasesReadSafely)
{
    struct Case
    {
        const char* xml;
        // Zero, negative and non-numeric lengths become 3840. Large ones are capped at 9999 bars
        // of the signature that was read: 9999 * 2880 = 28797120 ticks in 3/4, and 9999 * 122880 =
        // 1228677120 in 32/1, which still fits a 32-bit int.
        int length;
        // The signature is accepted or rejected as a pair: 33/4, 3/3, 3/64 and a numerator without
        // a denominator all give 4/4, while the length of 960 is kept.
        TimeSignature signature;
        // Limited to -1..5, so 99 becomes 5 and -7 becomes -1.
        int loopCount;
    };

    // Every element spells out Case because a range-for over a braced list can deduce its type
    // only when all elements share one.
    for (
        auto& c : {
            Case{"<sequence/>", 3840, {4, 4}, -1},
            Case{"<sequence length=\"0\" loop_count=\"99\"/>", 3840, {4, 4}, 5},
            Case{"<sequence length=\"-960\" loop_count=\"-7\"/>", 3840, {4, 4}, -1},
            Case{"<sequence length=\"abc\"/>", 3840, {4, 4}, -1},
            Case{"<sequence length=\"960\" time_signature_numerator=\"7\" time_signature_denominator=\"8\"/>",
                 960,
                 {7, 8},
                 -1},
            Case{
                "<sequence length=\"960\" time_signature_numerator=\"33\" time_signature_denominator=\"4\"/>",
                960,
                {4, 4},
                -1},
            Case{"<sequence length=\"960\" time_signature_numerator=\"3\" time_signature_denominator=\"3\"/>",
                 960,
                 {4, 4},
                 -1},
            Case{
                "<sequence length=\"960\" time_signature_numerator=\"3\" time_signature_denominator=\"64\"/>",
                960,
                {4, 4},
                -1},
            Case{"<sequence length=\"960\" time_signature_numerator=\"3\"/>", 960, {4, 4}, -1},
            Case{"<sequence length=\"2000000000\" time_signature_numerator=\"3\" "
                 "time_signature_denominator=\"4\"/>",
                 9999 * 2880,
                 {3, 4},
                 -1},
            Case{"<sequence length=\"2000000000\" time_signature_numerator=\"32\" "
                 "time_signature_denominator=\"1\"/>",
                 9999 * 32 * 3840,
                 {32, 1},
                 -1},
            Case{"<other length=\"960\"/>", 3840, {4, 4}, -1},
        })
    {
        auto read = MidiSequence::fromValueTree (parse (c.xml));
        EXPECT_EQ (read.getLength(), c.length) << c.xml;
        EXPECT_EQ (read.getTimeSignature(), c.signature) << c.xml;
        EXPECT_EQ (read.getLoopCount(), c.loopCount) << c.xml;
        // There is one entry per row even when the XML has no loops or the wrong root type.
        EXPECT_EQ (read.getRowLoops().size(), 128) << c.xml;
    }
}

TEST (SequenceState, MalformedLoopsAreDropped)
{
    // Rows 200 and -1 do not exist, row 1 has no end, row 2 ends before it starts, row 3 starts
    // below 0, and row 4 spans the whole 3840-tick phrase; all of these are dropped. Row 6 counts
    // despite its tag name, and row 7 shows that a second "loops" element is read and that a
    // missing start means 0.
    auto read = MidiSequence::fromValueTree (parse ("<sequence length=\"3840\"><loops>"
                                                    "<loop row=\"200\" start=\"0\" end=\"480\"/>"
                                                    "<loop row=\"-1\" start=\"0\" end=\"480\"/>"
                                                    "<loop row=\"1\" start=\"480\"/>"
                                                    "<loop row=\"2\" start=\"960\" end=\"480\"/>"
                                                    "<loop row=\"3\" start=\"-240\" end=\"480\"/>"
                                                    "<loop row=\"4\" start=\"0\" end=\"3840\"/>"
                                                    "<loop row=\"5\" start=\"240\" end=\"480\"/>"
                                                    "<anything row=\"6\" start=\"0\" end=\"240\"/>"
                                                    "</loops><loops><loop row=\"7\" end=\"960\"/></loops>"
                                                    "</sequence>"));

    const RowLoop expected[] = {RowLoop::none(), RowLoop::none(), RowLoop::none(), RowLoop::none(),
                                RowLoop::none(), {240, 480},      {0, 240},        {0, 960}};

    for (int row = 0; row < 8; ++row)
        EXPECT_EQ (read.getRowLoop (row), expected[row]) << "row " << row;

    ASSERT_EQ (read.getRowLoops().size(), 128);

    // Row 200 must vanish and not move: limiting it to 127 or wrapping it to 72 would leave a loop
    // in this range.
    for (int row = 8; row < 128; ++row)
        EXPECT_EQ (read.getRowLoop (row), RowLoop::none());
}

TEST (SequenceState, MalformedNotesAreClampedToTheEditorRanges)
{
    struct Expected
    {
        // The order matters, because the table rows and the values read from the note both fill
        // this struct by position.
        int number, velocityMin, velocityMax, timestamp, length, channel, chance, transposeMin, transposeMax,
            octaveMin, octaveMax, repeatStyle, repeatCount;
    };

    struct Case
    {
        const char* xml;
        // Numbers are limited to 0..127, velocities to 1..127, transpose to -24..24 and octaves to
        // -4..4. An upper end below its lower end is raised to it, so velocity 90..30 becomes
        // 90..90. A channel outside 1..16 becomes 1, not the nearest limit. Repeat style 2 keeps
        // its count within 2..16, and the unknown style 9 resets both style and count to 0.
        Expected expected;
    };

    for (
        auto& c : {
            Case{
                "<note number=\"5\" velocity_min=\"60\" velocity_max=\"70\" timestamp=\"10\" length=\"20\"/>",
                {5, 60, 70, 10, 20, 1, 100, 0, 0, 0, 0, 0, 0}},
            Case{
                "<note number=\"300\" velocity_min=\"0\" velocity_max=\"200\" timestamp=\"-10\" length=\"0\" "
                "channel=\"0\"/>",
                {127, 1, 127, 0, 1, 1, 100, 0, 0, 0, 0, 0, 0}},
            Case{"<note number=\"-4\" velocity_min=\"90\" velocity_max=\"30\" length=\"-5\" channel=\"17\"/>",
                 {0, 90, 90, 0, 1, 1, 100, 0, 0, 0, 0, 0, 0}},
            Case{"<note number=\"x\" velocity_min=\"x\" velocity_max=\"x\" timestamp=\"x\" length=\"x\" "
                 "channel=\"x\"/>",
                 {0, 1, 1, 0, 1, 1, 100, 0, 0, 0, 0, 0, 0}},
            Case{"<note length=\"10\"><mods chance=\"-5\" transpose_min=\"-99\" transpose_max=\"99\" "
                 "octave_min=\"9\" octave_max=\"-9\" repeat_style=\"2\" repeat_count=\"1\"/></note>",
                 {0, 1, 1, 0, 10, 1, 0, -24, 24, 4, 4, 2, 2}},
            Case{"<note length=\"10\"><mods chance=\"150\" repeat_style=\"2\" repeat_count=\"40\"/></note>",
                 {0, 1, 1, 0, 10, 1, 100, 0, 0, 0, 0, 2, 16}},
            Case{"<note length=\"10\"><mods repeat_style=\"9\" repeat_count=\"4\"/></note>",
                 {0, 1, 1, 0, 10, 1, 100, 0, 0, 0, 0, 0, 0}},
            Case{"<note length=\"10\"><mods transpose_min=\"3\" transpose_max=\"-3\"/></note>",
                 {0, 1, 1, 0, 10, 1, 100, 3, 3, 0, 0, 0, 0}},
            Case{"<something number=\"9\" velocity_min=\"64\"/>", {0, 1, 1, 0, 1, 1, 100, 0, 0, 0, 0, 0, 0}},
        })
    {
        auto note = SequenceNote::fromValueTree (parse (c.xml));
        auto& e = c.expected;
        Expected actual{note.number,       note.velocityMin, note.velocityMax, note.timestamp,
                        note.length,       note.channel,     note.chance,      note.transposeMin,
                        note.transposeMax, note.octaveMin,   note.octaveMax,   note.repeat.style,
                        note.repeat.count};
        // Comparing all thirteen values as one line of text makes a failure show the whole note
        // and not just the first field that differs.
        EXPECT_EQ (juce::String::formatted ("%d %d %d %d %d %d %d %d %d %d %d %d %d", actual.number,
                                            actual.velocityMin, actual.velocityMax, actual.timestamp,
                                            actual.length, actual.channel, actual.chance, actual.transposeMin,
                                            actual.transposeMax, actual.octaveMin, actual.octaveMax,
                                            actual.repeatStyle, actual.repeatCount),
                   juce::String::formatted ("%d %d %d %d %d %d %d %d %d %d %d %d %d", e.number, e.velocityMin,
                                            e.velocityMax, e.timestamp, e.length, e.channel, e.chance,
                                            e.transposeMin, e.transposeMax, e.octaveMin, e.octaveMax,
                                            e.repeatStyle, e.repeatCount))
            << c.xml;
    }

    // Neither child sets velocity or channel, and "junk" has no length either, so both notes must
    // be filled in with values inside the valid ranges.
    auto inPhrase = MidiSequence::fromValueTree (
        parse ("<sequence length=\"960\"><notes><note length=\"5\"/><junk/></notes></sequence>"));
    ASSERT_EQ (inPhrase.getNumNotes(), 2) << "every child of \"notes\" is read as a note";

    for (auto& note : inPhrase.getNotes())
    {
        EXPECT_GE (note.velocityMin, 1);
        EXPECT_GE (note.length, 1);
        EXPECT_EQ (note.channel, 1);
    }
}

TEST (SequenceState, MalformedLanesAreClampedToTheirRange)
{
    struct Case
    {
        const char* typeAttributes;
        Lane::LaneType type;
        // What the out-of-range point values -20000 and 20000 must become for this type of lane.
        int lowValue, highValue;
    };

    for (auto& c : {
             // A bad controller number becomes 1 and not the nearest limit: 200, -4 and a missing
             // number all give 1, and so do channels 0, 99 and -1. The unknown type 7 reads as
             // pitch bend, which discards number 5 in favour of -1.
             Case{"type=\"0\" number=\"7\" channel=\"2\"", {Lane::ControllerChange, 7, 2}, 0, 127},
             Case{"type=\"0\" number=\"200\" channel=\"0\"", {Lane::ControllerChange, 1, 1}, 0, 127},
             Case{"type=\"0\" channel=\"99\"", {Lane::ControllerChange, 1, 1}, 0, 127},
             Case{"type=\"0\" number=\"-4\" channel=\"-1\"", {Lane::ControllerChange, 1, 1}, 0, 127},
             Case{"type=\"1\" channel=\"16\"", {Lane::PitchBend, -1, 16}, -8192, 8191},
             Case{"type=\"7\" number=\"5\" channel=\"2\"", {Lane::PitchBend, -1, 2}, -8192, 8191},
             Case{"", {Lane::PitchBend, -1, 1}, -8192, 8191},
         })
    {
        // Starting from a juce::String is required, since two plain character pointers cannot be
        // joined with +. The third point lies within both value ranges and is earlier than the
        // second, to show that reading a lane does not sort it.
        auto xml =
            juce::String ("<controller><controller_type ") + c.typeAttributes
            + "/><points><point timestamp=\"0\" value=\"-20000\" curve=\"3.5\" shape=\"5\"/>"
              "<point timestamp=\"480\" value=\"20000\" curve=\"-1\" shape=\"-1\"/>"
              "<point timestamp=\"240\" value=\"1\" curve=\"0.25\" shape=\"1\"/></points></controller>";
        auto lane = Lane::fromValueTree (juce::ValueTree::fromXml (xml));

        EXPECT_EQ (lane.getType(), c.type) << c.typeAttributes;
        ASSERT_EQ (lane.getPoints().size(), 3);
        // Curve is limited to 0..1 and shape to 0..2, so 3.5 and 5 become 1 and 2, and the -1
        // values of the next point become 0.
        EXPECT_EQ (lane.getPoints()[0], (ControllerPoint{0, c.lowValue, 1.0f, 2})) << c.typeAttributes;
        EXPECT_EQ (lane.getPoints()[1], (ControllerPoint{480, c.highValue, 0.0f, 0})) << c.typeAttributes;
        EXPECT_EQ (lane.getPoints()[2], (ControllerPoint{240, 1, 0.25f, 1})) << "stored order is kept";
    }
}
