#pragma once

#include "ScreenCapture.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace riffloom::test
{
/** Whether this process has an X server of its own: the test list starts one for each run of the
    tests that open real menus, since on a display shared with other tests their windows take the
    focus, and the framework then closes this process's menus. */
inline bool hasDisplayOfItsOwn()
{
    return juce::SystemStats::getEnvironmentVariable ("RIFFLOOM_OWN_DISPLAY", {}).isNotEmpty();
}

/** A small window of the test process on the display that holds the keyboard focus, as the window
    the user works in does: the framework closes the menus of a process that has none. Keep one
    while menus are open. Message thread only. */
struct FocusedWindow : public juce::Component
{
    FocusedWindow()
    {
        ignoreXErrorsAsInTheApplication(); // the menus are windows on the display too
        setBounds (0, 0, 8, 8);
        addToDesktop (0);
        setVisible (true);

        // The window takes the focus once the server shows it.
        for (int i = 0; i < 100 && !juce::Process::isForegroundProcess(); ++i)
        {
            runMessageLoopFor (10);
            getPeer()->grabFocus();
        }
    }

    ~FocusedWindow() override { removeFromDesktop(); }
};

/** The item of a menu window (or of one of its columns) whose text is given; null when none is. */
inline juce::Component* findMenuItem (juce::Component& window, const juce::String& text)
{
    for (auto* child : window.getChildren())
    {
        if (auto* handler = child->getAccessibilityHandler();
            handler != nullptr && handler->getTitle() == text)
            return child;

        if (auto* found = findMenuItem (*child, text))
            return found;
    }

    return nullptr;
}

/** Whether a pop-up menu (or another modal window) is open. */
inline bool isAMenuOpen() { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }

/** Picks an item of the open menu as the user does, through the framework's own menu windows: each
    text names an item of the front window, one with a submenu opens it, the last is chosen. The
    choice is then carried out by later messages. Returns false when a text is not there. */
inline bool chooseInOpenMenu (const juce::StringArray& path)
{
    for (const auto& text : path)
    {
        auto* window = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        auto* item = window != nullptr ? findMenuItem (*window, text) : nullptr;

        if (item == nullptr
            || !item->getAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::press))
            return false;
    }

    return true;
}
} // namespace riffloom::test
