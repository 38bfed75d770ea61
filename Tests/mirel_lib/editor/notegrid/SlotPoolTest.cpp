#include <gtest/gtest.h>
#include <mirel_lib/mirel_lib.h>

#include <random>

TEST (SlotPool, HandsOutSeparateSlotsAndGivesEachBlockBackWithItsLastSlot)
{
    // Three blocks' worth of slots written with their own index, freed in a shuffled order with
    // new ones taken in between: every slot keeps what was written into it, and once all are
    // freed no block is held.
    constexpr size_t size = 360;
    mirel::SlotPool pool (size);
    std::vector<std::pair<void*, int>> live;
    std::mt19937 random (7);
    int next = 0;

    const auto take = [&]
    {
        auto* slot = pool.allocate (size);
        ASSERT_EQ (reinterpret_cast<std::uintptr_t> (slot) % alignof (std::max_align_t), 0u);
        std::memset (slot, next % 251, size);
        live.push_back ({slot, next++});
    };

    const auto intact = [&] (const std::pair<void*, int>& entry)
    {
        const auto* bytes = static_cast<const unsigned char*> (entry.first);
        return std::all_of (bytes, bytes + size, [&] (unsigned char b) { return b == entry.second % 251; });
    };

    for (int i = 0; i < 3 * 2 * 1024 * 1024 / (int)size; ++i)
        take();

    EXPECT_GE (pool.getNumBlocks(), 3);
    std::shuffle (live.begin(), live.end(), random);

    for (int round = 0; !live.empty(); ++round)
    {
        ASSERT_TRUE (intact (live.back()));
        pool.release (live.back().first, size);
        live.pop_back();

        if (round % 5 == 0 && round < 6000)
            take();
    }

    EXPECT_EQ (pool.getNumBlocks(), 0);

    // A larger request (a class derived with more members) takes ordinary memory.
    auto* larger = pool.allocate (size + 64);
    EXPECT_EQ (pool.getNumBlocks(), 0);
    pool.release (larger, size + 64);
}
