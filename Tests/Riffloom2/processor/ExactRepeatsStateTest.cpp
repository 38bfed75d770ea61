#include "../../mirel_lib/editor/notegrid/NoteGridTestSupport.h"
#include "editor/Riffloom2AudioProcessorEditor.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace riffloom::test;

// Notes and controller points that exactly repeat others are the user's: the Brush paints a second
// note over one a stroke passes, each copy draws its chance, velocity, transpose and octave for
// itself, and the Steps tool leaves two equal points on a step's edge when it is drawn at the level
// before it. Every way a project is reopened keeps them all, and the phrase plays as it did.
namespace
{
/** Every event of 400 passes of the phrase, drawn from one seed, tagged notes as the notes they
    carry and their offsets. */
juce::StringArray passesOf (const mirel::MidiSequence& phrase)
{
    juce::Random random (64);
    juce::StringArray events;

    for (int pass = 0; pass < 400; ++pass)
    {
        const auto rendered = phrase.toMidiMessageSequence (random);

        for (const auto* event : rendered)
        {
            int offset = 0;
            const auto message = mirel::TaggedNote::decode (event->message, offset);
            events.add (juce::String (message.getTimeStamp()) + " " + message.getDescription() + " offset "
                        + juce::String (offset));
        }
    }

    return events;
}

int countNoteOns (const juce::StringArray& events)
{
    int count = 0;

    for (const auto& event : events)
        count += event.contains ("Note on") ? 1 : 0;

    return count;
}

void expectPlaysAsMade (const mirel::MidiSequence& restored, const mirel::MidiSequence& made,
                        const juce::StringArray& madePasses, const char* path)
{
    SCOPED_TRACE (path);
    EXPECT_EQ (restored.getNumNotes(), made.getNumNotes());
    EXPECT_TRUE (restored.isEqualTo (made)) << restored.toValueTree().toXmlString();

    for (int lane = 0; lane < made.getLanes().size(); ++lane)
        EXPECT_TRUE (restored.getLanes()[lane].getPoints() == made.getLanes()[lane].getPoints()) << lane;

    const auto passes = passesOf (restored);
    EXPECT_EQ (countNoteOns (passes), countNoteOns (madePasses));
    EXPECT_TRUE (passes == madePasses);
}

/** The cell's centre in the note grid's pixels. */
juce::Point<float> cellCentre (mirel::NoteEditor& grid, int row, int cell)
{
    const auto ticks = grid.getGridTicks();
    return {(float)(grid.tickToX (cell * ticks) + grid.tickToX ((cell + 1) * ticks)) * 0.5f,
            (float)grid.getRowBounds (row).getCentreY()};
}

void settle (Riffloom2AudioProcessorEditor& editor)
{
    pumpMessages();
    editor.timerCallback();
    pumpMessages();
}

void click (juce::Button& button, Riffloom2AudioProcessorEditor& editor)
{
    button.triggerClick();
    settle (editor);
}

/** Through the window as the user makes them: a Brush stroke over four cells of row 2, a second
    one from row 3 down over the same four cells, the chance lane's Line tool drawn at 40 % over
    every note, and a Steps stroke over two cells of the second controller lane at one level,
    which leaves two equal points on the edge between them. */
void makeRepeatsInTheWindow (Riffloom2AudioProcessorEditor& editor)
{
    auto& grid = editor.pianoRoll.getNoteEditor();
    editor.selectTool (mirel::NoteEditor::Brush);
    settle (editor);

    const auto stroke = [&grid] (std::initializer_list<std::pair<int, int>> cells)
    {
        Gesture gesture (grid, grid, cellCentre (grid, cells.begin()->first, cells.begin()->second));

        for (auto it = cells.begin() + 1; it != cells.end(); ++it)
            gesture.to (cellCentre (grid, it->first, it->second));

        gesture.release();
    };

    stroke ({{2, 0}, {2, 1}, {2, 2}, {2, 3}});
    settle (editor);
    stroke ({{3, 0}, {2, 0}, {2, 1}, {2, 2}, {2, 3}});
    settle (editor);

    auto& roll = editor.pianoRoll;
    auto& lane = roll.velocityEditor;
    click (roll.chanceButton, editor);
    click (roll.sliderLineButton, editor);
    auto& line = lane.getLineOverlay();
    const auto at40 = (float)line.getHeight() * 0.6f;
    Gesture (line, line, {0.0f, at40}).to ({(float)line.getWidth() - 1.0f, at40}).release();
    settle (editor);

    click (*roll.getControllerButton (1), editor);
    click (roll.curveStepsButton, editor);
    auto& curve = roll.curveEditor;
    const auto cellX = [&curve] (int cell)
    {
        const auto ticks = curve.getGridTicks();
        return (float)(curve.tickToX (cell * ticks) + curve.tickToX ((cell + 1) * ticks)) * 0.5f;
    };
    const auto level = (float)curve.getHeight() * 0.5f;
    Gesture (curve, curve, {cellX (4), level}).to ({cellX (5), level}).release();
    settle (editor);
}

/** A fresh processor over the window's folders, its preset list scanned. */
std::unique_ptr<Riffloom2AudioProcessor> processorOver (const juce::File& root)
{
    return std::make_unique<Riffloom2AudioProcessor> (
        tarnwick::FrameLocations{root.getChildFile ("user"), root.getChildFile ("common")});
}

int presetIndex (Riffloom2AudioProcessor& processor, const juce::String& name)
{
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        if (processor.getProgramName (i) == name)
            return i;

    return -1;
}
} // namespace

// Brushed twice, given a chance and a transpose range, and a step drawn: the host chunk, a preset,
// a program change and the standalone's settings each reopen every note and point, and 400 passes
// drawn from one seed sound as the phrase did before the save.
TEST (ExactRepeatsState, NotesBrushedTwiceReopenByEveryPathAndPlayAsMade)
{
    const auto root = ProcessorHarness::makeFactoryFolder();
    juce::PropertySet settings;
    tarnwick::StandalonePluginHolder::Options options;
    options.openDevices = false;
    options.createProcessor = [&root] { return processorOver (root); };
    auto holder = std::make_unique<tarnwick::StandalonePluginHolder> (&settings, options);
    auto& processor = dynamic_cast<Riffloom2AudioProcessor&> (*holder->getProcessor());

    {
        Riffloom2AudioProcessorEditor editor (processor);
        makeRepeatsInTheWindow (editor);
    }

    // A value-lane edit of selected notes leaves one of each pair of equal spans, and the Line and
    // Pencil tools give a range no width: the range comes as an import would bring it.
    auto& phrases = processor.getPhraseManager();
    const auto current = phrases.getCurrentIndex();
    auto ranged = phrases.getSequence (current);

    for (auto& note : ranged.getNotes())
        std::tie (note.transposeMin, note.transposeMax) = std::make_pair (-12, 12);

    phrases.editPhrase (current, ranged, nullptr);
    const auto made = phrases.getSequence (current);
    ASSERT_EQ (made.getNumNotes(), 9) << made.toValueTree().toXmlString();
    int repeats = 0;

    for (int i = 0; i < made.getNumNotes(); ++i)
    {
        const auto& note = made.getNotes().getReference (i);
        ASSERT_TRUE (note.chance > 30 && note.chance < 50) << note.chance;
        ASSERT_EQ (std::make_pair (note.transposeMin, note.transposeMax), std::make_pair (-12, 12));

        for (int j = i + 1; j < made.getNumNotes(); ++j)
            repeats += note.isEqualTo (made.getNotes().getReference (j)) ? 1 : 0;
    }

    ASSERT_EQ (repeats, 4) << made.toValueTree().toXmlString();
    const auto& points = made.getLanes()[1].getPoints();
    ASSERT_NE (std::adjacent_find (points.begin(), points.end()), points.end())
        << made.toValueTree().toXmlString();
    const auto madePasses = passesOf (made);

    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    ProcessorHarness fromChunk;
    fromChunk.processor.setStateInformation (chunk.getData(), (int)chunk.getSize());
    expectPlaysAsMade (fromChunk.processor.getPhraseManager().getSequence (current), made, madePasses,
                       "host chunk");

    auto& presets = processor.getPresetManager();
    ASSERT_TRUE (presets.ensureUserPresetFolder());
    const auto target = presets.getFolders().user.getChildFile ("Doubled.tpre");
    presets.setSaveFileChooser ([&target] (const juce::File&, std::function<void (const juce::File&)> completion)
                                { completion (target); });
    presets.savePreset ("Doubled", "", "", "");
    ASSERT_TRUE (target.existsAsFile());

    const auto fromPreset = processorOver (root);
    ASSERT_TRUE (fromPreset->getPresetManager().loadPreset (presetIndex (*fromPreset, "Doubled")));
    expectPlaysAsMade (fromPreset->getPhraseManager().getSequence (current), made, madePasses, "preset");

    const auto fromProgram = processorOver (root);
    fromProgram->setCurrentProgram (presetIndex (*fromProgram, "Doubled"));
    ASSERT_EQ (fromProgram->getCurrentProgram(), presetIndex (*fromProgram, "Doubled"));
    expectPlaysAsMade (fromProgram->getPhraseManager().getSequence (current), made, madePasses,
                       "program change");

    // As the application quits and starts again.
    holder->storeProcessorState();
    holder = std::make_unique<tarnwick::StandalonePluginHolder> (&settings, options);
    auto& reopened = dynamic_cast<Riffloom2AudioProcessor&> (*holder->getProcessor());
    expectPlaysAsMade (reopened.getPhraseManager().getSequence (current), made, madePasses,
                       "standalone settings");
}

// A project the product saved before restores dropped repeats, written as it wrote them: two
// brushed copies of each of two cells with a chance and a transpose range, and a step drawn at
// the level before it, which leaves two equal points on its edge. Every one of them comes back,
// and the restore writes no line about leaving anything out.
TEST (ExactRepeatsState, AChunkWrittenBeforeRestoresEveryRepeatedNoteAndPoint)
{
    const juce::String note (
        R"(<note number="2" velocity_min="100" velocity_max="100" timestamp="%" length="240" channel="1">)"
        R"(<mods chance="40" transpose_min="-12" transpose_max="12"/></note>)");
    const auto notes = note.replace ("%", "0") + note.replace ("%", "0") + note.replace ("%", "240")
                       + note.replace ("%", "240");
    const auto text =
        R"(<?xml version="1.0" encoding="UTF-8"?>)"
        R"(<riffloom2 preset_path="" version="2.0.2"><sequences current="0">)"
        R"(<sequence length="3840" time_signature_numerator="4" time_signature_denominator="4"><notes>)"
        + notes
        + R"(</notes><controllers><controller><controller_type type="1" channel="1"/></controller>)"
          R"(<controller><controller_type type="0" channel="1" number="1"/><points>)"
          R"(<point timestamp="960" value="0" curve="0.5" shape="0"/>)"
          R"(<point timestamp="960" value="0" curve="0.5" shape="0"/>)"
          R"(<point timestamp="1200" value="64" curve="0.5" shape="0"/>)"
          R"(<point timestamp="1200" value="64" curve="0.5" shape="0"/>)"
          R"(</points></controller></controllers></sequence></sequences>)"
          R"(<controller_types><controller_type type="1" channel="1"/>)"
          R"(<controller_type type="0" channel="1" number="1"/></controller_types></riffloom2>)";

    juce::MemoryOutputStream chunk;
    chunk.writeInt (0x21324356);
    chunk.writeInt ((int)text.getNumBytesAsUTF8());
    chunk << text;
    chunk.writeByte (0);

    ProcessorHarness h;
    LogCapture log;
    h.processor.setStateInformation (chunk.getData(), (int)chunk.getDataSize());

    const auto& restored = h.processor.getPhraseManager().getSequence (0);
    ASSERT_EQ (restored.getNumNotes(), 4);

    for (const auto& restoredNote : restored.getNotes())
    {
        EXPECT_EQ (restoredNote.number, 2);
        EXPECT_EQ (restoredNote.chance, 40);
        EXPECT_EQ (std::make_pair (restoredNote.transposeMin, restoredNote.transposeMax),
                   std::make_pair (-12, 12));
    }

    EXPECT_TRUE (restored.getNotes()[0].isEqualTo (restored.getNotes()[1]));
    EXPECT_TRUE (restored.getNotes()[2].isEqualTo (restored.getNotes()[3]));
    ASSERT_EQ (restored.getLanes().size(), 2);
    EXPECT_EQ (restored.getLanes()[1].getPoints().size(), 4);
    EXPECT_FALSE (log.lines.joinIntoString ("\n").contains ("Left out")) << log.lines.joinIntoString ("\n");
}
