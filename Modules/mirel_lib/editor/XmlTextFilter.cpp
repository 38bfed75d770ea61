/*
 * Copies text character by character, leaving out what XML cannot hold, whenever something is
 * inserted into a filtered text field.
 */
namespace mirel
{
bool XmlTextFilter::isXmlCharacter (juce::juce_wchar character) noexcept
{
    const auto c = (juce::uint32)character;
    return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd)
           || (c >= 0x10000 && c <= 0x10ffff);
}

juce::String XmlTextFilter::removeNonXmlCharacters (const juce::String& text)
{
    juce::String kept;

    for (auto p = text.getCharPointer(); !p.isEmpty();)
        if (const auto c = p.getAndAdvance(); isXmlCharacter (c))
            kept += c;

    return kept;
}

void XmlTextFilter::applyTo (juce::TextEditor& field)
{
    // One instance serves all fields because the filter has no state; false leaves ownership here,
    // so no field deletes it.
    static XmlTextFilter shared;
    field.setInputFilter (&shared, false);
}

juce::String XmlTextFilter::filterNewText (juce::TextEditor&, const juce::String& newInput)
{
    return removeNonXmlCharacters (newInput);
}
} // namespace mirel
