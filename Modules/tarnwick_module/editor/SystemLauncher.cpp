namespace tarnwick
{
namespace
{
    /** The programs started here, held until they have exited: asking a finished child
        whether it runs collects its exit status, so none is left behind as a zombie. */
    class LaunchedProcesses : public juce::DeletedAtShutdown, private juce::Timer
    {
    public:
        ~LaunchedProcesses() override
        {
            reapFinished();
            clearSingletonInstance();
        }

        void add (std::unique_ptr<juce::ChildProcess> process)
        {
            processes.add (process.release());
            startTimer (250);
        }

        JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (LaunchedProcesses)

    private:
        void timerCallback() override { reapFinished(); }

        void reapFinished()
        {
            for (auto i = processes.size(); --i >= 0;)
                if (!processes.getUnchecked (i)->isRunning())
                    processes.remove (i);

            if (processes.isEmpty())
                stopTimer();
        }

        juce::OwnedArray<juce::ChildProcess> processes;
    };

    JUCE_IMPLEMENT_SINGLETON (LaunchedProcesses)
} // namespace

bool SystemLauncher::openFile (const juce::File& file) { return run ({"xdg-open", file.getFullPathName()}); }

bool SystemLauncher::openUrl (const juce::URL& url)
{
    const auto address = url.toString (true);

    // Only web addresses: anything else could name a local program or file to open.
    if (!address.startsWithIgnoreCase ("https://") && !address.startsWithIgnoreCase ("http://"))
        return false;

    return run ({"xdg-open", address});
}

bool SystemLauncher::revealInFileBrowser (const juce::File& fileOrFolder)
{
    const auto folder = fileOrFolder.isDirectory() ? fileOrFolder : fileOrFolder.getParentDirectory();
    return run ({"xdg-open", folder.getFullPathName()});
}

bool SystemLauncher::run (const juce::StringArray& arguments)
{
    if (auto& runner = getRunner())
        return runner (arguments);

    auto process = std::make_unique<juce::ChildProcess>();

    if (!process->start (arguments, 0))
        return false;

    // Not waited for here: xdg-open usually returns as soon as it has handed over, but a viewer
    // it runs itself may stay open for as long as the user likes.
    LaunchedProcesses::getInstance()->add (std::move (process));
    return true;
}

SystemLauncher::Runner& SystemLauncher::getRunner()
{
    static Runner runner;
    return runner;
}

SystemLauncher::ScopedRunner::ScopedRunner (Runner runner)
    : previous (std::exchange (getRunner(), std::move (runner)))
{
}

SystemLauncher::ScopedRunner::~ScopedRunner() { getRunner() = std::move (previous); }
} // namespace tarnwick
