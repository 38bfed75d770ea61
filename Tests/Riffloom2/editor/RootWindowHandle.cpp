// On its own: the X headers' macros (None, Status, ...) clash with names in the product's headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "RootWindowHandle.h"

void* getRootWindowHandle()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    return (void*)juce::X11Symbols::getInstance()->xDefaultRootWindow (display);
}
