#include "processor/SettingsTreeSnapshot.h"

SettingsTreeSnapshot::SettingsTreeSnapshot (juce::ValueTree& liveTree)
    : live (liveTree)
{
    live.addListener (this);
    publish();
}

SettingsTreeSnapshot::~SettingsTreeSnapshot() { live.removeListener (this); }

juce::ValueTree SettingsTreeSnapshot::get() const
{
    const juce::SpinLock::ScopedLockType scope (lock);
    return published;
}

void SettingsTreeSnapshot::publish()
{
    // The copy is made outside the lock; only the handle swap is guarded, so a reader never
    // waits for a deep copy.
    auto copy = live.createCopy();
    const juce::SpinLock::ScopedLockType scope (lock);
    std::swap (published, copy);
}
