/*
 * Darkens what lies beneath it while clicks pass through.
 */
namespace mirel
{
BlackBox::BlackBox() { setInterceptsMouseClicks (false, false); }

void BlackBox::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black.withAlpha ((juce::uint8)178)); }
} // namespace mirel
