#pragma once

namespace mirel
{
/**
    A juce::Array for the audio thread that keeps the storage of `reserved` elements for good,
    once reserved with ensureStorageAllocated (reserved).

    juce::Array grows to half as much again as asked (plus a little) and, after a removal, shrinks
    to its floor; the floor is therefore that grown size, or the first removal would shrink the
    reserved storage and a later add regrow it.
*/
template <typename Element, int reserved>
using ReservedArray = juce::Array<Element, juce::DummyCriticalSection, (reserved + reserved / 2 + 8) & ~7>;
} // namespace mirel
