#pragma once

namespace mirel
{
/** Colour ids shared by the note grid family (note editor, its background, the value lane and
    the piano roll's bar); the frame's theme fills them, the components only read them. */
namespace NoteGridColourIds
{
    enum Ids : int
    {
        rowStripeColourId = 0x2000060,  ///< rows that are not shaded
        backgroundColourId = 0x2000061, ///< the grid's ground and the shaded rows
        lineColourId = 0x2000062        ///< separating lines and handles
    };
} // namespace NoteGridColourIds
} // namespace mirel
