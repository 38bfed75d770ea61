#pragma once

namespace mirel
{
/** What every audio-thread MIDI buffer reserves up front: room for a dense block, every held
    note on every row several times over. Buffers that hand their storage on by swapping must
    all reserve the same, or a swap can give a dense block a buffer that has to grow. */
inline constexpr size_t reservedMidiBufferBytes = 64 * 1024;
} // namespace mirel
