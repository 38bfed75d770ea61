/*
 * Dims the parent, places a titled panel on it and decides what a click outside that panel does.
 * layoutPanel() stores panelBounds, which both the content area and the click test read, so it
 * must run before either is used.
 */
namespace tarnwick
{
ModalWindow::ModalWindow()
{
    addAndMakeVisible (panel);
    setTitle ("Modal Window");
}

ModalWindow::~ModalWindow() = default;

void ModalWindow::setTitle (const juce::String& newTitle)
{
    title = newTitle;
    panel.setName (title);
}

void ModalWindow::layoutPanel (int contentHeight)
{
    const auto panelWidth = 340 + 2 * margin;
    const auto panelHeight = contentHeight + 2 * margin + headerHeight;
    const auto shown = mirel::ShownArea::of (*this);
    const auto x = shown.getX() + shown.getWidth() / 2 - panelWidth / 2;
    auto y = shown.getY() + 100;

    // Content 180 makes a panel 270 high (180 + 40 + 50), so a shown height of 370 or less centres
    // it.
    if (100 + panelHeight >= shown.getHeight())
        y = shown.getY() + shown.getHeight() / 2 - panelHeight / 2;

    panelBounds = {x, y, panelWidth, panelHeight};
    panel.setBounds (panelBounds);
}

void ModalWindow::visibilityChanged()
{
    if (isVisible())
        resized();
}

juce::Rectangle<int> ModalWindow::getContentBounds() const
{
    // Before the first layout panelBounds is empty; the limits below keep the size at 0 instead of
    // negative.
    const auto area = panelBounds.withTrimmedTop (headerHeight);
    return {area.getX() + margin, area.getY() + margin, juce::jmax (0, area.getWidth() - 2 * margin),
            juce::jmax (0, area.getHeight() - 2 * margin)};
}

void ModalWindow::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xbb000000)); }

void ModalWindow::mouseDown (const juce::MouseEvent& e)
{
    if (panelBounds.contains (e.getPosition()))
        return;

    if (closeOnOutsideClick)
        setVisible (false);
    else
        getLookAndFeel().playAlertSound();
}
} // namespace tarnwick
