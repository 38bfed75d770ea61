#pragma once

namespace mirel
{
/** A titled box that groups controls, optionally collapsible by a click on its header.

    The title is the component's name (setName updates it). The face is drawn through
    Panel::LookAndFeelMethods; the separator line and the collapse arrow are drawn here.
    Subclasses place their content in layoutContent(), inside getContentBounds().
    Message thread only. */
class Panel : public juce::Component, public juce::ComponentListener
{
public:
    enum ColourIds
    {
        panelColourId = 0x8000020,     ///< the panel face
        backgroundColourId = 0x8000021 ///< the one-pixel frame around the face
    };

    /** Implemented by the look-and-feel that draws panels. */
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual void drawPanel (juce::Graphics&, juce::Rectangle<int> bounds, juce::Component& panel) = 0;
    };

    Panel();
    ~Panel() override;

    /** The height the panel wants in a vertical stack; 0 here. */
    virtual int getPreferredHeight();

    /** Places the content; called at the end of every resized(). Does nothing here. */
    virtual void layoutContent();

    /** The y where content starts: below the title line when the panel has a name. */
    int getContentTop() const;

    /** The content area inside the margins, optionally in the parent's coordinates. */
    juce::Rectangle<int> getContentBounds (bool relativeToParent) const;

    /** A 25 x 20 slot in the header for small buttons, counted from the right edge. */
    juce::Rectangle<int> getHeaderButtonBounds (int index, bool relativeToParent) const;

    /** True only for a collapsible panel whose header was clicked an odd number of times. */
    bool isCollapsed() const;

    void resized() override;
    void paint (juce::Graphics&) override;

    /** A press in the header band (y below 50) flips the collapsed flag, then calls
        onCollapseToggled; this happens even when the panel is not collapsible. */
    void mouseDown (const juce::MouseEvent&) override;

    void componentNameChanged (juce::Component&) override;

    /** Recolours the collapse arrows, so a new theme reaches them. */
    void lookAndFeelChanged() override;
    void colourChanged() override;

    std::function<void()> onCollapseToggled;
    bool collapsed = false;
    bool collapsible = false;

protected:
    juce::Label titleLabel;
    int margin = 20;
    int titleLineY = 42;

private:
    void refreshCollapseIcons();

    static constexpr int headerHeight = 50;

    std::unique_ptr<juce::Drawable> expandIcon, collapseIcon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
};
} // namespace mirel
