#pragma once

namespace tarnwick
{
/** Colour ids of the toasts, filled by the theme look-and-feel after the theme colours. */
namespace ToastColourIds
{
    enum Ids : int
    {
        errorBackgroundColourId = 0x2000020,   ///< the theme's warning colour
        successBackgroundColourId = 0x2000021, ///< the theme's primary colour
        messageBackgroundColourId = 0x2000022, ///< the theme's panel colour
        textColourId = 0x2000023               ///< opaque white, whatever the theme
    };
} // namespace ToastColourIds
} // namespace tarnwick
