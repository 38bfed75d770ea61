/*
 * Fixes the exact strings under which host parameters and the nodes and properties of the state
 * tree are stored, so that code writing them and code reading them can share one spelling.
 * Parameter ids are plain C strings, while tree and property names are juce::Identifier objects,
 * whose text is pooled, so two made from the same word compare equal. A C++ constant can be
 * renamed freely, but changing a quoted string cuts the link to values already saved under it.
 * Being inline, each constant is one object for the whole program, however many source files
 * include the header.
 */
#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The product's saved and host-visible names: parameter ids exactly as hosts and
    presets store them. */
namespace RiffloomIds
{
namespace Parameters
{
    // These are bare pointers, so == between two ids compares addresses; compare the text through
    // juce::String instead. The same word is also Generation::enable, which is a tree property and
    // not this parameter.
    inline constexpr const char* enable = "enable";
    inline constexpr const char* keyswitchEnable = "keyswitch_enable";
    inline constexpr const char* keyswitchHold = "keyswitch_hold";
    inline constexpr const char* keyswitchRetrigger = "keyswitch_retrigger";
    inline constexpr const char* keyswitchRange = "keyswitch_range";
    inline constexpr const char* inputLatch = "input_latch";
    inline constexpr const char* inputFill = "input_fill";
    // Its choices count from 0 in InputRetriggerMode order, so index 2 is NoteOn and index 4 is
    // AllNotesOff. Inserting an enumerator in the middle would shift the meaning of the later
    // indices.
    inline constexpr const char* inputRetrigger = "input_retrigger";
    inline constexpr const char* inputCcPassthrough = "input_cc_passthrough";
    inline constexpr const char* lockToKey = "lock_to_key";
    inline constexpr const char* swingAmount = "swing_amount";
    inline constexpr const char* internal = "internal";
    inline constexpr const char* dawTransportOnly = "daw_transport_only";
    inline constexpr const char* randomVelocity = "random_velocity";
    inline constexpr const char* velocityScaleLow = "velocity_scale_low";
    inline constexpr const char* velocityScaleHigh = "velocity_scale_high";
    inline constexpr const char* notePassthrough = "note_passthrough";
    inline constexpr const char* velocityPassthrough = "velocity_passthrough";
    // From here to generationOctaveChance the ids start with "g_", and the rest need not match the
    // constant: generationMode is "g_note_mode", not "g_mode". Use the constant and don't build
    // the string from its name.
    inline constexpr const char* generationPolyphony = "g_note_polyphony";
    inline constexpr const char* generationMode = "g_note_mode";
    inline constexpr const char* generationChordDensity = "g_chord_density";
    inline constexpr const char* generationNoteDensity = "g_note_density";
    inline constexpr const char* generationNoteLength = "g_note_length";
    inline constexpr const char* generationNoteLengthVariation = "g_note_length_variation";
    // The two ends of a range are separate parameters, and a host sets parameters one at a time,
    // so the ends can change at different moments.
    inline constexpr const char* generationNoteChanceMin = "g_note_chance_min";
    inline constexpr const char* generationNoteChanceMax = "g_note_chance_max";
    inline constexpr const char* generationVelocityMin = "g_velocity_min";
    inline constexpr const char* generationVelocityMax = "g_velocity_max";
    inline constexpr const char* generationTransposeMin = "g_transpose_min";
    inline constexpr const char* generationTransposeMax = "g_transpose_max";
    inline constexpr const char* generationTransposeChance = "g_transpose_chance";
    inline constexpr const char* generationOctaveMin = "g_octave_min";
    inline constexpr const char* generationOctaveMax = "g_octave_max";
    inline constexpr const char* generationOctaveChance = "g_octave_chance";
    // This id begins with the whole of "note_passthrough", which is another parameter, so ids must
    // be matched in full and not by prefix.
    inline constexpr const char* notePassthroughScale = "note_passthrough_scale";
    inline constexpr const char* noteOutputRangeLow = "note_output_range_low";
    inline constexpr const char* noteOutputRangeHigh = "note_output_range_high";
} // namespace Parameters

/** The row list: "riffloom_rows" holding one "riffloom_row" per row. */
namespace Rows
{
    // The list and its rows differ by a single letter, "riffloom_rows" against "riffloom_row".
    // ValueTree types become tag names when a tree is written as XML, so they must stay valid XML
    // names, without spaces.
    inline const juce::Identifier riffloomRows{"riffloom_rows"};
    inline const juce::Identifier riffloomRow{"riffloom_row"};
    inline const juce::Identifier transpose{"transpose"};
    inline const juce::Identifier octave{"octave"};
    inline const juce::Identifier channel{"channel"};
    inline const juce::Identifier type{"type"};
    inline const juce::Identifier value{"value"};
    // Equal to Keys::name and State::laneName. Only the tree that holds the property tells which
    // name is meant.
    inline const juce::Identifier name{"name"};
    inline const juce::Identifier colour{"colour"};
    inline const juce::Identifier muted{"muted"};
    inline const juce::Identifier generationLock{"generation_lock"};
} // namespace Rows

/** The key signature: "key_signature" with its "scale" child. */
namespace Keys
{
    inline const juce::Identifier keySignature{"key_signature"};
    inline const juce::Identifier name{"name"};
    inline const juce::Identifier root{"root"};
    // Names a child tree, so it is found with getChildWithName; asking for a property that isn't
    // there gives a void var.
    inline const juce::Identifier scale{"scale"};
    inline const juce::Identifier intervals{"intervals"};
} // namespace Keys

/** The controller-lane generation settings: a "generation" tree with one "cc_generator" child per
    controller lane, in lane order. */
namespace Generation
{
    inline const juce::Identifier generation{"generation"};
    // A lane is known by its position: the third lane is child index 2, so removing the first
    // child would move that lane's settings to index 1.
    inline const juce::Identifier ccGenerator{"cc_generator"};
    inline const juce::Identifier enable{"enable"};
    inline const juce::Identifier density{"density"};
    inline const juce::Identifier rangeMin{"range_min"};
    inline const juce::Identifier rangeMax{"range_max"};
} // namespace Generation

/** The phrase manager's controller types: "controller_types" with one "controller_type" per type. */
namespace Controllers
{
    inline const juce::Identifier controllerTypes{"controller_types"};
} // namespace Controllers
/** The product's trees under the state root and the few properties the processor writes itself (a phrase's
    own "sequence" tree uses mirel::ids). */
namespace State
{
    inline const juce::Identifier sequences{"sequences"};
    inline const juce::Identifier current{"current"};
    inline const juce::Identifier playback{"playback"};
    inline const juce::Identifier settings{"settings"};
    inline const juce::Identifier swing{"swing"};
    inline const juce::Identifier rate{"rate"};
    // The same identifier as Generation::generation; the two strings have to change together.
    inline const juce::Identifier generation{"generation"};
    inline const juce::Identifier pianoRoll{"piano_roll"};
    inline const juce::Identifier editorSettings{"editor_settings"};
    inline const juce::Identifier velocityRange{"velocity_range"};
    inline const juce::Identifier transposeRange{"transpose_range"};
    inline const juce::Identifier octaveRange{"octave_range"};
    // The text is shared with Rows::name, but the constants are independent, so editing one leaves
    // the other as it was.
    inline const juce::Identifier laneName{"name"}; ///< of a "cc_generator"
    inline const juce::Identifier laneKind{"type"}; ///< of a "cc_generator"
} // namespace State

/** The product editor's own "editor_settings" tree (the processor only creates and stores it). */
namespace EditorSettings
{
    inline const juce::Identifier showSidebar{"show_sidebar"};
    inline const juce::Identifier sidebarView{"sidebar_view"};
    inline const juce::Identifier playbackCollapseStates{"playback_collapse_states"};
    inline const juce::Identifier generationCollapseStates{"generation_collapse_states"};
    inline const juce::Identifier showKeyboardView{"show_keyboard_view"};
    inline const juce::Identifier windowWidth{"editor_window_width"};
    inline const juce::Identifier windowHeight{"editor_window_height"};

    // Plain text, unlike the identifiers above. It repeats the words of State::playback and
    // State::generation but isn't tied to them.
    inline constexpr const char* playbackView = "playback";
    inline constexpr const char* generationView = "generation";
    // Kept as text because the length matters to a string: eight characters here, where the number
    // 0 would lose the leading zeros.
    inline constexpr const char* defaultCollapseStates = "00000000";
} // namespace EditorSettings
} // namespace RiffloomIds
