/*
 * Calls the given function, then sleeps, in a loop until stopped.
 */
namespace tarnwick
{
ProgramLoadThread::ProgramLoadThread (std::function<void()> serveRequests)
    : mirel::WakeableThread ("Program loader")
    , serve (std::move (serveRequests))
{
}

ProgramLoadThread::~ProgramLoadThread() { stop(); }

void ProgramLoadThread::start() { startThread(); }

void ProgramLoadThread::stop() { stopThread (-1); }

void ProgramLoadThread::run()
{
    while (!threadShouldExit())
    {
        // Comes before the first sleep, so a request left before start() is served without a wake.
        serve();
        sleepUntilWoken (recheckMilliseconds);
    }
}
} // namespace tarnwick
