/*
 * Copies the note editor's position and size along one axis onto the content whenever the master
 * reports a change or the section is resized. Each such layout ends by placing the playhead line
 * again, because its x is derived from the content's position and width.
 */
namespace mirel
{
ScrollableSection::ScrollableSection (ScrollableNoteEditor& masterToFollow, bool followVertically)
    : master (&masterToFollow)
    , isVertical (followVertically)
{
    setScrollBarsShown (false, false, false, false);
    setWantsKeyboardFocus (false);

    playheadLine.colour = juce::Colour (0xffffffff);
    playheadLine.setOpaque (true);
    playheadLine.setBufferedToImage (true);
    playheadLine.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (playheadLine, 500);

    master->addListener (this);
}

ScrollableSection::~ScrollableSection() { master->removeListener (this); }

void ScrollableSection::setContent (juce::Component* newContent)
{
    // Layout and playhead placement rely on a content being there.
    jassert (newContent != nullptr);

    if (newContent == nullptr)
        return;

    // Held without ownership; an earlier content is not removed, only no longer laid out.
    content = newContent;
    addAndMakeVisible (content);
    resized();
}

void ScrollableSection::setPlayheadPosition (int tick)
{
    // A refused tick is not remembered, so the line stays put; the initial -100 ends here until a
    // real tick arrives.
    if (!isEnabled() || getWidth() == 0 || tick < 0 || content == nullptr)
        return;

    auto* grid = dynamic_cast<MusicGridBase*> (content);

    if (grid == nullptr)
        return;

    const auto length = grid->getLengthInTicks();
    const auto contentWidth = content->getWidth();
    const auto sectionWidth = getWidth();
    auto x = content->getX();

    if (length > 0 && contentWidth > 0)
    {
        const auto x0 = juce::jlimit (0, contentWidth,
                                      juce::roundToInt ((float)contentWidth * ((float)tick / (float)length)));
        // Rounds to whole section pixels, then scales back up: with content 1500 wide, section 500
        // and length 1920, tick 961 gives x0 751, then 250, then an offset of 750.
        x += contentWidth * juce::roundToInt ((float)x0 / (float)contentWidth * (float)sectionWidth)
             / sectionWidth;
    }

    playheadLine.setBounds (x, 0, 1, getHeight());
    playheadLine.toFront (false);
    playheadTick = tick;
}

void ScrollableSection::viewChanged (ScrollableNoteEditor*) { resized(); }

void ScrollableSection::resized()
{
    juce::Viewport::resized();

    if (content == nullptr)
        return;

    // The followed x or y turns negative once the grid is scrolled, which shifts the content
    // equally.
    const auto followed = master->noteEditor.getBounds();

    if (isVertical)
        content->setBounds (0, followed.getY(), getWidth(), followed.getHeight());
    else
        content->setBounds (followed.getX(), 0, followed.getWidth(), juce::jmax (0, getHeight()));

    setPlayheadPosition (playheadTick);
}
} // namespace mirel
