#pragma once

namespace mirel
{
/** The five-pixel handle between the note grid and the lane area. Dragging it moves it
    vertically within its limits and lays its owner out again; a double-click gives it no size,
    which tells the owner to use its default lane height. Message thread only. */
class ResizableBar : public juce::Component
{
public:
    /** Read from the theme: the piano roll's line colour (PianoRoll::lineColourId). */
    static constexpr int lineColourId = 0x2000062;

    explicit ResizableBar (juce::Component& owner);
    ~ResizableBar() override;

    /** The smallest and largest y a drag may give the bar. */
    void setLimits (int minY, int maxY);
    int getMinY() const noexcept { return minY; }
    int getMaxY() const noexcept { return maxY; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    int dragStartY = 0;
    int minY = 0;
    int maxY = 0;
    juce::Component* owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResizableBar)
};
} // namespace mirel
