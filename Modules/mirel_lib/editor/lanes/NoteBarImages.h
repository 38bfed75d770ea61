#pragma once

namespace mirel
{
/** Draws note-slider bars for a lane whose thousands of sliders share a handful of colours: the
    straight part of a bar is one plain fill, and its rounded ends are copied from images drawn
    once per colour and width. That gives the pixels filling each bar's rounded rectangle gives,
    without building a path and an edge table per bar. Message thread only. */
class NoteBarImages
{
public:
    /** Draws a rounded bar of the colour into the area: from the kept ends where the graphics
        draws at whole pixels of its own, as one rounded fill where it scales. */
    void draw (juce::Graphics&, juce::Rectangle<int> bar, juce::Colour);

    /** Forgets the images (a new phrase brings other colours). */
    void clear() { ends.clear(); }

private:
    struct Ends
    {
        juce::Image top, bottom;
    };

    const Ends* endsFor (juce::Colour, int width);

    std::map<std::pair<juce::uint32, int>, Ends> ends;
};
} // namespace mirel
