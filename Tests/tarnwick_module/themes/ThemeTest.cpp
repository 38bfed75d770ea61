/*
 * Checks how theme text becomes colours. The built-in themes are loaded by name and compared with
 * a hand-written table, once by colour id and once by the path in the theme text. Further tests
 * feed in broken or unusual theme text through an exposed method and check both the colour that
 * comes back and the exact log lines. The log matters because a fallback colour comes back like
 * any other, and the reason for it is found in the log.
 */
#include "GuiTestSupport.h"

#include <gtest/gtest.h>
#include <tarnwick_module/tarnwick_module.h>

namespace
{
/** Exposes the theme-text seam so broken themes can be tried. */
struct ThemeUnderTest : public tarnwick::TarnwickLookAndFeel
{
    using TarnwickLookAndFeel::applyThemeText;
};

juce::Colour rgb (const char* hex)
{
    return juce::Colour ((juce::uint32) (juce::String ("ff") + hex).getHexValue32());
}

// Ties a colour id to its path in the theme text, because both ways of asking must give the same
// colour.
struct Row
{
    int id;
    const char* key;
    std::array<const char*, 4> colours; // Default, Ice, Night, TwentyTwenty
};

// The row count is also the expected number of log lines for an unknown theme, so a row added
// without a matching lookup in the look-and-feel breaks that test.
const Row everyThemeColour[] = {
    {ThemeColourIds::backgroundColourId, "background.background", {"141516", "C1C1C1", "111111", "171B1F"}},
    {ThemeColourIds::panelColourId, "background.panel", {"32363A", "DFDFDF", "1C1C1C", "32363A"}},
    {ThemeColourIds::elementColourId, "elements.element", {"2F3337", "DADADA", "1C1C1C", "2F3337"}},
    {ThemeColourIds::elementBorderColourId,
     "elements.elementborder",
     {"23272B", "727272", "CCCCCC", "23272B"}},
    {ThemeColourIds::disabledElementColourId,
     "elements.disabledelement",
     {"282C30", "A1A1A1", "1C1C1C", "282C30"}},
    {ThemeColourIds::disabledElementBorderColourId,
     "elements.disabledelementborder",
     {"23272B", "666666", "777777", "23272B"}},
    {ThemeColourIds::textColourId, "text.text", {"B5B5B5", "3B3B3B", "CCCCCC", "8E8E8E"}},
    {ThemeColourIds::highlightedTextColourId,
     "text.highlightedtext",
     {"EEEEEE", "3B3B3B", "CCCCCC", "D5D5D5"}},
    {ThemeColourIds::disabledTextColourId, "text.disabledtext", {"777777", "666666", "777777", "575757"}},
    {ThemeColourIds::pluginNameColourId, "text.pluginname", {"FFFFFF", "222222", "CCCCCC", "FFFFFF"}},
    {ThemeColourIds::sliderKnobColourId, "slider.knob", {"2F3337", "DADADA", "1C1C1C", "2F3337"}},
    {ThemeColourIds::sliderRingColourId, "slider.ring", {"2F3337", "DADADA", "1C1C1C", "2F3337"}},
    {ThemeColourIds::sliderDotColourId, "slider.dot", {"B5B5B5", "DADADA", "7D3DDC", "8E8E8E"}},
    {ThemeColourIds::sliderTrackColourId, "slider.track", {"3470B7", "A7C7E7", "7D3DDC", "3470B7"}},
    {ThemeColourIds::sliderTrackBackgroundColourId,
     "slider.trackbackground",
     {"23272B", "727272", "111111", "23272B"}},
    {ThemeColourIds::primaryColourId, "theme.primary", {"3470B7", "A7C7E7", "7D3DDC", "3470B7"}},
    {ThemeColourIds::secondaryColourId, "theme.secondary", {"E03C26", "2FA2C2", "E03C26", "E03C26"}},
    {ThemeColourIds::tertiaryColourId, "theme.tertiary", {"E531E9", "80CE45", "E531E9", "E531E9"}},
    {ThemeColourIds::warningColourId, "theme.warning", {"E0624C", "E0624C", "FF2255", "E0624C"}},
    {ThemeColourIds::blackRowColourId, "pianoroll.blackrow", {"141516", "C1C1C1", "111111", "171B1F"}},
    {ThemeColourIds::whiteRowColourId, "pianoroll.whiterow", {"252627", "C5C5C5", "222222", "282B2F"}},
    {ThemeColourIds::blackKeyColourId, "pianoroll.blackkey", {"2F3337", "3B3B3B", "1C1C1C", "2F3337"}},
    {ThemeColourIds::whiteKeyColourId, "pianoroll.whitekey", {"B5B5B5", "DADADA", "CCCCCC", "8E8E8E"}},
};

// The order must match the colours in each Row, since one index reads both. Adding a theme means
// extending both and the loop bound of 4.
const char* const themeNames[] = {"Default", "Ice", "Night", "TwentyTwenty"};
} // namespace

TEST (Themes, EveryColourOfEveryBuiltInTheme)
{
    riffloom::test::LogCapture log;
    tarnwick::TarnwickLookAndFeel lf;

    // One look-and-feel goes through the themes in turn, so a colour left over from the previous
    // theme shows as a mismatch.
    for (size_t t = 0; t < 4; ++t)
    {
        lf.setTheme (themeNames[t]);
        EXPECT_EQ (lf.getThemeName(), themeNames[t]);

        for (const auto& row : everyThemeColour)
        {
            EXPECT_EQ (lf.findColour (row.id), rgb (row.colours[t])) << themeNames[t] << " " << row.key;
            EXPECT_EQ (lf.getThemeColour (row.key), rgb (row.colours[t])) << themeNames[t] << " " << row.key;
        }

        EXPECT_EQ (lf.findColour (tarnwick::ToastColourIds::errorBackgroundColourId),
                   lf.findColour (ThemeColourIds::warningColourId));
        EXPECT_EQ (lf.findColour (tarnwick::ToastColourIds::successBackgroundColourId),
                   lf.findColour (ThemeColourIds::primaryColourId));
        EXPECT_EQ (lf.findColour (tarnwick::ToastColourIds::messageBackgroundColourId),
                   lf.findColour (ThemeColourIds::panelColourId));
        EXPECT_EQ (lf.findColour (tarnwick::ToastColourIds::textColourId), juce::Colours::white);
    }

    // A missing colour would give a fallback and log a line, so an empty log shows that the themes
    // themselves answered the lookups.
    EXPECT_TRUE (log.lines.isEmpty()) << log.lines.joinIntoString ("\n");
}

TEST (Themes, CopiesReachTheStandardAndInHouseIds)
{
    tarnwick::TarnwickLookAndFeel lf;
    lf.setTheme ("Default");

    // The key overlay is derived: it is the primary colour made brighter by 0.4. JUCE divides the
    // distance to 255 by 1.4, so red 0x34 = 52 gives 255 - 203 / 1.4 = 110 = 0x6E. Of the ids
    // written as plain numbers, 0x2000060 carries the white row colour of the piano roll.
    const std::pair<int, juce::Colour> expected[] = {
        {juce::ResizableWindow::backgroundColourId, rgb ("141516")},
        {juce::TextButton::buttonOnColourId, rgb ("3470B7")},
        {juce::TextButton::textColourOnId, rgb ("EEEEEE")},
        {juce::Label::backgroundWhenEditingColourId, juce::Colour (0x00000000u)},
        {juce::PopupMenu::highlightedBackgroundColourId, rgb ("141516")},
        {juce::ScrollBar::trackColourId, rgb ("23272B")},
        {juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, rgb ("6E98CB")},
        {juce::MidiKeyboardComponent::whiteNoteColourId, rgb ("B5B5B5")},
        {juce::TooltipWindow::textColourId, juce::Colours::white},
        {juce::ProgressBar::foregroundColourId, rgb ("3470B7")},
        {mirel::Panel::backgroundColourId, rgb ("141516")},
        {mirel::Panel::panelColourId, rgb ("32363A")},
        {0x2000060, rgb ("252627")},
        {0x2000061, rgb ("141516")},
        {0x2000090, rgb ("3470B7")},
        {0x2000100, rgb ("B5B5B5")},
    };

    for (const auto& [id, colour] : expected)
        EXPECT_EQ (lf.findColour (id), colour) << std::hex << id;
}

TEST (Themes, UnknownNameShowsYellowAndLogsEveryLookup)
{
    riffloom::test::LogCapture log;
    tarnwick::TarnwickLookAndFeel lf;
    // Theme names are case-sensitive: the lower-case spelling matches none of the built-in themes.
    lf.setTheme ("default");

    const juce::Colour yellow (0xffffff00u);
    for (const auto& row : everyThemeColour)
        EXPECT_EQ (lf.findColour (row.id), yellow) << row.key;

    // Exactly one line per theme colour: the failed setTheme call adds no line of its own, and
    // neither do the colours copied from these.
    EXPECT_EQ (log.lines.size(), (int)std::size (everyThemeColour));
    for (const auto& line : log.lines)
        EXPECT_EQ (line, "Unable to find the theme colours section in theme file");

    EXPECT_EQ (lf.findColour (tarnwick::ToastColourIds::errorBackgroundColourId), yellow);
    EXPECT_EQ (lf.findColour (tarnwick::ToastColourIds::messageBackgroundColourId), yellow);
    EXPECT_EQ (lf.findColour (tarnwick::ToastColourIds::textColourId), juce::Colours::white);
    EXPECT_EQ (lf.findColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId),
               yellow.brighter (0.4f));
    EXPECT_EQ (lf.findColour (juce::TooltipWindow::outlineColourId), juce::Colour (0x00000000u));
}

TEST (Themes, BrokenThemesLogExactTextsAndFallBack)
{
    struct Case
    {
        const char* theme;
        const char* path;
        juce::uint32 colour;
        const char* logged;
    };

    // The fallback colour tells the failure: red for no variables section, blue for an unknown
    // variable, green for a missing key, orange for text that is not a colour and yellow for no
    // colours section. A colour must be exactly six hex digits: #123456 has seven characters,
    // ff123456 eight and abc three, while 12 456 has six but one is a space. The double space in
    // one message is part of the expected text.
    const Case cases[] = {
        {R"({"colours": {"text": {"text": "$text"}}})", "text.text", 0xffff0000,
         "Unable to find the theme variables section in theme file"},
        {R"({"variables": {}, "colours": {"text": {"text": "$text"}}})", "text.text", 0xff0000ff,
         "Unable to find variable 'text' in theme file"},
        {R"({"variables": {}, "colours": {"text": {}}})", "text.text", 0xff008000,
         "Unable to find the  colour 'text.text' section in theme file"},
        {R"({"variables": {"a": "#123456"}, "colours": {"text": {"text": "$a"}}})", "text.text", 0xffffa500,
         "The colour '#123456' appears to be invalid"},
        {R"({"variables": {"a": "ff123456"}, "colours": {"text": {"text": "$a"}}})", "text.text", 0xffffa500,
         "The colour 'ff123456' appears to be invalid"},
        {R"({"colours": {"text": {"text": "12 456"}}})", "text.text", 0xffffa500,
         "The colour '12 456' appears to be invalid"},
        {R"({"colours": {"text": {"text": "abc"}}})", "text.text", 0xffffa500,
         "The colour 'abc' appears to be invalid"},
        {"not json", "text.text", 0xffffff00, "Unable to find the theme colours section in theme file"},
    };

    for (const auto& k : cases)
    {
        ThemeUnderTest lf;
        riffloom::test::LogCapture log;
        lf.applyThemeText (k.theme);
        // Applying a theme can log as well, since these short texts lack the usual colours.
        // Clearing here leaves only the line of the single lookup below.
        log.lines.clear();

        EXPECT_EQ (lf.getThemeColour (k.path), juce::Colour (k.colour)) << k.theme;
        EXPECT_EQ (log.lines, juce::StringArray (k.logged)) << k.theme;
    }
}

TEST (Themes, VariableReferencesWithModifiers)
{
    ThemeUnderTest lf;
    riffloom::test::LogCapture log;
    lf.applyThemeText (R"({"variables": {"background": "141516", "upper": "A0B0C0"},
        "colours": {"pianoroll": {"whiterow": "$background brighter 0.08", "dark": "$background darker 1",
                                   "plain": "$background brighter", "odd": "$background sideways 3",
                                   "many": "$$background"},
                    "text": {"upper": "$upper", "lower": "a0b0c0"}}})");
    log.lines.clear();

    // Brighter 0.08 turns 0x14 = 20 into 255 - 235 / 1.08 = 37.4, cut to 37 = 0x25.
    EXPECT_EQ (lf.getThemeColour ("pianoroll.whiterow"), rgb ("252627"));
    // Darker 1 halves each channel and cuts the fraction: 0x15 = 21 gives 10 = 0x0A, and 0x16 = 22
    // gives 11 = 0x0B.
    EXPECT_EQ (lf.getThemeColour ("pianoroll.dark"), rgb ("0A0A0B"));
    EXPECT_EQ (lf.getThemeColour ("pianoroll.plain"), rgb ("141516")) << "no amount changes nothing";
    EXPECT_EQ (lf.getThemeColour ("pianoroll.odd"), rgb ("141516")) << "unknown modifier";
    EXPECT_EQ (lf.getThemeColour ("pianoroll.many"), rgb ("141516")) << "every $ is removed";
    // Hex letters may be in either case, and a colour may be written directly without a variable.
    EXPECT_EQ (lf.getThemeColour ("text.upper"), lf.getThemeColour ("text.lower"));

    // Tokens that name nothing are skipped on the way down.
    EXPECT_EQ (lf.getThemeColour ("nothing.text.lower"), rgb ("A0B0C0"));
    EXPECT_TRUE (log.lines.isEmpty());

    // A fallback colour is modified like any other.
    lf.applyThemeText (R"({"variables": {}, "colours": {"a": {"b": "$missing brighter 0.5"}}})");
    EXPECT_EQ (lf.getThemeColour ("a.b"), juce::Colour (0xff0000ffu).brighter (0.5f));
}

TEST (Themes, BeforeAnyThemeTheLookAndFeelCarriesNoThemeColours)
{
    // The constructor fills in no theme colours, so the ids are queried with isColourSpecified; in
    // JUCE, findColour asserts for an id that was never set.
    tarnwick::TarnwickLookAndFeel lf;
    EXPECT_TRUE (lf.getThemeName().isEmpty());
    EXPECT_FALSE (lf.isColourSpecified (ThemeColourIds::primaryColourId));
    EXPECT_FALSE (lf.isColourSpecified (tarnwick::ToastColourIds::textColourId));
}
