namespace tarnwick
{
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

    // The child is left running on its own; xdg-open returns as soon as it has handed over.
    juce::ChildProcess process;
    return process.start (arguments, 0);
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
