namespace mirel
{
namespace
{
    juce::Array<int> positionsBelow (float step, double limit)
    {
        juce::Array<int> positions;

        if (!(step > 0.0f))
            return positions;

        // Positions are taken as k * step rather than a running float sum, so a long phrase can never
        // stall on a sum that stops growing; for the beat lengths in use both are exact.
        for (int k = 0;; ++k)
        {
            auto position = (double)k * (double)step;

            if (position >= limit)
                break;

            positions.add (juce::roundToInt (position));
        }

        return positions;
    }

    float beatTicks (const TimeSignature& signature)
    {
        return signature.denominator > 0 && signature.numerator > 0
                   ? (4.0f / (float)signature.denominator) * 960.0f
                   : 0.0f;
    }
} // namespace

juce::Array<int> TimeSignature::getBeatStarts (int length) const
{
    return positionsBelow (beatTicks (*this), length);
}

juce::Array<int> TimeSignature::getBarStarts (int length) const
{
    return positionsBelow ((float)numerator * beatTicks (*this), length);
}

int TimeSignature::roundUpToBar (int tick) const
{
    auto bar = (float)numerator * beatTicks (*this);

    if (!(bar > 0.0f))
        return tick;

    // The first bar start at or after tick, among the starts getBarStarts lists (k * bar, rounded),
    // found from the bar just before it: every note of a long phrase asks while it is laid out.
    const auto limit = (double)tick + 2.0 * (double)bar;

    for (auto k = juce::jmax (0.0, std::floor ((double)tick / (double)bar) - 1.0);; ++k)
    {
        const auto position = k * (double)bar;

        if (position >= limit)
            return tick;

        if (const auto start = juce::roundToInt (position); start >= tick)
            return start;
    }
}
} // namespace mirel
