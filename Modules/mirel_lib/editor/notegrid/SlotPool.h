#pragma once

namespace mirel
{
/** Memory for objects the editors make by the ten thousand, one per note (note components and
    their sliders): slots of one size in blocks of 2 MB that the system may back with huge pages.
    A long phrase's editor then touches fresh memory a block at a time instead of one small page,
    and one page fault, per few objects, which was most of the time its open took. A block goes
    back to the system when its last slot is freed. Larger requests (a class derived with more
    members) go to the ordinary allocator. Any thread. */
class SlotPool
{
public:
    /** Never destroyed while objects in it may live: the owners keep theirs for the whole run. */
    explicit SlotPool (size_t slotSize);

    void* allocate (size_t size);
    void release (void* memory, size_t size) noexcept;

    /** Blocks held now. */
    int getNumBlocks() const;

private:
    struct Block;

    Block* takeBlock();
    void unlink (Block&) noexcept;

    const size_t slotSize;
    mutable std::mutex lock;
    Block* roomy = nullptr; // the blocks with a free slot
    int numBlocks = 0;

    JUCE_DECLARE_NON_COPYABLE (SlotPool)
};

/** A base that makes `new` and `delete` of the class deriving from it take slots of a pool of
    its own. */
template <typename Owner>
class SlotPooled
{
public:
    static void* operator new (size_t size) { return pool().allocate (size); }
    static void operator delete (void* memory, size_t size) noexcept { pool().release (memory, size); }

private:
    static SlotPool& pool()
    {
        // Kept for the whole run: an object deleted late at exit still finds it.
        static auto& kept = *new SlotPool (sizeof (Owner));
        return kept;
    }
};
} // namespace mirel
