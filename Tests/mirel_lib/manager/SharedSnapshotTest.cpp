#include <mirel_lib/mirel_lib.h>

#include <gtest/gtest.h>

#include <thread>

namespace
{
using Values = std::vector<int>;

/** A published value holds one number throughout: a torn or freed one shows as a mix. */
bool isWhole (const Values& values)
{
    return !values.empty()
           && std::all_of (values.begin(), values.end(), [&] (int v) { return v == values[0]; });
}
} // namespace

// One thread publishes fresh values and values kept from before, and drops the kept ones, while
// another pins and shares the current value. Meant to be run under ThreadSanitizer too.
TEST (SharedSnapshot, ValuesPinnedOrSharedOnAnotherThreadStayWholeWhileTheWriterPublishes)
{
    mirel::SharedSnapshot<Values> snapshot (Values (64, 0));
    std::atomic<bool> stop{false};
    std::atomic<int> pinned{0}, shared{0}, broken{0};

    std::thread reader (
        [&]
        {
            while (!stop.load())
            {
                {
                    const mirel::SharedSnapshot<Values>::ScopedRead read (snapshot);
                    ++(isWhole (*read) ? pinned : broken);
                }

                const auto kept = snapshot.getPointer();
                ++(isWhole (*kept) ? shared : broken);
            }
        });

    juce::Random random (5);
    std::vector<mirel::SharedSnapshot<Values>::Pointer> history;

    for (int i = 1; i <= 2000 || shared.load() < 200; ++i)
    {
        if (i % 3 == 0)
            snapshot.publish (history[(size_t)random.nextInt ((int)history.size())]);
        else
            snapshot.publish (Values (64, i));

        // The writer is often the last owner of a value the reader saw.
        history.push_back (snapshot.getPointer());

        if (history.size() > 8)
            history.erase (history.begin());
    }

    stop = true;
    reader.join();

    EXPECT_EQ (broken.load(), 0);
    EXPECT_GT (pinned.load(), 0);
    EXPECT_GE (shared.load(), 200);
}
