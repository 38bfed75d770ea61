/*
 * Serves requests up to the slot size from large blocks and passes bigger ones to the ordinary
 * allocator. Blocks with room form a doubly linked list headed by roomy: allocate takes from its
 * head and unlinks a block that fills up, and release links it again. Release must be given the
 * size that was allocated, since the size decides which allocator the memory came from. One mutex
 * guards the blocks, the list and the count.
 */
#if JUCE_LINUX
#include <sys/mman.h>
#endif

namespace mirel
{
namespace
{
    // Must stay a power of two: blocks are aligned to it, and release masks a slot's address with
    // it to find the block's header.
    constexpr size_t blockSize = 2 * 1024 * 1024;
    constexpr size_t slotAlignment = alignof (std::max_align_t);

    constexpr size_t roundedUp (size_t size)
    {
        // With an alignment of 16, a size of 20 becomes 32.
        return (size + slotAlignment - 1) / slotAlignment * slotAlignment;
    }
} // namespace

struct SlotPool::Block
{
    Block* previous = nullptr;
    Block* next = nullptr;
    void* freeSlots = nullptr; // each free slot starts with a pointer to the next
    char* unused = nullptr;    // slots past here were never handed out
    size_t used = 0;

    bool hasRoom (size_t slotSize) const noexcept
    {
        return freeSlots != nullptr || unused + slotSize <= reinterpret_cast<const char*> (this) + blockSize;
    }
};

// A free slot stores the link to the next one, so it can't be smaller than a pointer.
SlotPool::SlotPool (size_t size)
    : slotSize (roundedUp (juce::jmax (size, sizeof (void*))))
{
}

int SlotPool::getNumBlocks() const
{
    const std::lock_guard<std::mutex> held (lock);
    return numBlocks;
}

SlotPool::Block* SlotPool::takeBlock()
{
    auto* memory = ::operator new (blockSize, std::align_val_t (blockSize));

#if JUCE_LINUX
    // A hint only: where the system has no huge page to spare, the block fills page by page.
    ::madvise (memory, blockSize, MADV_HUGEPAGE);
#endif

    auto* block = new (memory) Block();
    // The header's size is rounded up so that the first slot is aligned too.
    block->unused = static_cast<char*> (memory) + roundedUp (sizeof (Block));
    ++numBlocks;
    return block;
}

// Call only for a block on the list: one without a previous block is taken for the head, and roomy
// moves to its next.
void SlotPool::unlink (Block& block) noexcept
{
    if (block.previous != nullptr)
        block.previous->next = block.next;
    else
        roomy = block.next;

    if (block.next != nullptr)
        block.next->previous = block.previous;

    block.previous = block.next = nullptr;
}

void* SlotPool::allocate (size_t size)
{
    if (size > slotSize)
        return ::operator new (size);

    const std::lock_guard<std::mutex> held (lock);

    if (roomy == nullptr)
        roomy = takeBlock();

    auto& block = *roomy;
    void* slot = block.freeSlots;

    if (slot != nullptr)
    {
        block.freeSlots = *static_cast<void**> (slot);
    }
    else
    {
        slot = block.unused;
        block.unused += slotSize;
    }

    ++block.used;

    // Full blocks leave the list, so its head can be used without a search.
    if (!block.hasRoom (slotSize))
        unlink (block);

    return slot;
}

void SlotPool::release (void* memory, size_t size) noexcept
{
    if (memory == nullptr)
        return;

    if (size > slotSize)
    {
        ::operator delete (memory);
        return;
    }

    const std::lock_guard<std::mutex> held (lock);
    auto* block = reinterpret_cast<Block*> (reinterpret_cast<std::uintptr_t> (memory) & ~(blockSize - 1));
    // Read before the slot is given back, as that alone makes the block count as having room.
    const auto wasFull = !block->hasRoom (slotSize);
    *static_cast<void**> (memory) = block->freeSlots;
    block->freeSlots = memory;

    if (--block->used == 0)
    {
        // A block that was full is not on the list, which happens here when it holds a single
        // slot.
        if (!wasFull)
            unlink (*block);

        block->~Block();
        ::operator delete (block, std::align_val_t (blockSize));
        --numBlocks;
        return;
    }

    if (wasFull)
    {
        block->next = roomy;

        if (roomy != nullptr)
            roomy->previous = block;

        roomy = block;
    }
}
} // namespace mirel
