namespace tarnwick
{
namespace
{
    /** The programs started here, held until they have exited: asking a finished child
        whether it runs collects its exit status, so none is left behind as a zombie. One that
        exits with an error has its failure callback called. */
    class LaunchedProcesses : public juce::DeletedAtShutdown, private juce::Timer
    {
    public:
        ~LaunchedProcesses() override
        {
            // Nobody is left to tell of a failure now.
            for (auto& launched : processes)
                launched.onFailure = nullptr;

            reapFinished();
            clearSingletonInstance();
        }

        void add (std::unique_ptr<juce::ChildProcess> process, std::function<void()> onFailure)
        {
            processes.push_back ({std::move (process), std::move (onFailure)});
            startTimer (250);
        }

        JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (LaunchedProcesses)

    private:
        struct Launched
        {
            std::unique_ptr<juce::ChildProcess> process;
            std::function<void()> onFailure;
        };

        void timerCallback() override { reapFinished(); }

        void reapFinished()
        {
            std::vector<std::function<void()>> failures;

            for (auto it = processes.begin(); it != processes.end();)
            {
                if (it->process->isRunning())
                {
                    ++it;
                    continue;
                }

                if (it->process->getExitCode() != 0 && it->onFailure)
                    failures.push_back (std::move (it->onFailure));

                it = processes.erase (it);
            }

            if (processes.empty())
                stopTimer();

            // Called last: a callback may start another program.
            for (auto& failure : failures)
                failure();
        }

        std::vector<Launched> processes;
    };

    JUCE_IMPLEMENT_SINGLETON (LaunchedProcesses)
} // namespace

bool SystemLauncher::openFile (const juce::File& file, std::function<void()> onFailure)
{
    return run ({"xdg-open", file.getFullPathName()}, std::move (onFailure));
}

bool SystemLauncher::openUrl (const juce::URL& url)
{
    const auto address = url.toString (true);

    // Only web addresses: anything else could name a local program or file to open.
    if (!address.startsWithIgnoreCase ("https://") && !address.startsWithIgnoreCase ("http://"))
        return false;

    return run ({"xdg-open", address});
}

bool SystemLauncher::revealInFileBrowser (const juce::File& fileOrFolder, std::function<void()> onFailure)
{
    const auto folder = fileOrFolder.isDirectory() ? fileOrFolder : fileOrFolder.getParentDirectory();
    return run ({"xdg-open", folder.getFullPathName()}, std::move (onFailure));
}

bool SystemLauncher::run (const juce::StringArray& arguments, std::function<void()> onFailure)
{
    auto started = false;

    if (auto& runner = getRunner())
    {
        started = runner (arguments);
    }
    else if (auto process = std::make_unique<juce::ChildProcess>(); process->start (arguments, 0))
    {
        // Not waited for here: xdg-open usually returns as soon as it has handed over, but a
        // viewer it runs itself may stay open for as long as the user likes.
        LaunchedProcesses::getInstance()->add (std::move (process), onFailure);
        started = true;
    }

    if (!started && onFailure)
        onFailure();

    return started;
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
