/*
 * Puts one waiting thread to sleep on a single atomic state and lets post wake it. wait takes a
 * pending post by swapping in idle, and otherwise moves idle to sleeping before it blocks; post
 * swaps in posted and notifies only if it replaced sleeping. Either form of sleepWhileNotPosted
 * can return without a post, so the loop in wait decides from the state alone.
 */
#if !MIREL_WAKE_SIGNAL_PORTABLE
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>
#endif

namespace mirel
{
#if !MIREL_WAKE_SIGNAL_PORTABLE
namespace
{
    static_assert (sizeof (std::atomic<int>) == sizeof (int) && std::atomic<int>::is_always_lock_free,
                   "the futex is the state word itself");

    int* futexWord (std::atomic<int>& word) noexcept { return reinterpret_cast<int*> (&word); }
} // namespace

void WakeSignal::post() noexcept
{
    if (state.exchange (posted) == sleeping)
        syscall (SYS_futex, futexWord (state), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

void WakeSignal::sleepWhileNotPosted (int milliseconds) noexcept
{
    const timespec timeout{milliseconds / 1000, (long)(milliseconds % 1000) * 1'000'000L};

    // Returns at once when the state is no longer "sleeping"; woken, timed out or interrupted, the
    // caller looks again.
    syscall (SYS_futex, futexWord (state), FUTEX_WAIT_PRIVATE, (int)sleeping,
             milliseconds >= 0 ? &timeout : nullptr, nullptr, 0);
}
#else
void WakeSignal::post() noexcept
{
    if (state.exchange (posted) == sleeping)
        condition.notify_one();
}

void WakeSignal::sleepWhileNotPosted (int milliseconds) noexcept
{
    // Caps each sleep at the recheck interval: 200 and -1 both give 50, while 20 stays 20.
    const auto limit = milliseconds < 0 ? portableRecheckMilliseconds
                                        : juce::jmin (milliseconds, portableRecheckMilliseconds);
    std::unique_lock<std::mutex> lock (mutex);
    condition.wait_for (lock, std::chrono::milliseconds (limit), [this] { return state.load() != sleeping; });
}
#endif

bool WakeSignal::wait (int timeoutMs) noexcept
{
    const auto start = std::chrono::steady_clock::now();

    for (;;)
    {
        // Also clears a sleeping state left by a timed-out sleep, so a post after a false return
        // skips the wake call.
        if (state.exchange (idle) == posted)
            return true;

        auto remaining = -1;

        if (timeoutMs >= 0)
        {
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds> (
                std::chrono::steady_clock::now() - start);
            // Measured from start, so early returns do not stretch the limit: 100 with 30 elapsed
            // leaves 70. A timeout of 0 looks once and never sleeps.
            remaining = timeoutMs - (int)waited.count();

            if (remaining <= 0)
                return false;
        }

        // From here on a post makes the system call; one that came after the exchange makes this fail.
        if (auto expected = (int)idle; state.compare_exchange_strong (expected, sleeping))
            sleepWhileNotPosted (remaining);
    }
}
} // namespace mirel
