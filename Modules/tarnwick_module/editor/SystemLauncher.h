#pragma once

namespace tarnwick
{
/**
    Hands files, folders and web addresses to the desktop. Everything goes through
    juce::ChildProcess with an argument list ("xdg-open", then the path or address), so a
    path is never read by a shell, whatever characters it holds.

    A started program is kept until it has exited and is then reaped, so none is left
    behind as a zombie; its exit code then tells whether it failed. Tests replace the runner
    to see the argument lists without starting anything (a runner that answers false is a
    program that failed). Message thread only.
*/
struct SystemLauncher
{
    /** Starts a program with the arguments; answers whether it could be started. */
    using Runner = std::function<bool (const juce::StringArray& arguments)>;

    /** Opens a file with the desktop's default application. When the opener cannot be started or
        exits with an error (no application for that kind of file, say), onFailure is called on the
        message thread: at once, or when the opener's exit is seen (checked every 250 ms). */
    static bool openFile (const juce::File& file, std::function<void()> onFailure = {});

    /** Opens an address in the default web browser. */
    static bool openUrl (const juce::URL& url);

    /** Shows the folder that holds a file (or the folder itself) in the file browser; onFailure
        as for openFile (no file browser, say). */
    static bool revealInFileBrowser (const juce::File& fileOrFolder, std::function<void()> onFailure = {});

    /** Replaces the runner for the life of the object (tests). */
    struct ScopedRunner
    {
        explicit ScopedRunner (Runner runner);
        ~ScopedRunner();

    private:
        Runner previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedRunner)
    };

private:
    static bool run (const juce::StringArray& arguments, std::function<void()> onFailure = {});
    static Runner& getRunner();
};
} // namespace tarnwick
