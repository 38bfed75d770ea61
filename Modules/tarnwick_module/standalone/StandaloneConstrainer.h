#pragma once

namespace tarnwick
{
class StandaloneContentComponent;

/**
    Applies the editor's own size limits to the standalone window: the window's content
    border is taken off, the editor's constrainer checks what is left, the border is put
    back, and the edge opposite the one being dragged stays where it was. Without an editor
    that has a constrainer it behaves like the framework's default.
*/
class StandaloneConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    /** The content whose editor is asked; nullptr until the window has one. */
    void setContent (StandaloneContentComponent* newContent) noexcept { content = newContent; }

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                      const juce::Rectangle<int>& limits, bool stretchingTop, bool stretchingLeft,
                      bool stretchingBottom, bool stretchingRight) override;

private:
    StandaloneContentComponent* content = nullptr;
};
} // namespace tarnwick
