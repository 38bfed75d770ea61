#pragma once

/** The colour ids that a theme fills, shared by the in-house widgets (which only read them)
    and the frame's theme look-and-feel (which stores the theme's colours under them).
    None has a default: until a theme is applied they read as the framework's fallback. */
namespace ThemeColourIds
{
enum Ids : int
{
    primaryColourId = 0x5000000,               ///< "theme.primary"
    elementColourId = 0x5000001,               ///< "elements.element"
    elementBorderColourId = 0x5000002,         ///< "elements.elementborder"
    disabledElementColourId = 0x5000003,       ///< "elements.disabledelement"
    disabledElementBorderColourId = 0x5000004, ///< "elements.disabledelementborder"
    textColourId = 0x5000005,                  ///< "text.text"
    highlightedTextColourId = 0x5000006,       ///< "text.highlightedtext"
    disabledTextColourId = 0x5000007,          ///< "text.disabledtext"
    backgroundColourId = 0x5000008,            ///< "background.background"
    panelColourId = 0x5000009,                 ///< "background.panel"
    warningColourId = 0x8000010,               ///< "theme.warning"
    secondaryColourId = 0x8000017,             ///< "theme.secondary"
    tertiaryColourId = 0x8000018,              ///< "theme.tertiary"
    pluginNameColourId = 0x8000053,            ///< "text.pluginname"
    sliderKnobColourId = 0x8000060,            ///< "slider.knob"
    sliderRingColourId = 0x8000061,            ///< "slider.ring"
    sliderDotColourId = 0x8000062,             ///< "slider.dot"
    sliderTrackColourId = 0x8000063,           ///< "slider.track"
    sliderTrackBackgroundColourId = 0x8000064, ///< "slider.trackbackground"
    whiteKeyColourId = 0x8000090,              ///< "pianoroll.whitekey"
    blackKeyColourId = 0x8000091,              ///< "pianoroll.blackkey"
    whiteRowColourId = 0x8000092,              ///< "pianoroll.whiterow"
    blackRowColourId = 0x8000093               ///< "pianoroll.blackrow"
};
} // namespace ThemeColourIds
