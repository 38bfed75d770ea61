#include "BenchmarkFolders.h"
#include "BenchmarkPlayHead.h"
#include "TestEnvironment.h"
#include "editor/Riffloom2AudioProcessorEditor.h"
#include "processor/Riffloom2AudioProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <dlfcn.h>
#include <malloc.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace juce
{
// The framework's own step of its message loop (defined in juce_events for every platform).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

// The product editor in a desktop window of the display (run under Xvfb), on phrases of 16 rows
// of 1/32 notes, as one click of Generate with Chords at full density makes them.
namespace
{
using riffloom::benchmarks::BenchmarkPlayHead;
using riffloom::benchmarks::TemporaryFolders;
using Clock = std::chrono::steady_clock;

constexpr int numRows = 16;
constexpr int noteTicks = 120;

/** Names the atoms a window manager would have made, which the framework only looks up: on a
    bare test display without them it sets window properties with no name and the display ends
    the process. The connection stays open for the run, so the display keeps them. */
void makeWindowManagerAtoms()
{
    using OpenDisplay = void* (*)(const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    auto* library = ::dlopen ("libX11.so.6", RTLD_NOW);
    auto* open = library != nullptr ? (OpenDisplay)::dlsym (library, "XOpenDisplay") : nullptr;
    auto* intern = library != nullptr ? (InternAtom)::dlsym (library, "XInternAtom") : nullptr;
    auto* display = open != nullptr ? open (nullptr) : nullptr;

    if (display == nullptr || intern == nullptr)
        return;

    for (const char* name :
         {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
          "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"})
        intern (display, name, 0);
}

/** Once per run, before the framework opens the display: HOME in a temporary folder, and the
    window manager's atoms. */
void prepareDisplay()
{
    static const bool prepared = []
    {
        riffloom::test::installTemporaryHome();
        makeWindowManagerAtoms();
        return true;
    }();
    juce::ignoreUnused (prepared);
}

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

double residentMegabytes()
{
    long pages = 0, resident = 0;

    if (auto* file = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (file, "%ld %ld", &pages, &resident) != 2)
            resident = 0;

        std::fclose (file);
    }

    return (double)resident * (double)::sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}

double threadCpuSeconds()
{
    timespec now{};
    ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1.0e-9;
}

void pumpMessages()
{
    for (int i = 0; i < 100000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

/** numNotes notes spread evenly over 16 rows, back to back from the start; the phrase is `spans`
    times as long as they take (at least one bar). */
mirel::MidiSequence makePhrase (int numNotes, int spans = 1)
{
    mirel::MidiSequence phrase;
    const auto perRow = numNotes / numRows;
    phrase.setLength (juce::jmax (3840, perRow * noteTicks) * spans);

    for (int row = 0; row < numRows; ++row)
        for (int i = 0; i < perRow; ++i)
            phrase.getNotes().add (mirel::SequenceNote (row, {100, 100}, i * noteTicks, noteTicks, 1));

    phrase.sortAndUpdate();
    return phrase;
}

/** The host's window around the editor; it knows when the window system had it painted. */
struct HostWindow final : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    void paintOverChildren (juce::Graphics&) override { painted = true; }

    /** Paints what is pending now, as the window system's next frame would, and waits until
        it is on the display. */
    void paintNow()
    {
        painted = false;
        waitForPaint();
    }

    /** Waits until the window is on the display as painted since `painted` was last cleared. */
    void waitForPaint()
    {
        const auto deadline = Clock::now() + std::chrono::minutes (5);

        while (!painted && Clock::now() < deadline)
        {
            pumpMessages();

            if (auto* peer = getPeer())
                peer->performAnyPendingRepaintsNow();

            if (!painted)
                std::this_thread::sleep_for (std::chrono::microseconds (200));
        }

        pumpMessages();
    }

    bool painted = false;
};

/** A processor on temporary folders with 16 rows (or more) and the phrase as its current phrase
    (as long as its notes times `spans`). */
struct ProductSession
{
    explicit ProductSession (int numNotes, int rowCount = numRows, int spans = 1)
    {
        juce::Array<RowSettings> rows;

        for (int row = 0; row < rowCount; ++row)
        {
            RowSettings settings;
            settings.value = row;
            rows.add (settings);
        }

        auto& phrases = processor.getPhraseManager();
        phrases.setRows (rows);
        phrases.setSequence (phrases.getCurrentIndex(), makePhrase (numNotes, spans), nullptr);
        processor.setRateAndBufferSizeDetails (riffloom::benchmarks::sampleRate, blockSize);
        processor.prepareToPlay (riffloom::benchmarks::sampleRate, blockSize);
    }

    /** Opens the editor in the window and paints it once; returns the milliseconds of each step. */
    std::pair<double, double> open()
    {
        auto start = Clock::now();
        editor.reset (processor.createEditor());
        pumpMessages();
        const auto create = millisecondsSince (start);

        start = Clock::now();
        window.setSize (editor->getWidth(), editor->getHeight());
        window.addAndMakeVisible (*editor);
        window.addToDesktop (0);
        window.setVisible (true);
        window.paintNow();
        return {create, millisecondsSince (start)};
    }

    double close()
    {
        const auto start = Clock::now();
        editor.reset();
        window.removeFromDesktop();
        pumpMessages();
        return millisecondsSince (start);
    }

    mirel::PianoRoll& pianoRoll() { return static_cast<Riffloom2AudioProcessorEditor&> (*editor).pianoRoll; }
    mirel::ScrollableNoteEditor& view() { return pianoRoll().getNoteEditorView(); }

    static constexpr int blockSize = 512;
    const juce::ScopedJuceInitialiser_GUI gui;
    const TemporaryFolders folders;
    Riffloom2AudioProcessor processor{folders.locations()};
    HostWindow window;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

template <typename Step>
double timed (Step&& step)
{
    const auto start = Clock::now();
    step();
    return millisecondsSince (start);
}

/** Opens, paints, repaints, zooms in 8 times, scrolls one screen right and closes the editor.
    Memory is the growth of resident memory from before the editor existed. Argument: notes. */
void openPaintScrollAndClose (benchmark::State& state)
{
    prepareDisplay();
    const auto numNotes = (int)state.range (0);

    for (auto _ : state)
    {
        ProductSession session (numNotes);
        pumpMessages();
        ::malloc_trim (0);
        const auto before = residentMegabytes();

        const auto [create, firstPaint] = session.open();
        const auto openMemory = residentMegabytes() - before;

        const auto repaint = timed (
            [&]
            {
                session.editor->repaint();
                session.window.paintNow();
            });

        auto& view = session.view();
        const auto zoom = timed (
            [&]
            {
                view.horizontalZoom = 8.0f;
                view.updateZoom();
                view.setViewPosition (0, view.getViewPositionY());
                session.window.paintNow();
            });

        const auto scroll = timed (
            [&]
            {
                view.setViewPosition (view.getViewPositionX() + view.getViewWidth(), view.getViewPositionY());
                session.window.paintNow();
            });

        const auto peakMemory = residentMegabytes() - before;
        const auto close = session.close();

        state.SetIterationTime ((create + firstPaint) / 1000.0);
        state.counters["create_ms"] = create;
        state.counters["first_paint_ms"] = firstPaint;
        state.counters["repaint_ms"] = repaint;
        state.counters["zoom_x8_ms"] = zoom;
        state.counters["scroll_ms"] = scroll;
        state.counters["close_ms"] = close;
        state.counters["open_MB"] = openMemory;
        state.counters["zoomed_MB"] = peakMemory;
    }
}

/** The share of a core the message thread uses while the phrase plays in real time with the
    editor open, over four seconds after the first. Argument: notes. */
void messageThreadWhilePlaying (benchmark::State& state)
{
    prepareDisplay();
    const auto numNotes = (int)state.range (0);

    for (auto _ : state)
    {
        ProductSession session (numNotes);
        BenchmarkPlayHead playHead;
        playHead.start (true);
        session.processor.setPlayHead (&playHead);
        session.open();

        std::atomic<bool> playing{true};
        std::thread audio (
            [&]
            {
                juce::AudioBuffer<float> buffer (2, ProductSession::blockSize);
                juce::MidiBuffer midi;

                for (int i = 0; i < numRows; ++i)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 48 + i, (juce::uint8)100), 0);

                const auto period = std::chrono::duration<double> (ProductSession::blockSize
                                                                   / riffloom::benchmarks::sampleRate);
                auto due = Clock::now();

                while (playing)
                {
                    buffer.clear();
                    session.processor.processBlock (buffer, midi);
                    midi.clear();
                    playHead.advance (ProductSession::blockSize);
                    due += std::chrono::duration_cast<Clock::duration> (period);
                    std::this_thread::sleep_until (due);
                }
            });

        // The first blocks switch to the phrase and the editor reloads it once; then it plays.
        const auto settle = Clock::now();

        while (millisecondsSince (settle) < 1000.0)
            juce::dispatchNextMessageOnSystemQueue (false);

        const auto startCpu = threadCpuSeconds();
        const auto start = Clock::now();

        while (millisecondsSince (start) < 4000.0)
            juce::dispatchNextMessageOnSystemQueue (false);

        const auto cpu = threadCpuSeconds() - startCpu;
        const auto wall = millisecondsSince (start) / 1000.0;
        playing = false;
        audio.join();

        session.close();
        session.processor.setPlayHead (nullptr);
        state.SetIterationTime (wall);
        state.counters["message_thread_cpu_pct"] = 100.0 * cpu / wall;
    }
}

/** The edits a user makes on a long phrase, each one gesture through the product editor. */
enum class Edit
{
    draw,        ///< a note drawn with the pencil over one grid cell
    move,        ///< a selected note moved up a row with the arrow key
    remove,      ///< a selected note deleted with the Delete key
    velocity,    ///< a note's velocity slider dragged down
    undo,        ///< Undo of such a velocity edit
    selectAll,   ///< Ctrl+A
    moveAll,     ///< Up arrow with every note selected
    dragAll,     ///< a note dragged up a row with every note selected
    marquee,     ///< one mouse move of a marquee drag, from the grid's centre to its top left
    duplicateAll ///< Ctrl+D with every note selected, into the empty second half of the phrase
};

/** A left-button event at `at` of a component, of a press at `from`. */
juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<int> from, juce::Point<int> at,
                               bool dragged)
{
    const auto button = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), button, 1.0f,
                             0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, from.toFloat(), now, 1,
                             dragged);
}

/** The left button pressed at one point of a component, moved to another and released there. */
void pressMoveAndRelease (juce::Component& component, juce::Point<int> from, juce::Point<int> to)
{
    component.mouseDown (mouseEventAt (component, from, from, false));
    component.mouseDrag (mouseEventAt (component, from, to, to != from));
    component.mouseUp (mouseEventAt (component, from, to, to != from));
}

/** Which note an edit works on: one in the middle of the phrase, a different one each time, below
    the top row (so it can move up). */
mirel::NoteEditor::Note& noteToEdit (mirel::NoteEditor& grid, int repetition)
{
    const auto& notes = grid.getNoteComponents();
    auto index = notes.size() / 2 + repetition * 37;

    while (notes[index]->note->number >= numRows - 1)
        ++index;

    return *notes[index];
}

mirel::NoteSlider& sliderOf (mirel::VelocityEditor& lane, mirel::NoteEditor::Note& note)
{
    for (auto* slider : lane.getSliders())
        if (&slider->getNote() == &note)
            return *slider;

    throw std::logic_error ("a note without its slider");
}

/** Carries out one edit (undo: of the velocity edit made beforehand). */
void makeEdit (ProductSession& session, Edit edit, int repetition)
{
    auto& roll = session.pianoRoll();
    auto& grid = roll.getNoteEditor();

    switch (edit)
    {
        case Edit::draw:
        {
            const auto& note = *noteToEdit (grid, repetition).note;
            const juce::Point<int> from (grid.tickToX (note.timestamp) + 1,
                                         grid.getRowBounds (note.number).getCentreY());
            pressMoveAndRelease (grid, from, from.translated (2, 0));
            break;
        }
        case Edit::move:
            grid.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
            break;
        case Edit::remove:
            grid.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
            break;
        case Edit::velocity:
        {
            auto& slider = sliderOf (roll.velocityEditor, noteToEdit (grid, repetition));
            const auto centre = slider.getLocalBounds().getCentre();
            pressMoveAndRelease (slider, centre, centre.translated (0, 10));
            break;
        }
        case Edit::undo:
            session.processor.getPhraseManager().undo();
            break;
        case Edit::selectAll:
            grid.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0));
            break;
        case Edit::moveAll:
            grid.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
            break;
        case Edit::dragAll:
        {
            auto& note = noteToEdit (grid, repetition);
            const auto centre = note.getLocalBounds().getCentre();
            pressMoveAndRelease (note, centre, centre.translated (0, -grid.getRowBounds (0).getHeight()));
            break;
        }
        case Edit::duplicateAll:
            grid.keyPressed (juce::KeyPress ('d', juce::ModifierKeys::ctrlModifier, 0));
            break;
        case Edit::marquee:
            grid.mouseDrag (mouseEventAt (grid, grid.getLocalBounds().getCentre(), {2, 2}, true));
            break;
    }
}

/** What an edit needs before it: the tool, the selected note, the velocity edit to undo. */
void prepareEdit (ProductSession& session, Edit edit, int repetition)
{
    auto& roll = session.pianoRoll();
    auto& grid = roll.getNoteEditor();
    roll.setCursorMode (edit == Edit::draw ? mirel::NoteEditor::Pencil : mirel::NoteEditor::Cursor);

    if (edit == Edit::move || edit == Edit::remove)
        grid.setSelection (&noteToEdit (grid, repetition), false);
    else if (edit == Edit::moveAll || edit == Edit::dragAll || edit == Edit::duplicateAll)
        grid.selectAll();
    else
        grid.setSelection (nullptr, false);

    if (edit == Edit::undo)
        makeEdit (session, Edit::velocity, repetition);

    // The marquee starts with its press; the move that is timed stretches it over a quarter of the grid.
    if (edit == Edit::marquee)
        grid.mouseDown (
            mouseEventAt (grid, grid.getLocalBounds().getCentre(), grid.getLocalBounds().getCentre(), false));

    // All of it, so that the timing starts with nothing left to paint (and something is painted).
    session.editor->repaint();
    session.window.paintNow();
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

/** One edit on the open editor, five times over, each undone afterwards (the undo edit: redone,
    a marquee released) so that every one starts from the same phrase. A drag of every note has
    an empty row above the phrase to move into, a duplicate of every note an empty second half.
    "edit_ms" runs from the gesture until the message queue is empty, "shown_ms" until the window
    has painted it as well; both the median of the five. Arguments: the edit, the notes. */
void editOnLongPhrase (benchmark::State& state)
{
    prepareDisplay();
    const auto edit = (Edit)state.range (0);
    const auto numNotes = (int)state.range (1);
    constexpr int repetitions = 5;

    for (auto _ : state)
    {
        ProductSession session (numNotes, edit == Edit::dragAll ? numRows + 1 : numRows,
                                edit == Edit::duplicateAll ? 2 : 1);
        session.open();
        auto& phrases = session.processor.getPhraseManager();
        auto& grid = session.pianoRoll().getNoteEditor();
        std::vector<double> edits, shown;

        for (int repetition = 0; repetition < repetitions; ++repetition)
        {
            prepareEdit (session, edit, repetition);
            session.window.painted = false; // the message loop may paint it before the wait
            const auto start = Clock::now();
            makeEdit (session, edit, repetition);
            pumpMessages();
            edits.push_back (millisecondsSince (start));
            session.window.waitForPaint();
            shown.push_back (millisecondsSince (start));

            if (edit == Edit::undo)
                phrases.redo();
            else if (edit == Edit::marquee)
                grid.mouseUp (mouseEventAt (grid, grid.getLocalBounds().getCentre(), {2, 2}, true));
            else if (edit != Edit::selectAll)
                phrases.undo();

            pumpMessages();
        }

        session.close();
        state.SetIterationTime (median (shown) / 1000.0);
        state.counters["edit_ms"] = median (edits);
        state.counters["shown_ms"] = median (shown);
    }
}
} // namespace

BENCHMARK (openPaintScrollAndClose)
    ->ArgName ("notes")
    ->Arg (0)
    ->Arg (1024)
    ->Arg (4096)
    ->Arg (16384)
    ->Arg (32768)
    ->Iterations (1)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond);

BENCHMARK (messageThreadWhilePlaying)
    ->ArgName ("notes")
    ->Arg (0)
    ->Arg (32768)
    ->Iterations (1)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond);

BENCHMARK (editOnLongPhrase)
    ->ArgNames ({"edit", "notes"})
    ->ArgsProduct ({{(int)Edit::draw, (int)Edit::move, (int)Edit::remove, (int)Edit::velocity,
                     (int)Edit::undo, (int)Edit::selectAll, (int)Edit::moveAll, (int)Edit::dragAll,
                     (int)Edit::marquee, (int)Edit::duplicateAll},
                    {1024, 32768}})
    ->Iterations (1)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond);
