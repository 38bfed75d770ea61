#pragma once

namespace mirel
{
/** Draws filled rounded boxes for editors whose thousands of notes or bars share a handful of
    colours and widths: the straight part of a box is one plain fill, and its rounded top and
    bottom ends are copied from images drawn once per colour and width. That gives the pixels
    filling each box's rounded rectangle gives, without building a path and an edge table per
    box. Message thread only. */
class RoundedBoxImages
{
public:
    /** For boxes with the given corner size; wider boxes than the given width are filled as
        before, so that a zoomed-in phrase does not keep an image per width. */
    RoundedBoxImages (float cornerSize, int maximumWidth);

    /** Draws a rounded box of the colour into the area: from the kept ends where the graphics
        draws at whole pixels of its own, as one rounded fill where it scales. */
    void draw (juce::Graphics&, juce::Rectangle<int> box, juce::Colour);

    /** Forgets the images (a new phrase brings other colours). */
    void clear() { ends.clear(); }

private:
    struct Ends
    {
        juce::Image top, bottom;
    };

    const Ends* endsFor (juce::Colour, int width);
    void fill (juce::Graphics&, juce::Rectangle<int> box, juce::Colour) const;

    const float cornerSize;
    const int endHeight, maximumWidth;
    std::map<std::pair<juce::uint32, int>, Ends> ends;
};
} // namespace mirel
