#include <gtest/gtest.h>
#include <mirel_lib/mirel_lib.h>

TEST (RoundedBoxImages, DrawTheSamePixelsAsFillingEachBox)
{
    // Boxes drawn as components draw them, in their own coordinates at whole-pixel origins, side
    // by side over a picture with every shade (so at every place of a window), onto both kinds
    // of picture a window or a screenshot paints into, at whole pixels and scaled: the lane's
    // bars and the note grid's note bodies, with the sizes either side of the limits past which
    // they are filled as before.
    struct Case
    {
        float corner;
        int maximumWidth;
        std::vector<juce::Point<int>> sizes;
    };

    const Case cases[] = {
        {2.0f, 16, {{8, 3}, {8, 4}, {8, 7}, {8, 50}, {8, 127}}},
        {mirel::NoteEditor::Note::cornerSize,
         mirel::NoteEditor::Note::widestKeptBody,
         {{1, 6}, {1, 13}, {2, 9}, {3, 24}, {4, 6}, {4, 17}, {1, 5}, {5, 13}, {12, 9}}},
    };

    const juce::Colour colours[] = {juce::Colour (0xff3470b7), juce::Colour (0x4ce03c26),
                                    juce::Colour (0xc8f0f0f0)};

    for (const auto& c : cases)
    {
        for (const auto format : {juce::Image::RGB, juce::Image::ARGB})
        {
            for (const auto scale : {1.0f, 0.5f})
            {
                mirel::RoundedBoxImages images (c.corner, c.maximumWidth);
                const auto paint = [&] (bool fromImages)
                {
                    juce::Image image (format, 2100, 300, true);
                    juce::Graphics g (image);
                    g.setGradientFill (
                        {juce::Colours::black, 0.0f, 0.0f, juce::Colours::orange, 2100.0f, 300.0f, false});
                    g.fillAll();
                    g.addTransform (juce::AffineTransform::scale (scale));
                    int colourIndex = 0;

                    for (const auto size : c.sizes)
                    {
                        for (int y = 0; y + size.y <= 300; y += size.y + 1)
                        {
                            // A path filled up to the picture's last column covers it differently.
                            for (int x = y % (size.x + 1); x + size.x < 2100; x += size.x + 1)
                            {
                                const juce::Graphics::ScopedSaveState saved (g);
                                const auto colour = colours[colourIndex++ % 3];
                                g.setOrigin (x, y);

                                if (fromImages)
                                {
                                    images.draw (g, {size.x, size.y}, colour);
                                }
                                else
                                {
                                    g.setColour (colour);
                                    g.fillRoundedRectangle (0.0f, 0.0f, (float)size.x, (float)size.y,
                                                            c.corner);
                                }
                            }
                        }
                    }

                    return image;
                };

                const auto filled = paint (false);
                const auto copied = paint (true);
                int differing = 0;

                for (int y = 0; y < filled.getHeight(); ++y)
                    for (int x = 0; x < filled.getWidth(); ++x)
                        differing += filled.getPixelAt (x, y) != copied.getPixelAt (x, y) ? 1 : 0;

                EXPECT_EQ (differing, 0)
                    << "corner " << c.corner << " format " << (int)format << " scale " << scale;
            }
        }
    }
}
