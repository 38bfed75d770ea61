#pragma once

#include <pthread.h>

#include <atomic>

/**
    Counts the mutexes a thread locks while it asks for it: pthread_mutex_lock and
    pthread_mutex_trylock of the whole process are replaced (std::mutex and
    juce::CriticalSection end in them), and only calls on a thread inside a
    CountedMutexLocks::Scope are counted.

    It defines the C functions: include it in exactly one source file of an executable. Under
    the thread or address sanitizer, which replace these functions themselves, nothing is
    replaced and RIFFLOOM_COUNTS_MUTEX_LOCKS is 0.
*/
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
#define RIFFLOOM_COUNTS_MUTEX_LOCKS 1
#else
#define RIFFLOOM_COUNTS_MUTEX_LOCKS 0
#endif

namespace riffloom::test::CountedMutexLocks
{
inline thread_local bool countingThisThread = false;
inline std::atomic<long long> counted{0};

inline void note() noexcept
{
    if (countingThisThread)
        counted.fetch_add (1, std::memory_order_relaxed);
}

/** Counts what the calling thread locks for as long as it lives. */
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
} // namespace riffloom::test::CountedMutexLocks

#if RIFFLOOM_COUNTS_MUTEX_LOCKS
extern "C"
{
    // glibc's own entry points, under the names it also exports them by.
    int riffloomLibcMutexLock (pthread_mutex_t*);
    int riffloomLibcMutexTryLock (pthread_mutex_t*);
    __asm__(".symver riffloomLibcMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");
    __asm__(".symver riffloomLibcMutexTryLock, __pthread_mutex_trylock@GLIBC_2.2.5");

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        riffloom::test::CountedMutexLocks::note();
        return riffloomLibcMutexLock (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        riffloom::test::CountedMutexLocks::note();
        return riffloomLibcMutexTryLock (mutex);
    }
}
#endif
