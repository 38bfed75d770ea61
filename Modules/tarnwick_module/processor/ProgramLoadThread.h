#pragma once

namespace tarnwick
{
/**
    The thread that loads the programs a host asked for on its audio thread, where no file may be
    read. It polls rather than being woken: the audio thread must not signal another thread (that
    takes a lock). Every few milliseconds it calls its function, which finds out itself whether
    there is a program to load.

    Start it once its owner is complete and stop it before the owner's parts go; the function runs
    on this thread only.
*/
class ProgramLoadThread final : private juce::Thread
{
public:
    explicit ProgramLoadThread (std::function<void()> serveRequests);
    ~ProgramLoadThread() override;

    /** How long the thread sleeps between two looks at the requests. */
    static constexpr int pollMilliseconds = 5;

    void start();

    /** Waits for a load in progress to end. Any thread but this one. */
    void stop();

private:
    void run() override;

    const std::function<void()> serve;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramLoadThread)
};
} // namespace tarnwick
