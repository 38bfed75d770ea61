#pragma once

namespace mirel
{
/** Gives a component a 20 x 20 mouse cursor drawn from an icon: the icon's outline, fitted into
    (2, 2, 16, 16), turned a quarter turn about the centre, stroked in white and filled in black,
    with its hot spot at (2, 2). No drawable gives the normal arrow cursor. Message thread only. */
void setDrawableMouseCursor (juce::Component& component, const juce::Drawable* drawable);

/** The cursor image setDrawableMouseCursor makes for a drawable. */
juce::Image createDrawableCursorImage (const juce::Drawable& drawable);
} // namespace mirel
