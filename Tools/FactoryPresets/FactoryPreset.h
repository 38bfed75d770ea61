#pragma once

#include "phrases/RowSettings.h"

#include <map>
#include <mirel_lib/mirel_lib.h>

/** One factory preset as the maker writes it: where it goes, how the browser lists it and
    what it sets (parameters by id with plain values, the rows, and the phrases from the first
    on; phrases it does not give stay empty). */
struct FactoryPreset
{
    juce::String folder;
    juce::String name;
    juce::String categories;
    juce::String description;
    std::map<juce::String, float> parameters;
    juce::Array<RowSettings> rows;
    juce::Array<mirel::MidiSequence> phrases;

    /** Every factory preset, in folder order. */
    static juce::Array<FactoryPreset> makeAll();

    /** The text of each folder's "_description.txt", by folder name. */
    static std::map<juce::String, juce::String> folderDescriptions();
};
