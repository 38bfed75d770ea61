#pragma once

namespace tarnwick
{
class StandaloneContentComponent;

/**
    Applies the editor's own size limits to the standalone window: the window's content
    border is taken off, the editor's constrainer checks what is left, the border is put
    back, and the edge opposite the one being dragged stays where it was. A dragged edge stops
    at the work area of the window's display, and the window is never larger than that area
    (the editor then scrolls inside it). Without an editor that has a constrainer it behaves
    like the framework's default. From the start to the end of a drag the content passes the
    window's new size on to the editor.
*/
class StandaloneConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    /** The content whose editor is asked; nullptr until the window has one. */
    void setContent (StandaloneContentComponent* newContent) noexcept { content = newContent; }

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                      const juce::Rectangle<int>& limits, bool stretchingTop, bool stretchingLeft,
                      bool stretchingBottom, bool stretchingRight) override;
    void resizeStart() override;
    void resizeEnd() override;

private:
    StandaloneContentComponent* content = nullptr;
};
} // namespace tarnwick
