/*
 * Holds a fixed table of parameter expectations that a test can walk in order or query by id. Each
 * row carries the parameter's range and default in plain units, two flags and sample texts, and it
 * can convert a plain value to the 0 to 1 scale itself. The table is built on first use and then
 * shared read-only, so lookups hand out references into it instead of copies. Asking for an id
 * that has no row throws, which makes a misspelt id stop the test at once.
 */
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace riffloom::test
{
/** A plain parameter value and the text the parameter must show for it. */
struct ValueText
{
    // In the parameter's own units, not 0 to 1, so it has to pass through normalise of the owning
    // row before it is given to anything that expects a host value. It may lie between two steps,
    // as 2.5 does, to pin down the rounding.
    float value;
    // Compare by content, since equal literals need not share an address. Characters outside ASCII
    // are spelled as UTF-8 bytes, so a reader must decode the text as UTF-8.
    const char* text;
};

/** What a host must see of one product parameter. Written out by hand, independent
    of the product's own tables, so that both the unit tests and the integration host
    check the product against the same expectations. */
struct ExpectedParameter
{
    // The key that expectedParameter searches for; ids must stay distinct, because the search
    // stops at the first match.
    const char* id;
    // Not derivable from the id: input_fill, for example, is shown as "Fill Notes".
    const char* name;
    // Subtracted first by normalise, so it maps to 0 even when negative: with -24 to 24, a value
    // of -12 gives 12 / 48 = 0.25.
    float minimum;
    // Must differ from minimum, or normalise divides by zero. Values outside the range are not
    // clamped and come out below 0 or above 1.
    float maximum;
    // Also a plain value: the keyswitch_range default of 2 on 0 to 10 is 0.2 once normalised.
    float defaultValue;
    // False only in the row with the id internal.
    bool automatable;
    // Independent of automatable: internal is meta but not automatable, while the two
    // note_output_range rows are both.
    bool meta;
    // Samples rather than a full list; keyswitch_range, for instance, leaves out 4, 6, 7 and 8.
    // May be empty, in which case a loop over it checks nothing.
    std::vector<ValueText> texts;

    /** A plain value as the 0 to 1 value a host sees. */
    float normalise (float value) const { return (value - minimum) / (maximum - minimum); }
};

/** The 37 parameters in creation order. Halves round to the even neighbour, so the
    texts at x.5 show which way a reader must round. */
inline const std::vector<ExpectedParameter>& expectedParameters()
{
    // Rows are filled by position, so their values must follow the field order of
    // ExpectedParameter; swapping two numbers or the two flags would still compile. Being a const
    // local static, the vector is built once, even with concurrent first calls, and never
    // reallocates, so references to its rows stay valid until static destruction at exit.
    static const std::vector<ExpectedParameter> parameters{
        {"enable",
         "Enabled",
         0,
         1,
         1,
         true,
         false,
         {{0, "Bypassed"}, {1, "Enabled"}, {0.5f, "Bypassed"}, {0.51f, "Enabled"}}},
        {"keyswitch_enable", "KS Enable", 0, 1, 1, true, false, {{0, "Disabled"}, {1, "Enabled"}}},
        {"keyswitch_hold", "KS Hold", 0, 1, 0, true, false, {{0, "Disabled"}, {1, "Enabled"}}},
        {"keyswitch_retrigger", "KS Retrigger", 0, 1, 0, true, false, {{0, "Disabled"}, {1, "Enabled"}}},
        {"keyswitch_range",
         "Keyswitch Range",
         0,
         10,
         2,
         true,
         false,
         {{0, "C-2 : B-2"},
          {1, "C-1 : B-1"},
          {2, "C0 : B0"},
          {2.5f, "C0 : B0"},
          {3, "C1 : B1"},
          {5, "C3 : B3"},
          {9, "C7 : B7"},
          {10, "C8 : G8"}}},
        {"input_latch", "Input Latch", 0, 1, 0, true, false, {{0, "Disabled"}, {1, "Enabled"}}},
        {"input_fill", "Fill Notes", 0, 1, 1, true, false, {{0, "Disabled"}, {1, "Enabled"}}},
        {"input_retrigger",
         "Input Retriggers",
         0,
         4,
         0,
         true,
         false,
         {{0, "Off"},
          {1, "Note On & Off"},
          {2, "Note On"},
          {2.5f, "Note On"},
          {3, "Note Off"},
          {3.5f, "All Notes Off"},
          {4, "All Notes Off"}}},
        {"input_cc_passthrough", "CC Passthrough", 0, 1, 0, true, false, {{0, "Disabled"}, {1, "Enabled"}}},
        {"lock_to_key", "Key Lock", 0, 1, 0, true, false, {{0, "Disabled"}, {1, "Enabled"}}},
        {"swing_amount", "Swing", 0, 100, 0, true, false, {{0, "0%"}, {12.6f, "13%"}, {100, "100%"}}},
        {"internal", "[INTERNAL]", 0, 1, 0, false, true, {}},
        {"daw_transport_only", "DAW Transport Only", 0, 1, 1, true, false, {{0, "Disabled"}, {1, "Enabled"}}},
        {"random_velocity",
         "Random Velocity",
         0,
         127,
         0,
         true,
         false,
         {{0, "\xc2\xb1 0"}, {12.4f, "\xc2\xb1 12"}, {127, "\xc2\xb1 127"}}},
        {"velocity_scale_low", "Velocity Low", 0, 127, 0, true, false, {{0, "0"}, {63.5f, "64"}}},
        {"velocity_scale_high", "Velocity High", 0, 127, 127, true, false, {{127, "127"}, {64, "64"}}},
        {"note_passthrough", "Note Passthrough", 0, 1, 0, true, false, {{0, "Disabled"}, {1, "Enabled"}}},
        {"velocity_passthrough",
         "Velocity Passthrough",
         0,
         1,
         0,
         true,
         false,
         {{0, "Disabled"}, {1, "Enabled"}}},
        {"g_note_polyphony",
         "Generation Polyphony",
         0,
         2,
         1,
         true,
         false,
         {{0, "Mono"}, {1, "Poly"}, {2, "Chords"}}},
        {"g_note_mode",
         "Generation Mode",
         0,
         3,
         0,
         true,
         false,
         {{0, "Random"}, {1, "Response"}, {2, "Invert"}, {3, "Reverse"}}},
        {"g_chord_density", "Generation Chord Density", 0, 100, 10, true, false, {{10, "10%"}}},
        {"g_note_density", "Generation Density", 0, 100, 10, true, false, {{10, "10%"}}},
        {"g_note_length",
         "Generation Length",
         0,
         5,
         1,
         true,
         false,
         {{0, "1/32"}, {1, "1/16"}, {2, "1/8"}, {3, "1/4"}, {4, "1/2"}, {5, "1/1"}}},
        {"g_note_length_variation", "Generation Length Variation", 0, 100, 0, true, false, {{0, "0%"}}},
        {"g_note_chance_min", "Generation Chance Min", 0, 100, 100, true, false, {{100, "100"}}},
        {"g_note_chance_max", "Generation Chance Max", 0, 100, 100, true, false, {{100, "100"}}},
        {"g_velocity_min", "Generation Velocity Min", 1, 127, 80, true, false, {{80, "80"}}},
        {"g_velocity_max", "Generation Velocity Max", 1, 127, 100, true, false, {{100, "100"}}},
        {"g_transpose_min",
         "Generation Transpose Min",
         -24,
         24,
         -12,
         true,
         false,
         {{-12, "-12"}, {-24, "-24"}}},
        {"g_transpose_max", "Generation Transpose Max", -24, 24, 12, true, false, {{12, "12"}}},
        {"g_transpose_chance", "Generation Transpose Chance", 0, 100, 0, true, false, {{0, "0%"}}},
        {"g_octave_min", "Generation Octave Min", -4, 4, -1, true, false, {{-1, "-1"}}},
        {"g_octave_max", "Generation Octave Max", -4, 4, 1, true, false, {{1, "1"}}},
        {"g_octave_chance", "Generation Octave Chance", 0, 100, 0, true, false, {{0, "0%"}}},
        {"note_passthrough_scale",
         "Passthrough Scale",
         0,
         1,
         0,
         true,
         false,
         {{0, "Disabled"}, {1, "Enabled"}}},
        {"note_output_range_low",
         "Output Range Low",
         0,
         127,
         0,
         true,
         true,
         {{0, "C-2"}, {60, "C3"}, {61, "C#3"}, {127, "G8"}}},
        {"note_output_range_high",
         "Output Range High",
         0,
         127,
         127,
         true,
         true,
         {{127, "G8"}, {60, "C3"}, {0, "C-2"}}},
    };
    return parameters;
}

/** The expectation for one id; the id must be one of the 37. */
inline const ExpectedParameter& expectedParameter (const char* id)
{
    // A linear scan is enough for so few rows. Wrapping one side in a string_view makes == compare
    // characters; two bare pointers would compare addresses. The id must be a non-null, terminated
    // string.
    for (const auto& parameter : expectedParameters())
        if (std::string_view (parameter.id) == id)
            return parameter;

    // A reference return has no way to say "not found", so an unknown id throws, with the id
    // itself as the message.
    throw std::invalid_argument (id);
}
} // namespace riffloom::test
