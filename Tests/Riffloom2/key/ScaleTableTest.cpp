/*
 * Checks the table of root names, scales and ready-made keys, and the three ways to use it: by
 * combo box ids, by scale name and by filling two combo boxes. Combo ids are the table indexes
 * plus one, so the filling and the id lookup have to agree on that shift. Lookups that find
 * nothing give a major scale instead of failing.
 */
#include "key/ScaleTable.h"
#include "ScaleTestHelpers.h"

#include <gtest/gtest.h>

using riffloom::test::flagsText;

namespace
{
// Records log messages while it is in scope. The member initializer of previous runs before the
// constructor body, so it still sees the old logger; the destructor must put that one back, or
// JUCE would keep a pointer to a dead object.
struct CapturingLogger : juce::Logger
{
    CapturingLogger() { juce::Logger::setCurrentLogger (this); }
    ~CapturingLogger() override { juce::Logger::setCurrentLogger (previous); }
    void logMessage (const juce::String& message) override { messages.add (message); }

    juce::Logger* previous = juce::Logger::getCurrentLogger();
    juce::StringArray messages;
};
} // namespace

TEST (ScaleTable, NamesAndFlags)
{
    ScaleTable table;
    EXPECT_EQ (table.rootNames.joinIntoString (","), "C,C#,D,D#,E,F,F#,G,G#,A,A#,B");
    ASSERT_EQ (table.scales.size(), 15);
    // 12 roots times 15 scales.
    EXPECT_EQ (table.keySignatures.size(), 180);
    EXPECT_EQ (table.scales.getFirst(), KeySignature().scale);

    struct Case
    {
        int index;
        const char* name;
        const char* flags;
    };

    for (auto c :
         {Case{1, "Harmonic Minor", "1 0 1 1 0 1 0 1 1 0 0 1"},
          Case{4, "Phryrgian", "1 1 0 1 0 1 0 1 1 0 1 0"},
          Case{6, "Lydian Flat 7", "1 0 1 0 1 0 1 1 0 1 1 0"},
          Case{9, "Jazz Melodic Minor", "1 0 1 1 0 1 0 1 0 1 0 1"},
          Case{11, "Pentatonic Minor", "1 0 0 1 0 1 0 1 0 0 1 0"},
          Case{13, "Octaves", "1 0 0 0 0 0 0 0 0 0 0 0"}, Case{14, "Fifths", "1 0 0 0 0 0 0 1 0 0 0 0"}})
    {
        EXPECT_EQ (table.scales[c.index].name, c.name);
        EXPECT_EQ (flagsText (table.scales[c.index]), c.flags) << c.name;
    }

    // All scales of one root come before the next root: 16 = 1 * 15 + 1, so root 1 (C#) with scale
    // 1 (Harmonic Minor).
    EXPECT_EQ (table.keySignatures[16].getName(), "C# Harmonic Minor") << "root-major order";
}

TEST (ScaleTable, KeySignatureFromComboIds)
{
    ScaleTable table;

    struct Case
    {
        int rootId, scaleId;
        const char* name;
        int root;
    };

    // Ids 7 and 4 mean root 6 (F#) and scale 3 (Dorian). If either id is out of range, the whole
    // key falls back to C Major: root id 3 with scale id 0 gives C, not D.
    for (auto c : {Case{7, 4, "F# Dorian", 6}, Case{1, 1, "C Major", 0}, Case{12, 15, "B Fifths", 11},
                   Case{0, 4, "C Major", 0}, Case{13, 4, "C Major", 0}, Case{3, 0, "C Major", 0},
                   Case{3, 16, "C Major", 0}})
    {
        auto keySignature = table.getKeySignature (c.rootId, c.scaleId);
        EXPECT_EQ (keySignature.getName(), c.name) << c.rootId << " " << c.scaleId;
        EXPECT_EQ (keySignature.root, c.root) << c.rootId << " " << c.scaleId;
    }

    EXPECT_EQ (flagsText (table.getKeySignature (7, 4).scale), "1 0 1 1 0 1 0 1 0 1 1 0");
}

TEST (ScaleTable, ScaleByNameFallsBackToMajorAndLogs)
{
    ScaleTable table;
    // Installed after the table is built, so it records the lookups alone.
    CapturingLogger logger;

    EXPECT_EQ (table.getScale ("Locrian").name, "Locrian");
    EXPECT_TRUE (logger.messages.isEmpty());

    EXPECT_EQ (table.getScale ("Phrygian").name, "Major");
    EXPECT_EQ (logger.messages.joinIntoString ("|"), "Invalid scale name");
}

TEST (ScaleTable, FillsComboBoxes)
{
    ScaleTable table;
    juce::ComboBox roots, scales;
    // An item left from before must be gone after filling, which the last check confirms.
    roots.addItem ("stale", 99);

    table.fillComboBoxes (roots, scales);
    EXPECT_EQ (roots.getNumItems(), 12);
    EXPECT_EQ (scales.getNumItems(), 15);
    EXPECT_EQ (roots.getItemText (roots.indexOfItemId (12)), "B");
    EXPECT_EQ (scales.getItemText (scales.indexOfItemId (5)), "Phryrgian");
    EXPECT_EQ (scales.getItemText (scales.indexOfItemId (1)), "Major");
    EXPECT_EQ (roots.indexOfItemId (99), -1);
}
