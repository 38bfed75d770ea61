#pragma once

namespace mirel
{
/** A listener list that the audio thread can call without locks or allocation while
    other threads add and remove listeners.

    The listeners sit in a fixed number of atomic slots. call() never waits; add()
    and remove() are serialised among themselves by a lock that call() never takes.
    remove() returns only when no call on another thread can still reach the removed
    listener, so a listener may be deleted right after removing itself. A listener
    removed during a call is not called afterwards. Removing from inside a callback
    (on the calling thread) does not wait.

    Listeners called on the audio thread must not block; whatever has to reach the
    message thread is posted (e.g. juce::MessageManager::callAsync with a SafePointer).
*/
template <typename ListenerType, int capacity = 16>
class RealtimeListenerList
{
public:
    RealtimeListenerList() = default;

    /** Adds a listener (no effect when it is already there). Returns false, and
        asserts, when every slot is taken. Not for the audio thread's steady path. */
    bool add (ListenerType* listener)
    {
        if (listener == nullptr)
            return false;

        const juce::ScopedLock sl (writeLock);

        for (auto& slot : slots)
            if (slot.load() == listener)
                return true;

        for (auto& slot : slots)
        {
            if (slot.load() == nullptr)
            {
                slot.store (listener);
                return true;
            }
        }

        jassertfalse; // more listeners than slots
        return false;
    }

    /** Removes the listener; see the class comment on when it returns. */
    void remove (ListenerType* listener)
    {
        {
            const juce::ScopedLock sl (writeLock);

            for (auto& slot : slots)
                if (slot.load() == listener)
                    slot.store (nullptr);
        }

        if (callDepthOnThisThread() == 0)
            while (activeCalls.load() != 0)
                std::this_thread::yield();
    }

    /** Calls callback (listener&) for every listener, in slot order. Lock-free. */
    template <typename Callback>
    void call (Callback&& callback)
    {
        ++activeCalls;
        ++callDepthOnThisThread();

        for (auto& slot : slots)
            if (auto* listener = slot.load())
                callback (*listener);

        --callDepthOnThisThread();
        --activeCalls;
    }

    bool contains (ListenerType* listener) const
    {
        for (auto& slot : slots)
            if (slot.load() == listener)
                return true;

        return false;
    }

private:
    static int& callDepthOnThisThread() noexcept
    {
        thread_local int depth = 0;
        return depth;
    }

    std::array<std::atomic<ListenerType*>, (size_t)capacity> slots{};
    std::atomic<int> activeCalls{0};
    juce::CriticalSection writeLock;

    JUCE_DECLARE_NON_COPYABLE (RealtimeListenerList)
};
} // namespace mirel
