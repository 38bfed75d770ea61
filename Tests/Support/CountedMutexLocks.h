#pragma once

#include <pthread.h>

#include <algorithm>
#include <array>

/**
    Records the mutexes a thread locks while it asks for it: pthread_mutex_lock and
    pthread_mutex_trylock of the whole process are replaced (std::mutex and
    juce::CriticalSection end in them), and a thread inside a CountedMutexLocks::Scope has every
    mutex it locks recorded there, so a test can tell which ones two threads share.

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
/** The distinct mutexes the calling thread locks for as long as it lives. Records without
    allocating or locking; a mutex beyond the first maxMutexes is counted but not recorded. */
class Scope
{
public:
    static constexpr int maxMutexes = 256;

    Scope() noexcept { current() = this; }
    ~Scope() { current() = nullptr; }

    bool locked (const pthread_mutex_t* mutex) const noexcept
    {
        return std::find (mutexes.begin(), mutexes.begin() + numMutexes, mutex)
               != mutexes.begin() + numMutexes;
    }

    /** How many of this scope's mutexes the other one locked too. */
    int sharedWith (const Scope& other) const noexcept
    {
        return (int)std::count_if (mutexes.begin(), mutexes.begin() + numMutexes,
                                   [&other] (const pthread_mutex_t* m) { return other.locked (m); });
    }

    long long locks = 0;

    static void note (const pthread_mutex_t* mutex) noexcept
    {
        if (auto* scope = current())
        {
            ++scope->locks;

            if (!scope->locked (mutex) && scope->numMutexes < maxMutexes)
                scope->mutexes[(size_t)scope->numMutexes++] = mutex;
        }
    }

private:
    static Scope*& current() noexcept
    {
        static thread_local Scope* scope = nullptr;
        return scope;
    }

    std::array<const pthread_mutex_t*, maxMutexes> mutexes{};
    int numMutexes = 0;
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
        riffloom::test::CountedMutexLocks::Scope::note (mutex);
        return riffloomLibcMutexLock (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        riffloom::test::CountedMutexLocks::Scope::note (mutex);
        return riffloomLibcMutexTryLock (mutex);
    }
}
#endif
