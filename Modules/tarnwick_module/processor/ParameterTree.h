#pragma once

namespace tarnwick
{
/**
    The host parameter tree, without the framework's flush timer.

    The framework's tree copies parameter values into its state tree from a 10 Hz timer on the
    message thread. On Linux, before a host attaches its run loop, that thread is a private one of
    the framework's, and the timer would walk the parameter list while the host's thread is still
    adding to it (construction) and write into the state tree while the host's thread restores
    into it. Every save copies the state through copyState, which flushes under the tree's own
    lock, so nothing needs the timer: it is stopped as soon as the tree exists.
*/
class ParameterTree : public juce::AudioProcessorValueTreeState
{
public:
    /** A tree for the processor, without an undo manager. */
    explicit ParameterTree (juce::AudioProcessor& processor);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterTree)
};
} // namespace tarnwick
