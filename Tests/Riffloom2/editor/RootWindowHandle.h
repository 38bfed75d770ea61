#pragma once

/** The X display's root window, for a test window without a native window of its own: the
    framework shows mouse cursors in a peer's native window, and the root window takes them
    harmlessly. */
void* getRootWindowHandle();
