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
    gathered.clear();
    return true;
}

bool GatheredRepaints::invalidate (const juce::Rectangle<int>& area)
{
    if (handingOn)
        return true;

    gathered.push_back (area);
    triggerAsyncUpdate();
    return false;
}

void GatheredRepaints::handleAsyncUpdate()
{
    const auto areas = std::exchange (gathered, {});
    const juce::ScopedValueSetter<bool> passing (handingOn, true);

    if ((int)areas.size() <= mostSeparateAreas)
    {
        for (const auto& area : areas)
            owner.repaint (area);

        return;
    }

    juce::Rectangle<int> around;

    for (const auto& area : areas)
        around = around.getUnion (area);

    owner.repaint (around);
}
} // namespace mirel
