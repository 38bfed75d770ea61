#pragma once

namespace mirel
{
/** A button that draws a monochrome SVG icon on an element box.

    The icon must be drawn in opaque black: each paint draws a copy with black replaced by
    the highlighted text colour (on), the text colour (off) or the disabled text colour.
    The button clicks on mouse press, never takes keyboard focus, and hands a right-button
    press to onRightClick instead of pressing. Message thread only. */
class IconButton : public juce::Button
{
public:
    /** svgData is the SVG text, svgSize its length in bytes; margin insets the icon. */
    IconButton (const void* svgData, size_t svgSize, int margin = 5);
    ~IconButton() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Draws the icon only while the toggle state is on. */
    bool iconOnlyWhenOn = false;

    /** Called on a right-button press; the button is not pressed. */
    std::function<void()> onRightClick;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

private:
    std::unique_ptr<juce::Drawable> icon;
    int iconMargin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
} // namespace mirel
