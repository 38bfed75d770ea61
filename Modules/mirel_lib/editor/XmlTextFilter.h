#pragma once

namespace mirel
{
/** A text field's input filter that drops, as they are typed or pasted, the characters XML 1.0
    cannot hold. The state and preset writers leave those out, so without it a name could show
    a character (a pasted control character, as a box) that is gone when it is read back.
    Keeps no state; message thread, as text fields are. */
class XmlTextFilter : public juce::TextEditor::InputFilter
{
public:
    /** Tab, line feed, carriage return and everything from U+0020 except surrogates, U+FFFE and U+FFFF. */
    static bool isXmlCharacter (juce::juce_wchar character) noexcept;

    /** The text without the characters XML cannot hold. */
    static juce::String removeNonXmlCharacters (const juce::String& text);

    /** Gives the field this filter in place of any it had. */
    static void applyTo (juce::TextEditor& field);

    juce::String filterNewText (juce::TextEditor&, const juce::String& newInput) override;
};
} // namespace mirel
