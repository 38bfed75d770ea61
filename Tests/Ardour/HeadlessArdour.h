#pragma once

#include <juce_core/juce_core.h>

namespace riffloom::test
{
/**
    Headless Ardour (the `luasession` of Debian's `ardour` package) driving one session of a
    test through riffloom_session.lua, each step in a process of its own, as a user reopens a
    project in a fresh Ardour. The script's header lists the commands a step takes and the
    lines it prints.

    Ardour runs with the test's temporary HOME (its config names the bundle's folder and lists
    the Dummy backend; the test's MIDI scripts and the "Steps" user preset are put there) and in
    a private mount namespace whose all-users folder is a staged copy holding the factory
    presets, so nothing reads or writes the machine's own folders.

    @code
    HeadlessArdour ardour;
    ardour.create ({"program", "Sparkle", "save"});
    const auto lines = ardour.reopen ({"dump"});
    @endcode
*/
class HeadlessArdour
{
public:
    /** Longest a step may take before it counts as hung. */
    static constexpr int stepTimeoutSeconds = 60;

    HeadlessArdour();

    /** Creates the session (a MIDI track: test input, the plug-in, test logger), then runs the
        commands. A step that crashes, fails, hangs or stops early fails the test with its
        output; the lines it printed come back either way. */
    juce::StringArray create (const juce::StringArray& commands);

    /** Opens the saved session in a fresh process, then runs the commands. */
    juce::StringArray reopen (const juce::StringArray& commands);

    /** The product's XML in the plug-in's chunk of the saved session file, or nullptr. */
    std::unique_ptr<juce::XmlElement> savedProductState() const;

private:
    juce::StringArray run (const juce::String& openCommand, const juce::StringArray& commands);
    void stageFiles();

    juce::File home, stage, sessionFolder;
    int steps = 0;
};

/** The lines that start with the prefix, without it. */
juce::StringArray linesAfter (const juce::StringArray& lines, const juce::String& prefix);
} // namespace riffloom::test
