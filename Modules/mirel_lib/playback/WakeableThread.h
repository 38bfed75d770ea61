#pragma once

namespace mirel
{
/**
    A thread that sleeps until it has work: wake() from any thread, the audio thread too, never
    blocks, allocates or locks a mutex (see WakeSignal). Asking it to exit (stopThread,
    signalThreadShouldExit) wakes it too, so it stops at once.

    run() looks at its work, then calls sleepUntilWoken; a wake that comes while it looks makes
    that sleep return at once, so none is lost.
*/
class WakeableThread : public juce::Thread, private juce::Thread::Listener
{
public:
    explicit WakeableThread (const juce::String& name);
    ~WakeableThread() override;

    /** Any thread. */
    void wake() noexcept { signal.post(); }

    /** What wake posts to: for code that wakes the thread without knowing it. */
    WakeSignal& getWakeSignal() noexcept { return signal; }

protected:
    /** Sleeps until woken or asked to exit, at most timeoutMs (negative: no limit). This thread. */
    void sleepUntilWoken (int timeoutMs = -1) noexcept { signal.wait (timeoutMs); }

private:
    void exitSignalSent() override { signal.post(); }

    WakeSignal signal;

    JUCE_DECLARE_NON_COPYABLE (WakeableThread)
};
} // namespace mirel
