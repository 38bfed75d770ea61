/*
 * Checks the two generated resource tables, TarnwickBinaryData and BinaryData, from their symbol
 * lists down to the pixels, typefaces and JSON that the bytes decode to. Tests that treat both
 * tables alike go through a pair of Table records; the others name a namespace directly, because
 * the same symbol can exist in both. A look-up returns a pointer and writes the byte count through
 * a reference, so the tests pass a local size and read it after the call. The icon tests decode
 * the SVG bytes with JUCE and draw them off screen, and the last one puts both tables on a single
 * sheet.
 */
#include "GuiTestSupport.h"

#include <BinaryData.h>
#include <TarnwickBinaryData.h>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** Both tables expose the same generated look-ups under their own namespace. */
struct Table
{
    // The tests read names and originalNames with the same index, so entry i of both has to belong
    // to the same resource.
    const char* const* names;
    const char* const* originalNames;
    int count;
    const char* (*byName) (const char*, int&);
    const char* (*originalByName) (const char*);
};

const Table frameTable{TarnwickBinaryData::namedResourceList, TarnwickBinaryData::originalFilenames,
                       TarnwickBinaryData::namedResourceListSize, TarnwickBinaryData::getNamedResource,
                       TarnwickBinaryData::getNamedResourceOriginalFilename};
const Table productTable{BinaryData::namedResourceList, BinaryData::originalFilenames,
                         BinaryData::namedResourceListSize, BinaryData::getNamedResource,
                         BinaryData::getNamedResourceOriginalFilename};

// Copies the names into strings so that contains compares text, case included; comparing the raw
// pointers would miss an equal literal at another address.
juce::StringArray symbols (const Table& table) { return juce::StringArray (table.names, table.count); }
} // namespace

TEST (Resources, TablesHoldEverySymbolUnderItsSourceName)
{
    // A symbol is the file name with its hyphens dropped and the dot turned into an underscore:
    // "wave-square-solid.svg" becomes "wavesquaresolid_svg".
    const std::pair<const char*, const char*> frame[] = {
        {"chevronleft_svg", "chevron-left.svg"},
        {"chevronright_svg", "chevron-right.svg"},
        {"cog_svg", "cog.svg"},
        {"lock_svg", "lock.svg"},
        {"poweroff_svg", "power-off.svg"},
        {"question_svg", "question.svg"},
        {"save_svg", "save.svg"},
        {"syncalt_svg", "sync-alt.svg"},
        {"headphones_svg", "headphones.svg"},
        {"wavesquaresolid_svg", "wave-square-solid.svg"},
        {"pause_svg", "pause.svg"},
        {"shuffle_svg", "shuffle.svg"},
        {"arrowssplit_svg", "arrows-split.svg"},
        {"plus_svg", "plus.svg"},
        {"minus_svg", "minus.svg"},
        {"magnifyingglass_svg", "magnifying-glass.svg"},
        {"NunitoBold_ttf", "Nunito-Bold.ttf"},
        {"NunitoSemiBold_ttf", "Nunito-SemiBold.ttf"},
        {"Default_json", "Default.json"},
        {"Ice_json", "Ice.json"},
        {"Night_json", "Night.json"},
        {"TwentyTwenty_json", "TwentyTwenty.json"},
    };
    // lock_svg, minus_svg, plus_svg, shuffle_svg, syncalt_svg and NunitoSemiBold_ttf stand in the
    // frame list too, so a symbol identifies a resource only together with its table.
    const std::pair<const char*, const char*> product[] = {
        {"angledown_svg", "angle-down.svg"},
        {"angleleft_svg", "angle-left.svg"},
        {"angleright_svg", "angle-right.svg"},
        {"angleup_svg", "angle-up.svg"},
        {"arrowpointer_svg", "arrow-pointer.svg"},
        {"check_svg", "check.svg"},
        {"exclamation_svg", "exclamation.svg"},
        {"expand_svg", "expand.svg"},
        {"fileimport_svg", "file-import.svg"},
        {"folder_svg", "folder.svg"},
        {"lock_svg", "lock.svg"},
        {"magnifyingglassminus_svg", "magnifying-glass-minus.svg"},
        {"magnifyingglassplus_svg", "magnifying-glass-plus.svg"},
        {"minus_svg", "minus.svg"},
        {"paintbrush_svg", "paintbrush.svg"},
        {"pencil_svg", "pencil.svg"},
        {"piano_svg", "piano.svg"},
        {"plus_svg", "plus.svg"},
        {"redo_svg", "redo.svg"},
        {"sequence_svg", "sequence.svg"},
        {"shuffle_svg", "shuffle.svg"},
        {"sidebar_svg", "sidebar.svg"},
        {"steps_svg", "steps.svg"},
        {"syncalt_svg", "sync-alt.svg"},
        {"tablelist_svg", "table-list.svg"},
        {"undo_svg", "undo.svg"},
        {"NunitoSemiBold_ttf", "Nunito-SemiBold.ttf"},
    };

    // The arrays have different lengths and therefore different types. Each decays to a pointer
    // inside its tuple and travels with its std::size, which gives both entries one common tuple
    // type.
    for (const auto& [table, expected, count] :
         {std::tuple{&frameTable, frame, std::size (frame)}, {&productTable, product, std::size (product)}})
    {
        // The loop below only finds what is expected; a resource that was added to a table but not
        // to its list shows up here.
        EXPECT_EQ (table->count, (int)count);

        for (size_t i = 0; i < count; ++i)
        {
            const auto [symbol, file] = expected[i];
            EXPECT_TRUE (symbols (*table).contains (symbol)) << symbol;
            EXPECT_STREQ (table->originalByName (symbol), file);

            // Starting at -1 makes a look-up that never writes the size fail the check for a
            // positive one.
            int size = -1;
            EXPECT_NE (table->byName (symbol, size), nullptr) << symbol;
            EXPECT_GT (size, 0);
        }
    }
}

TEST (Resources, LookUpsBySymbolReturnTheSymbolsOwnData)
{
    int size = -1;
    // EXPECT_EQ on two char pointers compares addresses, so this proves that the look-up hands out
    // the array itself and not an equal copy.
    EXPECT_EQ (BinaryData::getNamedResource ("check_svg", size), BinaryData::check_svg);
    EXPECT_EQ (size, BinaryData::check_svgSize);
    EXPECT_EQ (TarnwickBinaryData::getNamedResource ("Night_json", size), TarnwickBinaryData::Night_json);
    EXPECT_EQ (size, TarnwickBinaryData::Night_jsonSize);

    // Near misses of check_svg: nothing, no suffix, the file name, another case and a trailing
    // blank. Matching is exact, and a miss has to write 0, which is why size goes back to -1 on
    // each pass.
    for (const char* missing : {"", "check", "check.svg", "Check_svg", "check_svg "})
    {
        size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (missing, size), nullptr) << missing;
        EXPECT_EQ (size, 0);
        EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (missing), nullptr);
    }

    // A null symbol counts as one more miss: null comes back and the size is still overwritten
    // with 0.
    size = -1;
    EXPECT_EQ (BinaryData::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (Resources, EqualSymbolsInTheTwoTablesAreDifferentResources)
{
    const auto text = [] (const char* data, int size) { return juce::String::fromUTF8 (data, size); };

    EXPECT_NE (BinaryData::lock_svg, TarnwickBinaryData::lock_svg);
    // Different addresses would also hold for two copies of one file, so the contents are compared
    // as well.
    EXPECT_NE (text (BinaryData::lock_svg, BinaryData::lock_svgSize),
               text (TarnwickBinaryData::lock_svg, TarnwickBinaryData::lock_svgSize));
    EXPECT_NE (text (BinaryData::shuffle_svg, BinaryData::shuffle_svgSize),
               text (TarnwickBinaryData::shuffle_svg, TarnwickBinaryData::shuffle_svgSize));
}

TEST (Resources, IconsAreOpaqueBlackAndFullyRecolourable)
{
    for (const auto* table : {&frameTable, &productTable})
    {
        for (int i = 0; i < table->count; ++i)
        {
            // Fonts and themes share the tables with the icons. The original name tells them
            // apart, while the look-up below needs the symbol at the same index.
            const juce::String file (table->originalNames[i]);
            if (!file.endsWith (".svg"))
                continue;

            int size = 0;
            const auto* data = table->byName (table->names[i], size);
            auto icon = juce::Drawable::createFromImageData (data, (size_t)size);
            // Leaves the whole test, since the lines below dereference icon; the icons after a
            // broken one then go unchecked.
            ASSERT_NE (icon, nullptr) << file;

            const auto render = [&] (const juce::Drawable& d)
            {
                // The image starts out transparent, so a pixel with an alpha above 0 was touched
                // by the icon.
                juce::Image image (juce::Image::ARGB, 48, 48, true);
                juce::Graphics g (image);
                d.drawWithin (g, {0.0f, 0.0f, 48.0f, 48.0f}, juce::RectanglePlacement::centred, 1.0f);
                return image;
            };

            int inked = 0, notBlack = 0;
            const auto original = render (*icon);
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 48; ++x)
                    if (const auto p = original.getPixelAt (x, y); p.getAlpha() > 0)
                    {
                        ++inked;
                        // The OR is 0 only when all three channels are. A half-transparent black
                        // edge pixel still counts as black, one with a blue of 1 does not.
                        notBlack += (p.getRed() | p.getGreen() | p.getBlue()) != 0 ? 1 : 0;
                    }

            // More than 40 of the 48 * 48 = 2304 pixels must be touched, so an icon that decodes
            // but draws nothing fails.
            EXPECT_GT (inked, 40) << file;
            EXPECT_EQ (notBlack, 0) << file;

            // Changes the icon in place, so the original had to be rendered first. Only colours
            // equal to opaque black are replaced: a half-transparent black passes the check above
            // but stays as it is here, and its pixels are then found by their missing red.
            icon->replaceColour (juce::Colours::black, juce::Colours::red);
            const auto recoloured = render (*icon);
            int dark = 0;
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 48; ++x)
                    if (const auto p = recoloured.getPixelAt (x, y); p.getAlpha() > 0 && p.getRed() == 0)
                        ++dark;
            EXPECT_EQ (dark, 0) << file << " keeps black that is not opaque black";
        }
    }
}

TEST (Resources, FontsAreTheNunitoFacesAndThemesParse)
{
    for (auto [data, size] :
         {std::pair{BinaryData::NunitoSemiBold_ttf, BinaryData::NunitoSemiBold_ttfSize},
          {TarnwickBinaryData::NunitoSemiBold_ttf, TarnwickBinaryData::NunitoSemiBold_ttfSize},
          {TarnwickBinaryData::NunitoBold_ttf, TarnwickBinaryData::NunitoBold_ttfSize}})
    {
        // bigEndianInt reads four bytes from the start of the data, so the length is checked
        // before it.
        ASSERT_GT (size, 4);
        EXPECT_EQ (juce::ByteOrder::bigEndianInt (data), 0x00010000u) << "TrueType";
        auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t)size);
        ASSERT_NE (typeface, nullptr);
        // Both weights report the family name alone, without "Bold" or "SemiBold".
        EXPECT_EQ (typeface->getName(), "Nunito");
    }

    // TwentyTwenty_json calls itself "Default" inside, so the name in a theme is no unique key;
    // the symbol is.
    for (auto [symbol, name] : {std::pair{"Default_json", "Default"},
                                {"Ice_json", "Ice"},
                                {"Night_json", "Night"},
                                {"TwentyTwenty_json", "Default"}})
    {
        int size = 0;
        const auto* data = TarnwickBinaryData::getNamedResource (symbol, size);
        // Text that fails to parse gives a void var whose properties read as empty strings, so
        // broken JSON fails both comparisons.
        const auto theme = juce::JSON::parse (juce::String::fromUTF8 (data, size));
        EXPECT_EQ (theme["version"].toString(), "0.0.1") << symbol;
        EXPECT_EQ (theme["name"].toString(), name) << symbol;
    }
}

TEST (Resources, IconSheetRendersForReview)
{
    struct Sheet : public juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::white);
            int cell = 0;

            for (const auto* table : {&frameTable, &productTable})
            {
                for (int i = 0; i < table->count; ++i, ++cell)
                {
                    int size = 0;
                    const auto* data = table->byName (table->names[i], size);
                    // cell runs on from the first table into the second. With 22 frame resources
                    // the first product one is cell 22, in column 22 % 8 = 6 and row 22 / 8 = 2,
                    // at (540, 140).
                    juce::Rectangle<float> area ((float)(cell % 8) * 90.0f, (float)(cell / 8) * 70.0f, 90.0f,
                                                 70.0f);

                    // Fonts, themes and icons that fail to decode still take a cell and get their
                    // caption, which leaves a visible gap.
                    if (juce::String (table->originalNames[i]).endsWith (".svg"))
                        if (auto icon = juce::Drawable::createFromImageData (data, (size_t)size))
                            icon->drawWithin (
                                g, area.withSizeKeepingCentre (32.0f, 32.0f).translated (0.0f, -8.0f),
                                juce::RectanglePlacement::centred, 1.0f);

                    g.setColour (juce::Colours::grey);
                    g.setFont (10.0f);
                    g.drawText (table->originalNames[i], area.removeFromBottom (16.0f),
                                juce::Justification::centred);
                }
            }
        }
    } sheet;

    // Eight columns of 90 make 720, and 22 + 27 = 49 resources fill seven rows of 70, which make
    // 490. A fiftieth resource would start a row below the edge, so the height has to grow with
    // the tables.
    sheet.setSize (720, 490);
    EXPECT_TRUE (riffloom::test::renderToPng (sheet, "icons").existsAsFile());
}
