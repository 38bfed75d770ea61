#pragma once

namespace tarnwick
{
/** The current preset in the browser's right column: name, author, categories and
    description. Paints nothing while the record has no name. */
class PresetDisplay : public juce::Component
{
public:
    PresetDisplay();
    ~PresetDisplay() override;

    void setPreset (const PresetRecord& record);
    const PresetRecord& getPreset() const noexcept { return preset; }

    void paint (juce::Graphics&) override;

private:
    PresetRecord preset;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetDisplay)
};
} // namespace tarnwick
