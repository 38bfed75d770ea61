#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The last published copy of a settings tree, for a thread that must not read the live tree.

    The editor writes the "piano_roll" and "editor_settings" trees on the message thread, while a
    host may save the plug-in state from any thread. The snapshot listens to the live tree: every
    change publishes a fresh deep copy, made on the thread that changed the tree. `get` hands out
    that copy, which nobody changes afterwards, under a lock held only to copy the handle.

    The live tree is the owner's member; assigning another tree to it (a host restore) moves the
    snapshot's listener along, and the snapshot republishes.
*/
class SettingsTreeSnapshot : private juce::ValueTree::Listener
{
public:
    /** Starts following the live tree, which must outlive the snapshot. */
    explicit SettingsTreeSnapshot (juce::ValueTree& liveTree);
    ~SettingsTreeSnapshot() override;

    /** The copy made at the live tree's last change; any thread. Treat it as read-only. */
    juce::ValueTree get() const;

private:
    void publish();

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { publish(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { publish(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { publish(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { publish(); }
    void valueTreeRedirected (juce::ValueTree&) override { publish(); }

    juce::ValueTree& live;
    juce::ValueTree published;
    mutable juce::SpinLock lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsTreeSnapshot)
};
