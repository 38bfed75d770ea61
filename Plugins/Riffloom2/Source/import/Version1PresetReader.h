#pragma once

#include "import/Version1Preset.h"

/**
    Reads the text of one version-1 preset file into a Version1Preset: 12 phrases with eight
    controller lanes each, the 17 rows version 1 had, and the fill flag. The file is outside
    input: every time is computed without overflow and every value is clamped to what the
    editors allow; a missing or negative speed reads as 1/16 steps and missing steps as 16,
    so such a file gives one bar per phrase. Text that is not XML with a "riffloom" root
    gives the invalid record.

    Make a new reader for every file. Any thread; touches no file, processor or editor.
*/
class Version1PresetReader
{
public:
    Version1Preset read (const juce::String& fileText);

private:
    void readParams();
    void readSequences();
    mirel::MidiSequence readSequence (const juce::XmlElement& element) const;
    void makeDefaultRows();

    mirel::ControllerLane::LaneType getLaneType (int lane) const;
    int toTicks (juce::int64 units) const;

    std::unique_ptr<juce::XmlElement> document;
    float speedFactor = -1.0f;
    int steps = -1;
    juce::Array<int> controllerNumbers;
    juce::Array<mirel::MidiSequence> phrases;
    juce::Array<RowSettings> rows;
    bool fill = true;
};
