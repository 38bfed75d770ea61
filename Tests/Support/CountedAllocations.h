#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>

/**
    Counts the heap allocations a thread makes while it asks for it: malloc, realloc and calloc
    of the whole process are replaced (JUCE's containers use them, and operator new ends in
    malloc), and only calls on a thread inside a CountedAllocations::Scope are counted, so other
    threads (a renderer preparing the next pass) are no block's doing.

    It defines the C allocation functions: include it in exactly one source file of an
    executable. Under the thread or address sanitizer, which bring allocators of their own,
    nothing is replaced and RIFFLOOM_COUNTS_ALLOCATIONS is 0.
*/
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
#define RIFFLOOM_COUNTS_ALLOCATIONS 1
#else
#define RIFFLOOM_COUNTS_ALLOCATIONS 0
#endif

namespace riffloom::test::CountedAllocations
{
inline thread_local bool countingThisThread = false;
inline std::atomic<long long> counted{0};

inline void note() noexcept
{
    if (countingThisThread)
        counted.fetch_add (1, std::memory_order_relaxed);
}

/** Counts what the calling thread allocates for as long as it lives. */
class Scope
{
public:
    Scope() noexcept
        : before (counted.load())
    {
        countingThisThread = true;
    }

    ~Scope() { countingThisThread = false; }

    long long made() const noexcept { return counted.load() - before; }

private:
    const long long before;
};
} // namespace riffloom::test::CountedAllocations

#if RIFFLOOM_COUNTS_ALLOCATIONS
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_calloc (size_t, size_t);

    void* malloc (size_t size)
    {
        riffloom::test::CountedAllocations::note();
        return __libc_malloc (size);
    }

    void* realloc (void* pointer, size_t size)
    {
        riffloom::test::CountedAllocations::note();
        return __libc_realloc (pointer, size);
    }

    void* calloc (size_t count, size_t size)
    {
        riffloom::test::CountedAllocations::note();
        return __libc_calloc (count, size);
    }
}
#endif
