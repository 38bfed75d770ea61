#pragma once

namespace mirel
{
class VelocityEditor;

/** The value lane's Line tool: a straight line drawn across the sliders sets each one it crosses. */
class VelocityEditorLineOverlay : public juce::Component
{
public:
    explicit VelocityEditorLineOverlay (VelocityEditor& editor);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    VelocityEditor& editor;
    juce::Point<int> lineStart, lineEnd;
    bool mouseIsDown = false;
    bool isDragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelocityEditorLineOverlay)
};
} // namespace mirel
