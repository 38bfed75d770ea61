/*
 * Turns a presets tree node into a plain record, properties the node lacks becoming empty text, 0
 * or false.
 */
namespace tarnwick
{
PresetRecord::PresetRecord (const juce::ValueTree& node)
    : name (node[ids::name].toString())
    , index (static_cast<int> (node[ids::presetIndex]))
    , isFactory (static_cast<bool> (node[ids::factory]))
    , author (node[ids::author].toString())
    , path (node[ids::path].toString())
    , description (node[ids::description].toString())
{
    categories.addTokens (node[ids::categories].toString(), ",", {});
    // Trimmed before sorting: " B" from "A, B" would otherwise come before "A".
    categories.trim();
    categories.sort (false);
}
} // namespace tarnwick
