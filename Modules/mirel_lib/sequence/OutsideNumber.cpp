#include <charconv>

namespace mirel
{
std::optional<double> OutsideNumber::read (const juce::String& text)
{
    const auto* start = text.toRawUTF8();
    const auto* end = start + text.getNumBytesAsUTF8();

    while (start != end && juce::CharacterFunctions::isWhitespace (*start))
        ++start;

    const auto negative = start != end && *start == '-';

    // from_chars takes a minus sign but no plus.
    if (start != end && (*start == '+' || *start == '-'))
        ++start;

    // Without this check from_chars would take the second minus in "--5" and the final negation
    // would return 5.
    if (start != end && (*start == '+' || *start == '-'))
        return std::nullopt;

    double value = 0.0;
    const auto [stop, error] = std::from_chars (start, end, value);

    if (error == std::errc::result_out_of_range)
    {
        // Too small when the exponent is negative, too large otherwise.
        const auto* exponent = std::find_if (start, stop, [] (char c) { return c == 'e' || c == 'E'; });
        // from_chars leaves value untouched on this error, so the result is chosen here: 1e-999
        // becomes 0 and 1e999 the largest double.
        value = exponent + 1 < stop && exponent[1] == '-' ? 0.0 : std::numeric_limits<double>::max();
    }
    else if (error != std::errc() || !std::isfinite (value))
    {
        return std::nullopt;
    }

    return negative ? -value : value;
}

double OutsideNumber::toDouble (const juce::var& value, double fallback)
{
    if (value.isString())
        return read (value.toString()).value_or (fallback);

    const auto number = (double)value;
    return std::isfinite (number) ? number : fallback;
}
} // namespace mirel
