/*
 * Paints slider values freehand. Press and drag set the sliders under the pointer and remember
 * which ones were touched; the release writes those to their notes, refreshes the lane and
 * commits, so a stroke ends in one commit however many sliders it passed.
 */
#include "BinaryData.h"

namespace mirel
{
VelocityEditorPencilOverlay::VelocityEditorPencilOverlay (VelocityEditor& owner)
    : editor (owner)
    , pencilIcon (juce::Drawable::createFromImageData (BinaryData::pencil_svg, BinaryData::pencil_svgSize))
{
    if (pencilIcon != nullptr)
        setDrawableMouseCursor (*this, pencilIcon.get());
}

VelocityEditorPencilOverlay::~VelocityEditorPencilOverlay() = default;

void VelocityEditorPencilOverlay::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        editor.mouseDown (e.getEventRelativeTo (&editor));
        return;
    }

    touchedSliders.clearQuick();
    applyAt (e.getPosition());
    lastPosition = e.getPosition();
}

void VelocityEditorPencilOverlay::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    const auto position = e.getPosition();

    if (position.x == lastPosition.x)
    {
        applyAt (position);
    }
    else
    {
        // Fill the pixels jumped over, so a fast stroke still reaches every slider on its way.
        const auto step = position.x > lastPosition.x ? 1 : -1;

        for (auto x = lastPosition.x + step; x != position.x; x += step)
            applyAt ({x, position.y});
    }

    lastPosition = position;
}

void VelocityEditorPencilOverlay::applyAt (juce::Point<int> position)
{
    const auto height = getHeight();
    // Clamped so that a pointer dragged above or below the lane still paints the value of the
    // nearest edge.
    const auto y = juce::jlimit (0, juce::jmax (0, height), position.y);
    const auto value = editor.pencilValueAt (y, height);

    for (auto* slider : editor.getSliders())
    {
        if (!slider->isVisible() || editor.isExcludedBySelection (*slider))
            continue;

        // The bar's range is relative to its slider, hence the shift by getX(). Its right end is
        // excluded: a bar from 20 to 28 is hit at x 20 but not at x 28, so bars that touch are not
        // both set.
        const auto bar = NoteSlider::getBarBounds (*slider).getHorizontalRange() + slider->getX();
        const auto inside = position.x >= bar.getStart() && position.x < bar.getEnd() && y >= slider->getY()
                            && y <= slider->getBottom();

        if (!inside)
            continue;

        // Set without notification, so the slider's listeners hear nothing during the stroke; a
        // minimum/maximum pair collapses onto the one value.
        if (slider->isTwoValue())
            slider->setMinAndMaxValues (value, value, juce::dontSendNotification);
        else
            slider->setValue (value, juce::dontSendNotification);

        touchedSliders.addIfNotAlreadyThere (slider);
    }

    toFront (false);
}

void VelocityEditorPencilOverlay::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    // A rebuild during the stroke can replace sliders. The lookup compares pointers only, so one
    // that has left the lane is skipped without being dereferenced.
    for (auto* slider : touchedSliders)
        if (editor.getSliders().contains (slider))
            slider->commitToNote();

    touchedSliders.clearQuick();
    editor.refreshSliders();

    if (auto* notes = editor.getNoteEditor())
        notes->commitChanges (1);
}
} // namespace mirel
