#pragma once

#include "phrases/RowSettings.h"

namespace riffloom::test
{
/** A row of the given trigger type and value, with its channel, transpose and octave. */
inline RowSettings makeRow (RowTriggerType type, int value, int channel = 1, int transpose = 0,
                            int octave = 0)
{
    RowSettings row;
    row.type = (int)type;
    row.value = value;
    row.channel = channel;
    row.transpose = transpose;
    row.octave = octave;
    return row;
}
} // namespace riffloom::test
