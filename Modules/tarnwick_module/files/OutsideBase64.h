#pragma once

namespace tarnwick
{
/**
    juce::MemoryBlock::fromBase64Encoding for outside text (chunks, presets, the settings file).
    The framework's form is "<size>.<characters>", and it sizes the block from the number before
    the '.' alone: a damaged text could ask for gigabytes, or, with a negative number, for more
    memory than there is. A size the characters cannot fill (six bits each) is refused, as text
    without a '.' is; everything the framework writes reads as before.
*/
inline bool fromOutsideBase64 (juce::MemoryBlock& block, juce::StringRef text)
{
    const auto dot = juce::CharacterFunctions::find (text.text, (juce::juce_wchar)'.');

    if (dot.isEmpty())
        return false;

    const auto declared = juce::String (text.text, dot).getLargeIntValue();
    const auto numCharacters = static_cast<juce::int64> ((dot + 1).length());

    if (declared < 0 || declared > (numCharacters * 6 + 7) / 8)
        return false;

    return block.fromBase64Encoding (text);
}
} // namespace tarnwick
