#pragma once

namespace mirel
{
/** Note-slider bars drawn once per colour and height and then copied, for a lane whose thousands
    of sliders share a handful of looks. Copying a bar's image at whole pixels gives the pixels
    filling its rounded rectangle gives, without building a path and an edge table per bar.
    Message thread only. */
class NoteBarImages
{
public:
    /** Draws a rounded bar of the colour into the area: from an image where the graphics draws at
        whole pixels of its own, straight away where it scales. */
    void draw (juce::Graphics&, juce::Rectangle<int> bar, juce::Colour);

    /** Forgets the images (a new phrase brings other colours). */
    void clear() { images.clear(); }

private:
    std::map<std::tuple<juce::uint32, int, int>, juce::Image> images;
};
} // namespace mirel
