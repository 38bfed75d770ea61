namespace tarnwick
{
ParameterTree::ParameterTree (juce::AudioProcessor& owner)
    : juce::AudioProcessorValueTreeState (owner, nullptr)
{
    // The timer is a private base of the framework's tree; the cast notation reaches it.
    ((juce::Timer&)*this).stopTimer();
}
} // namespace tarnwick
