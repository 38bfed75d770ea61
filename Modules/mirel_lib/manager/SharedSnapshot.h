#pragma once

namespace mirel
{
/**
    One value that one thread replaces while other threads, the audio thread among them, read it.

    Every published value is an immutable object, owned by shared pointers: the snapshot holds the
    current one, and getPointer hands it out without copying, so a value can live on elsewhere (an
    undo history) and be published again. A reader pins the current one with a ScopedRead (two
    atomic increments, no lock, no allocation) and may use it until the ScopedRead goes out of
    scope; a new value published meanwhile does not disturb it. publish() swaps the new object in
    and never waits: the snapshot lets go of replaced objects at a later publish (or in the
    destructor) once no reader can still hold them.

    Writers must not overlap each other (one thread publishes at a time); readers are free.
*/
template <typename Value>
class SharedSnapshot
{
public:
    using Pointer = std::shared_ptr<const Value>;

    explicit SharedSnapshot (Value initial = {})
        : current (new Pointer (std::make_shared<const Value> (std::move (initial))))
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
            holder = owner.current.load();
        }

        ~ScopedRead() { owner.readers.fetch_sub (1); }

        const Value& operator*() const noexcept { return **holder; }
        const Value* operator->() const noexcept { return holder->get(); }

    private:
        friend class SharedSnapshot;

        const SharedSnapshot& owner;
        const Pointer* holder = nullptr;

        JUCE_DECLARE_NON_COPYABLE (ScopedRead)
    };

    /** A copy of the current value. Any thread but the audio thread (copying may allocate). */
    Value get() const
    {
        const ScopedRead read (*this);
        return *read;
    }

    /** The current value itself, shared. Any thread but the audio thread: the last owner to let go
        of a value frees it. */
    Pointer getPointer() const
    {
        const ScopedRead read (*this);
        return *read.holder;
    }

    /** Makes the value current for every later reader. Writer thread only; never waits. */
    void publish (Value newValue) { publish (std::make_shared<const Value> (std::move (newValue))); }

    /** Makes a shared value current for every later reader. Writer thread only; never waits. */
    void publish (Pointer newValue)
    {
        jassert (newValue != nullptr);
        retired.push_back (current.exchange (new Pointer (std::move (newValue))));

        // No reader now means none can hold a retired value: every reader that loaded one had
        // announced itself before the exchange that retired it.
        if (readers.load() == 0)
            freeRetired();
    }

private:
    void freeRetired()
    {
        for (auto* holder : retired)
            delete holder;

        retired.clear();
    }

    // Readers pin the holder of the current pointer, never the pointer itself: copying a
    // shared_ptr that another thread replaces would race.
    std::atomic<const Pointer*> current;
    mutable std::atomic<int> readers{0};
    std::vector<const Pointer*> retired;

    JUCE_DECLARE_NON_COPYABLE (SharedSnapshot)
};
} // namespace mirel
