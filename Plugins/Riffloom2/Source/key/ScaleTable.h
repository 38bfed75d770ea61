#pragma once

#include "key/KeySignature.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The fixed catalogue of the 15 scales offered for key lock, the 12 root names, and the key signature of
    every root with every scale (root-major, 180 entries).

    Built and used on the message thread only; the audio thread never touches it.
*/
class ScaleTable
{
public:
    ScaleTable();

    /** A copy of the first scale with this name; an unknown name is logged ("Invalid scale name") and
        gives "Major". */
    Scale getScale (const juce::String& scaleName) const;

    /** Clears both boxes, then adds the root names with item ids 1 to 12 and the scale names with item ids
        1 to 15. */
    void fillComboBoxes (juce::ComboBox& rootBox, juce::ComboBox& scaleBox) const;

    /** The key signature for the combo boxes' item ids; ids that name no entry give "Major" on C. */
    KeySignature getKeySignature (int rootId, int scaleId) const;

    juce::StringArray rootNames;
    juce::Array<Scale> scales;
    juce::Array<KeySignature> keySignatures;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaleTable)
};
