#pragma once

namespace mirel
{
/** Hands the first few repaints that a component and its children ask for while a message is
    handled on to the window at once, and gathers the rest into the one area around them, which
    goes on once the message has returned.

    A window asked to repaint thousands of small areas (one per note of a whole-phrase selection)
    keeps a list that it searches on every addition and then clips every drawing to each area in
    it, which costs the square of the areas; one area costs a plain repaint.

    Install it with juce::Component::setCachedComponentImage; the component is painted as usual,
    without an image of its own. A repaint of the whole component goes on at once. Message thread
    only. */
class GatheredRepaints : public juce::CachedComponentImage, private juce::AsyncUpdater
{
public:
    explicit GatheredRepaints (juce::Component& owner);
    ~GatheredRepaints() override;

    /** The window gets at most this many areas per message. */
    static constexpr int mostSeparateAreas = 64;

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override {}

private:
    void handleAsyncUpdate() override;

    juce::Component& owner;
    int passedOn = 0;
    juce::Rectangle<int> gathered;
    bool handingOn = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GatheredRepaints)
};
} // namespace mirel
