/*
 * Normalises a repeat on construction; a Sync count of 113 yields the 1/8d rate.
 */
namespace mirel
{
NoteRepeat::NoteRepeat (int styleToUse, int countToUse)
    : style (styleToUse)
    , count (styleToUse == None ? 0 : countToUse)
{
    if (style == Sync)
        rate = NoteLength::fromId (count);
}
} // namespace mirel
