/*
 * Renders an icon's outline into a small image and installs that as a component's mouse cursor.
 */
namespace mirel
{
juce::Image createDrawableCursorImage (const juce::Drawable& drawable)
{
    auto path = drawable.getOutlineAsPath();
    const juce::Rectangle<float> square (2.0f, 2.0f, 16.0f, 16.0f);

    // An empty outline has no size to scale from, so it is left alone and the image stays
    // transparent.
    if (!path.isEmpty())
        path.applyTransform (path.getTransformToScaleToFit (square, true, juce::Justification::centred));

    // A quarter turn in radians about (10, 10), the centre of both the square and the image, so
    // the shape stays inside the square.
    path.applyTransform (juce::AffineTransform::rotation (1.5708f, 10.0f, 10.0f));

    juce::Image image (juce::Image::ARGB, 20, 20, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    // Stroked before filling: the fill covers the inner half of the 2 pixel stroke and leaves a
    // white rim about 1 pixel wide.
    g.strokePath (path, juce::PathStrokeType (2.0f));
    g.setColour (juce::Colours::black);
    g.fillPath (path);
    return image;
}

void setDrawableMouseCursor (juce::Component& component, const juce::Drawable* drawable)
{
    if (drawable == nullptr)
    {
        component.setMouseCursor (juce::MouseCursor::NormalCursor);
        return;
    }

    component.setMouseCursor (juce::MouseCursor (
        juce::ScaledImage (createDrawableCursorImage (*drawable), 1.0), juce::Point<int> (2, 2)));
}
} // namespace mirel
