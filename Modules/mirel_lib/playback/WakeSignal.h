#pragma once

// The portable form serves where the system's own wait on a word is not used (not Linux).
#ifndef MIREL_WAKE_SIGNAL_PORTABLE
#if JUCE_LINUX
#define MIREL_WAKE_SIGNAL_PORTABLE 0
#else
#define MIREL_WAKE_SIGNAL_PORTABLE 1
#endif
#endif

#if MIREL_WAKE_SIGNAL_PORTABLE
#include <condition_variable>
#include <mutex>
#endif

namespace mirel
{
/**
    Wakes the one thread that waits on it, from any thread, the audio thread too: post never
    blocks, allocates or locks a mutex. A post while nobody waits is kept for the next wait, so a
    post that comes between the waiter's last look at its work and its sleep is not lost; posts
    before one wait count once.

    On Linux the waiter sleeps on a futex of the state word, and a post makes the system call only
    while the waiter sleeps (an atomic exchange otherwise). The portable form sleeps on a condition
    variable that a post notifies without its mutex; a notification that falls between the
    waiter's last look and its sleep is taken up at its next look, portableRecheckMilliseconds later.
*/
class WakeSignal
{
public:
    WakeSignal() = default;

    /** Any thread. */
    void post() noexcept;

    /** Sleeps until a post and takes it, or until timeoutMs passed (negative: no limit). Returns
        whether a post was taken. One thread waits at a time. */
    bool wait (int timeoutMs = -1) noexcept;

    static constexpr int portableRecheckMilliseconds = 50;

private:
    enum : int
    {
        idle,
        posted,
        sleeping
    };

    /** Sleeps while the state is sleeping, at most milliseconds (negative: no limit). */
    void sleepWhileNotPosted (int milliseconds) noexcept;

    std::atomic<int> state{idle};

#if MIREL_WAKE_SIGNAL_PORTABLE
    std::mutex mutex;
    std::condition_variable condition;
#endif

    JUCE_DECLARE_NON_COPYABLE (WakeSignal)
};
} // namespace mirel
