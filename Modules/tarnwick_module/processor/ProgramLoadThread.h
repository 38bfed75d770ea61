#pragma once

namespace tarnwick
{
/**
    The thread that loads the programs a host asked for on its audio thread, where no file may be
    read. It sleeps until woken: wake() never blocks, allocates or locks a mutex, so the audio
    thread calls it after leaving a request. Once woken it calls its function, which finds out
    itself whether there is a program to load; a request the function puts off is looked at again
    by the next wake, or after recheckMilliseconds at the latest.

    Start it once its owner is complete and stop it before the owner's parts go; the function runs
    on this thread only.
*/
class ProgramLoadThread final : private mirel::WakeableThread
{
public:
    explicit ProgramLoadThread (std::function<void()> serveRequests);
    ~ProgramLoadThread() override;

    /** The longest the thread sleeps without being woken. */
    static constexpr int recheckMilliseconds = 1000;

    void start();

    /** Has the function called soon. Any thread. */
    using mirel::WakeableThread::wake;

    /** Waits for a load in progress to end. Any thread but this one. */
    void stop();

private:
    void run() override;

    const std::function<void()> serve;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramLoadThread)
};
} // namespace tarnwick
