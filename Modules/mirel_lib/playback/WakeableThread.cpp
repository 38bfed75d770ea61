/*
 * Registers the thread as its own listener, so exit requests wake it.
 */
namespace mirel
{
WakeableThread::WakeableThread (const juce::String& name)
    : juce::Thread (name)
{
    addListener (this);
}

WakeableThread::~WakeableThread() { removeListener (this); }
} // namespace mirel
