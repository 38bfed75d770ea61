#pragma once

#include "phrases/RowSettings.h"

#include <mirel_lib/mirel_lib.h>

/**
    A preset of version 1 of the product, read into the current model: the phrases
    (normally 12), the rows and the fill flag that becomes "input_fill". A file that is
    not a version-1 preset gives a record with valid false, empty lists and fill off.
    Handed by value to Riffloom2AudioProcessor::importVersion1Preset.
*/
struct Version1Preset
{
    bool valid = false;
    juce::Array<mirel::MidiSequence> phrases;
    juce::Array<RowSettings> rows;
    bool fill = false;
};
