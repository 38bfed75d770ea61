// On its own: the X headers' macros (None, Status, ...) clash with names in the product's headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
// After the module, whose standard headers it takes for granted.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include "QueuedClick.h"

namespace riffloom::test
{
void queueClick (juce::ComponentPeer& peer, juce::Point<int> inPeer)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto window = (::Window)peer.getNativeHandle();
    const auto onScreen = peer.localToGlobal (inPeer.toFloat()).roundToInt();
    static ::Time time = 1;

    for (const auto type : {ButtonPress, ButtonRelease})
    {
        XEvent event{};
        auto& button = event.xbutton;
        button.type = type;
        button.display = display;
        button.window = window;
        button.root = XDefaultRootWindow (display);
        button.time = time += 40;
        button.x = inPeer.x;
        button.y = inPeer.y;
        button.x_root = onScreen.x;
        button.y_root = onScreen.y;
        button.state = type == ButtonPress ? 0 : Button1Mask;
        button.button = Button1;
        button.same_screen = True;
        XSendEvent (display, window, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
                    &event);
    }
}

void handleQueuedWindowEvents()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        XSync (display, False);
    }

    // The framework's own handler reads every event Xlib holds or the connection has, as a plug-in
    // host's run loop calls it.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (ConnectionNumber (display));
}
} // namespace riffloom::test
