namespace mirel
{
GatheredRepaints::GatheredRepaints (juce::Component& c)
    : owner (c)
{
}

GatheredRepaints::~GatheredRepaints() { cancelPendingUpdate(); }

void GatheredRepaints::paint (juce::Graphics& g) { owner.paintEntireComponent (g, false); }

bool GatheredRepaints::invalidateAll()
{
    // Everything gathered lies inside the component.
    gathered = {};
    return true;
}

bool GatheredRepaints::invalidate (const juce::Rectangle<int>& area)
{
    if (handingOn)
        return true;

    // The first few go on at once, so that a small edit is painted as soon as without gathering;
    // the message after this one starts counting again.
    triggerAsyncUpdate();

    if (passedOn < mostSeparateAreas - 1)
    {
        ++passedOn;
        return true;
    }

    gathered = gathered.getUnion (area);
    return false;
}

void GatheredRepaints::handleAsyncUpdate()
{
    passedOn = 0;
    const auto around = std::exchange (gathered, {});
    const juce::ScopedValueSetter<bool> passing (handingOn, true);

    if (!around.isEmpty())
        owner.repaint (around);
}
} // namespace mirel
