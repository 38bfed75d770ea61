/*
 * Turns mouse drags into a clamped y and has the owner lay itself out around each new position.
 */
namespace mirel
{
ResizableBar::ResizableBar (juce::Component& ownerToLayOut)
    : owner (&ownerToLayOut)
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

ResizableBar::~ResizableBar() = default;

void ResizableBar::setLimits (int newMinY, int newMaxY)
{
    minY = newMinY;
    maxY = newMaxY;
}

void ResizableBar::mouseDown (const juce::MouseEvent& e)
{
    if (e.getNumberOfClicks() > 1)
    {
        setBounds (0, 0, 0, 0);
        owner->resized();
    }

    // Taken after the owner's layout, so dragging on from a double-click starts at the bar's new
    // place.
    dragStartY = getY();
}

void ResizableBar::mouseDrag (const juce::MouseEvent& e)
{
    // Distance since the press, not since the last drag: from 200, 150 down with maxY 300 stops at
    // 300.
    auto y = juce::roundToInt (e.position.y - e.mouseDownPosition.y) + dragStartY;
    y = y < minY ? minY : juce::jmin (y, maxY);
    setTopLeftPosition (getX(), y);
    owner->resized();
}

void ResizableBar::paint (juce::Graphics& g)
{
    g.setColour (findColour (lineColourId));
    g.fillRect (getWidth() / 2 - 25, 0, 50, getHeight());
}
} // namespace mirel
