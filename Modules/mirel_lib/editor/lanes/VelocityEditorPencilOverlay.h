#pragma once

namespace mirel
{
class VelocityEditor;

/** The value lane's Pencil tool: sets every slider the pointer passes to the value under it. */
class VelocityEditorPencilOverlay : public juce::Component
{
public:
    explicit VelocityEditorPencilOverlay (VelocityEditor& editor);
    ~VelocityEditorPencilOverlay() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void applyAt (juce::Point<int> position);

    VelocityEditor& editor;
    juce::Point<int> lastPosition;
    juce::Array<NoteSlider*> touchedSliders;
    std::unique_ptr<juce::Drawable> pencilIcon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelocityEditorPencilOverlay)
};
} // namespace mirel
