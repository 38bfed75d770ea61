/*
 * Reads rectangles of the screen back from the X server into JUCE images, over a connection opened
 * for each grab and closed again before returning, and can store the result as a PNG in the
 * screenshot folder. Pixels are split with the channel masks that come with the grabbed image, so
 * no fixed colour layout is assumed. Windows paint from the message loop, so run it for a while
 * before grabbing.
 */
#include "ScreenCapture.h"

#include "GuiTestSupport.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace riffloom::test
{
namespace
{
    /** One colour channel of a pixel of the display's visual, scaled to 0-255. */
    juce::uint8 channel (unsigned long pixel, unsigned long mask)
    {
        if (mask == 0)
            return 0;

        // A mask of zero has to be gone by here, or the search for its lowest set bit would not
        // end. For a 5-bit channel with mask 0xf800 the shift is 11, and a field of 16 becomes 16
        // * 255 / 31 = 131; the full 31 becomes 255.
        auto shift = 0;
        while (((mask >> shift) & 1) == 0)
            ++shift;

        const auto bits = juce::countNumberOfBits ((juce::uint32) (mask >> shift));
        const auto value = (pixel & mask) >> shift;
        return (juce::uint8) (value * 255 / ((1u << bits) - 1));
    }

    int ignoreError (Display*, XErrorEvent*) { return 0; }
} // namespace

void ignoreXErrorsAsInTheApplication() { XSetErrorHandler (ignoreError); }

juce::Image captureScreen (juce::Rectangle<int> area)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr || area.isEmpty())
    {
        if (display != nullptr)
            XCloseDisplay (display);
        return {};
    }

    XSync (display, False);
    auto* grab =
        XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                   (unsigned int)area.getWidth(), (unsigned int)area.getHeight(), AllPlanes, ZPixmap);
    juce::Image image;

    if (grab != nullptr)
    {
        image = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (grab, x, y);
                pixels.setPixelColour (x, y,
                                       juce::Colour (channel (pixel, grab->red_mask),
                                                     channel (pixel, grab->green_mask),
                                                     channel (pixel, grab->blue_mask)));
            }

        XDestroyImage (grab);
    }

    XCloseDisplay (display);
    return image;
}

juce::File captureScreenToPng (juce::Rectangle<int> area, const juce::String& name)
{
    auto folder = getScreenshotFolder();
    folder.createDirectory();
    auto file = folder.getChildFile (name + ".png");
    // An output stream would append to an existing file, and a failed grab would leave an old
    // picture looking like a new one. After a failed grab the returned file does not exist.
    file.deleteFile();

    const auto image = captureScreen (area);

    if (image.isValid())
    {
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat().writeImageToStream (image, stream);
    }

    return file;
}

void runMessageLoopFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
    {
        pumpMessages();
        juce::Thread::sleep (5);
    }
}
} // namespace riffloom::test
