#pragma once

namespace mirel
{
/**
    One value that one thread replaces while other threads, the audio thread among them, read it.

    Every published value is an immutable object. A reader pins the current one with a ScopedRead
    (two atomic increments, no lock, no allocation) and may use it until the ScopedRead goes out of
    scope; a new value published meanwhile does not disturb it. publish() swaps the new object in
    and never waits: replaced objects are freed by a later publish (or the destructor) once no
    reader can still hold them.

    Writers must not overlap each other (one thread publishes at a time); readers are free.
*/
template <typename Value>
class SharedSnapshot
{
public:
    explicit SharedSnapshot (Value initial = {})
        : current (new Value (std::move (initial)))
    {
    }

    ~SharedSnapshot()
    {
        delete current.load();
        freeRetired();
    }

    /** Pins the value that is current when it is constructed. Any thread; audio-safe. */
    class ScopedRead
    {
    public:
        explicit ScopedRead (const SharedSnapshot& s)
            : owner (s)
        {
            // Announce first, then load: a writer that sees no reader after its exchange knows
            // that every later reader gets the new value.
            owner.readers.fetch_add (1);
            value = owner.current.load();
        }

        ~ScopedRead() { owner.readers.fetch_sub (1); }

        const Value& operator*() const noexcept { return *value; }
        const Value* operator->() const noexcept { return value; }

    private:
        const SharedSnapshot& owner;
        const Value* value = nullptr;

        JUCE_DECLARE_NON_COPYABLE (ScopedRead)
    };

    /** A copy of the current value. Any thread but the audio thread (copying may allocate). */
    Value get() const
    {
        const ScopedRead read (*this);
        return *read;
    }

    /** Makes the value current for every later reader. Writer thread only; never waits. */
    void publish (Value newValue)
    {
        retired.push_back (current.exchange (new Value (std::move (newValue))));

        // No reader now means none can hold a retired value: every reader that loaded one had
        // announced itself before the exchange that retired it.
        if (readers.load() == 0)
            freeRetired();
    }

private:
    void freeRetired()
    {
        for (auto* value : retired)
            delete value;

        retired.clear();
    }

    std::atomic<const Value*> current;
    mutable std::atomic<int> readers{0};
    std::vector<const Value*> retired;

    JUCE_DECLARE_NON_COPYABLE (SharedSnapshot)
};
} // namespace mirel
