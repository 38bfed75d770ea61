/*
 * Turns one press, drag and release into a straight ramp of values. The press stores where the
 * line starts, each drag moves its end and repaints the dashed preview, and sliders and notes stay
 * untouched until the release. Then the sliders that the line crosses take the value at the height
 * of the crossing, and the whole ramp is committed once.
 */
namespace mirel
{
VelocityEditorLineOverlay::VelocityEditorLineOverlay (VelocityEditor& owner)
    : editor (owner)
{
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
}

void VelocityEditorLineOverlay::paint (juce::Graphics& g)
{
    if (!mouseIsDown || !isDragging)
        return;

    const float dashes[] = {4.0f, 4.0f};
    g.setColour (findColour (ThemeColourIds::textColourId));
    g.drawDashedLine (juce::Line<int> (lineStart, lineEnd).toFloat(), dashes, 2, 2.0f);
}

void VelocityEditorLineOverlay::mouseDown (const juce::MouseEvent& e)
{
    // Handed on before mouseIsDown is set, so a right-button press starts no line.
    if (e.mods.isRightButtonDown())
    {
        editor.mouseDown (e.getEventRelativeTo (&editor));
        return;
    }

    mouseIsDown = true;
    lineStart = e.getPosition();
    lineEnd = lineStart;
    repaint();
}

void VelocityEditorLineOverlay::mouseDrag (const juce::MouseEvent& e)
{
    if (!mouseIsDown)
        return;

    isDragging = true;
    lineEnd = e.getPosition();
    repaint();
}

void VelocityEditorLineOverlay::mouseUp (const juce::MouseEvent&)
{
    if (mouseIsDown && isDragging)
    {
        const auto height = (float)getHeight();
        const auto range = editor.getRowRange();
        const auto start = (float)range.getStart();
        const auto end = (float)range.getEnd();
        const juce::Line<float> drawn (lineStart.toFloat(), lineEnd.toFloat());

        for (auto* slider : editor.getSliders())
        {
            if (editor.isExcludedBySelection (*slider))
                continue;

            const auto c = (float)(slider->getX() + slider->getWidth() / 2);
            juce::Point<float> crossing;

            // A slider whose centre column lies beyond either end of the line keeps its value.
            if (!drawn.intersects ({c, 0.0f, c, height}, crossing))
                continue;

            // The top gives the range's end and the bottom its start: with a range of 1 to 127 and
            // a height of 100, a crossing at y 50 gives 1 - 126 * (50 - 100) / 100 = 64.
            const auto value = height > 0.0f
                                   ? juce::roundToInt (start - (end - start) * (crossing.y - height) / height)
                                   : (int)start;

            if (slider->isTwoValue())
                slider->setMinAndMaxValues (value, value, juce::dontSendNotification);
            else
                slider->setValue (value, juce::dontSendNotification);

            slider->commitToNote();
        }

        editor.refreshSliders();

        if (auto* notes = editor.getNoteEditor())
            notes->commitChanges (1);

        toFront (false);
    }

    mouseIsDown = false;
    isDragging = false;
    repaint();
}
} // namespace mirel
