#include <mirel_lib/mirel_lib.h>

#include <gtest/gtest.h>

#include <thread>

using mirel::WakeSignal;

TEST (WakeSignal, KeepsAPostForTheNextWaitOnceAndTimesOutWithoutOne)
{
    WakeSignal signal;
    EXPECT_FALSE (signal.wait (0));
    EXPECT_FALSE (signal.wait (20));

    // Posts before a wait count once.
    signal.post();
    signal.post();
    EXPECT_TRUE (signal.wait (0));
    EXPECT_FALSE (signal.wait (0));

    signal.post();
    EXPECT_TRUE (signal.wait());
}

// A worker takes one request at a time and acknowledges it; the next request is posted as soon
// as the acknowledgement is seen, so it falls between the worker's last look and its sleep as
// often as in its sleep. A lost post leaves a request unacknowledged: the worker never wakes.
TEST (WakeSignal, NoPostIsLostWhateverTheWaiterIsDoing)
{
    constexpr int requests = 20000;
    WakeSignal signal;
    std::atomic<int> requested{0}, acknowledged{0};

    std::thread worker (
        [&]
        {
            while (acknowledged.load() < requests)
            {
                if (requested.load() > acknowledged.load())
                    acknowledged.fetch_add (1);
                else
                    signal.wait();
            }
        });

    auto lost = false;

    for (int i = 1; i <= requests && !lost; ++i)
    {
        requested.store (i);
        signal.post();

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);

        while (acknowledged.load() < i && !lost)
            lost = std::chrono::steady_clock::now() > deadline;
    }

    EXPECT_FALSE (lost) << "request " << requested.load() << " was not served";

    // Unblocks a worker that lost a post.
    acknowledged.store (requests);
    signal.post();
    worker.join();
}

namespace
{
/** Sleeps without a time limit until woken; counts its wakes. */
struct SleepingThread final : mirel::WakeableThread
{
    SleepingThread()
        : WakeableThread ("Sleeping test thread")
    {
    }

    void run() override
    {
        while (!threadShouldExit())
        {
            sleepUntilWoken();
            ++wakes;
        }
    }

    std::atomic<int> wakes{0};
};
} // namespace

TEST (WakeableThread, IsWokenAndStopsAtOnceThoughItSleepsWithoutALimit)
{
    SleepingThread thread;
    thread.startThread();
    thread.wake();

    while (thread.wakes.load() == 0)
        std::this_thread::yield();

    // Far less than the time limit of the test: a thread that is not woken by the exit signal
    // would never end.
    EXPECT_TRUE (thread.stopThread (10000));
}
