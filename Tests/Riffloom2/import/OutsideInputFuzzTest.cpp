/*
 * Each test builds one valid input, then hands runCases a lambda that damages a fresh copy of it
 * through a Mutator, gives the result to a reader and checks what the reader left behind. The
 * Mutator draws from one random stream for the whole test, so a case depends on all the draws
 * before it and is repeated by running from the start with the same seed. runCases stops at the
 * first failure and compares memory after a warm-up with memory at the end. Readers, processors
 * and phrase managers that outlive a case carry their state into the next one, so later cases also
 * run on what earlier ones loaded.
 */
#include "TestEnvironment.h"
#include "import/MidiFileReader.h"
#include "import/MidiPhraseImport.h"
#include "import/Version1PresetReader.h"
#include "processor/Riffloom2AudioProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

// Mutated outside input (MIDI files, version-1 files, presets, host chunks, the settings file)
// through the real readers: nothing may crash, hang, read or write out of bounds (run it under
// the sanitizers for that), and memory may not grow from one case to the next. CI runs a fixed seed;
// RIFFLOOM_FUZZ_SEED and RIFFLOOM_FUZZ_CASES (per kind) pick other or larger runs by hand.

namespace riffloom::test
{
namespace
{
    // Text without a leading number reads as 0. The tests add 0 to 4 to this value, so no two of
    // them replay the same random stream in one run.
    juce::int64 fuzzSeed()
    {
        const auto* given = std::getenv ("RIFFLOOM_FUZZ_SEED");
        return given != nullptr ? juce::String (given).getLargeIntValue() : 3501;
    }

    // A value of 0, or text that is no number, runs no cases, and the memory check is then skipped
    // too.
    int casesPerKind()
    {
        const auto* given = std::getenv ("RIFFLOOM_FUZZ_CASES");
        return given != nullptr ? juce::String (given).getIntValue() : 750;
    }

    /** Growth past this after the warm-up fails the run: a reader that kept anything per
        case, or let one case take memory out of all proportion, crosses it. */
    constexpr juce::int64 allowedGrowth = 96 * 1024 * 1024;

    // The second field of statm counts resident pages. Where that file does not exist the field is
    // empty and the result is 0, which runCases takes as no measurement.
    juce::int64 residentBytes()
    {
        juce::StringArray fields;
        fields.addTokens (juce::File ("/proc/self/statm").loadFileAsString(), " ", {});
        return fields[1].getLargeIntValue() * (juce::int64)::sysconf (_SC_PAGESIZE);
    }

#if defined(__SANITIZE_ADDRESS__)
    constexpr bool underAddressSanitizer = true; // its quarantine holds freed memory on purpose
#else
    constexpr bool underAddressSanitizer = false;
#endif

    /** Byte- and markup-level changes to a valid input. Everything works on raw bytes, as
        they come from a file or a host: a juce::String holding broken UTF-8 is unsafe to
        edit, so the test never makes one itself. */
    class Mutator
    {
    public:
        explicit Mutator (juce::int64 seed)
            : random (seed)
        {
        }

        /** A few changes, mostly ones that keep the length, past a prefix left alone (a
            MIDI file's header, say, so that most cases reach the event reader). */
        std::string mutateBytes (std::string data, size_t keep = 0)
        {
            // One to three changes. The kept prefix is clamped to the data's length, because
            // mutateOnce subtracts it from an unsigned size that would otherwise wrap round.
            for (int n = 1 + random.nextInt (3); --n >= 0;)
                mutateOnce (data, std::min (keep, data.size()));

            return data;
        }

        std::string mutateXml (std::string text)
        {
            for (int n = 1 + random.nextInt (2); --n >= 0;)
            {
                // Of 22 draws, 2 add a declaration, 9 replace a number, 2 nest, 2 add a reference,
                // 2 add a slow shape and 5 damage bytes. A second change works on the result of
                // the first, so a declaration and a reference to its entity can meet in one case.
                const auto choice = random.nextInt (22);

                if (choice < 2)
                    text = insertDeclaration (text);
                else if (choice < 11)
                    text = replaceANumber (text);
                else if (choice < 13)
                    text = nestDeeply (text);
                else if (choice < 15)
                    text = insertReference (text);
                else if (choice < 17)
                    text = insertSlowShape (text);
                else
                    text = mutateBytes (text);
            }

            return text;
        }

        // Public so that chunkOf draws from the same stream and stays repeatable with the seed.
        bool coinFlip() { return random.nextBool(); }

    private:
        juce::Random random;

        // An index from 0 to size - 1. Random needs a range above 0, hence the separate answer for
        // an empty one. Callers that insert pass size + 1, so that the end of the text is a
        // possible place too.
        size_t position (size_t size) { return size == 0 ? 0 : (size_t)random.nextInt ((int)size); }

        // The array's length is deduced from the table, so a new entry is drawn without further
        // edits, though the cases that a given seed produces then change.
        template <typename Item, size_t size>
        const Item& pick (const Item (&items)[size])
        {
            return items[random.nextInt ((int)size)];
        }

        void mutateOnce (std::string& data, size_t keep)
        {
            static const char interesting[] = {'\x00', '\x01', '\x7f', '\x80', '\xff',
                                               '\xc0', '\xe0', '\x90', '\x2f'};
            const auto size = data.size() - keep;
            // Turns an offset within the changeable part into one in the whole data. A range of
            // size lands on an existing byte; size + 1 also allows the end, which suits inserting
            // and cutting but not indexing.
            const auto at = [this, keep] (size_t range) { return keep + position (range); };

            if (size == 0)
                return;

            // The first two branches and the 4-byte overwrite keep the length, which is 14 draws
            // of 20. With 4 bytes or fewer to change, draws 16 and 17 fall through to the copying
            // branch.
            const auto choice = random.nextInt (20);

            if (choice < 6)
            {
                // Flipping one bit is sure to change the byte, while the replacement below may
                // pick the value already there.
                data[at (size)] ^= (char)(1 << random.nextInt (8));
            }
            else if (choice < 12)
            {
                data[at (size)] = pick (interesting);
            }
            else if (choice < 14)
            {
                std::string inserted;
                for (int i = 1 + random.nextInt (16); --i >= 0;)
                    inserted += (char)random.nextInt (256);
                data.insert (at (size + 1), inserted);
            }
            else if (choice < 16)
            {
                const auto start = at (size);
                // Removes 1 to 64 bytes but stops at the end: with 10 bytes, nothing kept and a
                // start of 8, the limit is 2, so one or two bytes go.
                data.erase (start, 1 + position (std::min<size_t> (64, data.size() - start)));
            }
            else if (choice < 18 && size > 4)
            {
                // A length or count field at one of the int range's edges.
                static const juce::uint32 edges[] = {0x7fffffff, 0x80000000, 0xffffffff, 0x00ffffff, 0};
                const auto value = pick (edges);
                // The start lies at most size - 5 into the changeable part, so the four bytes fit;
                // a size of exactly 4 would leave no range to draw from. memcpy is used because
                // the place need not be aligned for an integer.
                std::memcpy (data.data() + at (size - 4), &value, 4);
            }
            else if (choice < 19)
            {
                const auto start = at (size);
                // The piece is copied out before the insertion, so a run of up to 256 bytes turns
                // up twice, such as a repeated event or attribute.
                const auto copy =
                    data.substr (start, 1 + position (std::min<size_t> (256, data.size() - start)));
                data.insert (at (size + 1), copy);
            }
            else
            {
                // The new length lies between the kept prefix and the full size, both included.
                data.resize (at (size + 1)); // cut short
            }
        }

        static std::string repeated (const std::string& piece, int times)
        {
            std::string result;
            result.reserve (piece.size() * (size_t)times);

            for (int i = 0; i < times; ++i)
                result += piece;

            return result;
        }

        /** After the XML declaration, or anywhere. */
        size_t prologOrAnywhere (const std::string& text)
        {
            const auto declarationEnd = text.find ("?>");
            // The position just past the "?>" is where a parser expects a DOCTYPE, so half the
            // draws go there when the text has an XML declaration. Otherwise the place is random
            // and often lands inside a tag or value.
            return declarationEnd != std::string::npos && coinFlip() ? declarationEnd + 2
                                                                     : position (text.size() + 1);
        }

        std::string insertDeclaration (std::string text)
        {
            // The entities refer to themselves or to each other, so expanding them would not end,
            // and /dev/zero would supply bytes without end to a parser that opened it.
            static const char* const declarations[] = {
                "<!DOCTYPE riffloom2 [<!ENTITY x \"&x;\">]>",
                "<!DOCTYPE riffloom [<!ENTITY a \"&b;&b;\"><!ENTITY b \"&a;&a;\">]>",
                "<!DOCTYPE riffloom2 SYSTEM \"/dev/zero\">",
                "<!DOCTYPE riffloom2 [<!ENTITY % p SYSTEM \"/dev/zero\"> %p;]>",
                "<!ENTITY x \"y\">",
            };

            return text.insert (prologOrAnywhere (text), pick (declarations));
        }

        std::string insertReference (std::string text)
        {
            // &x; and &a; match names that insertDeclaration can declare; without it they are
            // unknown entities. The numeric ones include zero, 1114112, which is one past the last
            // Unicode code point, and values too large for 32 bits.
            static const char* const references[] = {"&x;",          "&a;",   "&#0;", "&#1114112;",
                                                     "&#xFFFFFFFF;", "&amp;", "&",    "&#99999999999999;"};
            // Searching from a random place finds an opening or a closing quote, so the reference
            // lands inside a value or just behind one. With no quote left, it goes to the very
            // start.
            const auto quote = text.find ('"', position (text.size() + 1));
            return text.insert (quote != std::string::npos ? quote + 1 : 0, pick (references));
        }

        /** Shapes that once hung the framework's parser or took it quadratic time: an
            instruction before text, and values made of references. */
        std::string insertSlowShape (std::string text)
        {
            const auto tagEnd = text.find ('>', position (text.size() + 1));
            const auto at = tagEnd == std::string::npos ? text.size() : tagEnd + 1;

            if (coinFlip())
                return text.insert (at, "<?x?>y");

            // Up to 4096 references in a row, about 24 kB at most, enough for quadratic work to
            // show as a slow case.
            const auto quote = text.find ('"', position (text.size() + 1));
            return text.insert (quote != std::string::npos ? quote + 1 : 0,
                                repeated (coinFlip() ? "&amp;" : "x&#10;", 1 + random.nextInt (4096)));
        }

        std::string replaceANumber (std::string text)
        {
            static const char* const numbers[] = {
                "-2147483648", "2147483647", "99999999999",          "-1",           "nan",           "inf",
                "-1e308",      "0",          "0.E01500000152736902", "1e4294967297", "1e-99999999999"};
            // The search can start in the middle of a number: from the 5 in 1536, "536" is
            // replaced by "-1" and leaves "1-1". Digits in names and versions are hit as well as
            // those in values.
            const auto start = text.find_first_of ("0123456789", position (text.size() + 1));

            if (start == std::string::npos)
                return text;

            const auto end = text.find_first_not_of ("0123456789", start);
            return text.replace (start, (end == std::string::npos ? text.size() : end) - start,
                                 pick (numbers));
        }

        std::string nestDeeply (std::string text)
        {
            // Three cases in four add 1 to 20 levels. The rest add 20000 to 39999, which makes up
            // to about 920 kB of tags and would exhaust the stack of a reader that recurses
            // without a limit.
            const auto levels =
                random.nextInt (4) > 0 ? 1 + random.nextInt (20) : 20000 + random.nextInt (20000);
            const auto declarationEnd = text.find ("?>");
            // The wrapping starts behind the XML declaration, which must stay first for the text
            // to parse. Even one level gives the document a new root, with the old one as its
            // child.
            const auto root = text.find ('<', declarationEnd == std::string::npos ? 0 : declarationEnd + 2);
            const auto at = root == std::string::npos ? 0 : root;
            return text.substr (0, at) + repeated ("<riffloom2>", levels) + text.substr (at)
                   + repeated ("</riffloom2>", levels);
        }
    };

    /** A DOCTYPE or ENTITY before the first element, with no comment that could hide it. */
    bool hasDeclarationBeforeTheRoot (const std::string& text)
    {
        // Inside a comment, "<!DOCTYPE" or a tag is plain text that this search would take for
        // real. Answering false merely leaves that case out of the stricter check in HostChunks.
        if (text.find ("<!--") != std::string::npos)
            return false;

        // The first "<" followed by a letter counts as the root, which skips "<?" and "<!". In
        // "<?xml?><!DOCTYPE x><a>" the root is at 19 and "<!" at 7, so the answer is true. A text
        // without "<!" gives npos, which is larger than any index. The cast to an unsigned byte
        // keeps bytes above 0x7f from turning negative.
        for (size_t i = 0; i + 1 < text.size(); ++i)
            if (text[i] == '<'
                && juce::CharacterFunctions::isLetter ((juce::juce_wchar) (juce::uint8)text[i + 1]))
                return text.find ("<!") < i;

        return false;
    }

    std::string bytesOf (const juce::String& text) { return text.toStdString(); }

    /** What loadFileAsString makes of the bytes. */
    juce::String textOf (const std::string& bytes)
    {
        return juce::String::fromUTF8 (bytes.data(), (int)bytes.size());
    }

    /** The framework's binary chunk form around any bytes, sometimes with a broken header. */
    juce::MemoryBlock chunkOf (const std::string& text, Mutator& mutator)
    {
        juce::MemoryBlock chunk;
        juce::MemoryOutputStream out (chunk, false);
        std::string header (8, '\0');
        const auto magic = juce::ByteOrder::swapIfBigEndian ((juce::uint32)0x21324356);
        // The length is that of the damaged text, without the closing zero byte, so an unbroken
        // header agrees with its contents and the text gets as far as the XML reader.
        const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32)text.size());
        std::memcpy (header.data(), &magic, 4);
        std::memcpy (header.data() + 4, &length, 4);

        // Two flips break the header in one case of four. Damage may also lengthen or shorten it,
        // which is why its current size is written below instead of 8.
        if (mutator.coinFlip() && mutator.coinFlip())
            header = mutator.mutateBytes (header);

        out.write (header.data(), header.size());
        out.write (text.data(), text.size());
        out.writeByte (0);
        // The stream enlarges the block ahead of the data; flushing trims it to the bytes written,
        // so the caller's getSize is the true chunk length.
        out.flush();
        return chunk;
    }

    // The "MThd" tag, its 4-byte length and the 6 bytes of format, track count and time base.
    constexpr size_t midiHeaderSize = 14;

    std::string seedMidiFile()
    {
        juce::MidiFile file;
        file.setTicksPerQuarterNote (96);

        juce::MidiMessageSequence conductor;
        conductor.addEvent (juce::MidiMessage::timeSignatureMetaEvent (7, 8), 0);
        conductor.addEvent (juce::MidiMessage::tempoMetaEvent (400000), 0);
        conductor.addEvent (juce::MidiMessage::tempoMetaEvent (600000), 384);
        file.addTrack (conductor);

        juce::MidiMessageSequence notes;
        // Notes start every 48 ticks and last 60, so neighbours overlap by 12. Channel and pitch
        // together repeat after 21 notes, so no overlapping pair shares both and each note-off has
        // one clear partner.
        for (int i = 0; i < 24; ++i)
        {
            notes.addEvent (juce::MidiMessage::noteOn (1 + i % 3, 48 + i % 7, (juce::uint8) (20 + i)),
                            i * 48.0);
            notes.addEvent (juce::MidiMessage::noteOff (1 + i % 3, 48 + i % 7), i * 48.0 + 60.0);
        }
        notes.addEvent (juce::MidiMessage::pitchWheel (1, 9000), 100);
        notes.addEvent (juce::MidiMessage::controllerEvent (1, 74, 33), 120);
        file.addTrack (notes);

        juce::MemoryOutputStream out;
        file.writeTo (out);
        // The size is passed along because MIDI data contains zero bytes, at which a plain C
        // string would end.
        return {static_cast<const char*> (out.getData()), out.getDataSize()};
    }

    // A failed ASSERT leaves this function but not its caller, so the rest of the case still runs
    // and runCases stops before the next one. A note may start exactly at the phrase's end, and
    // how far it reaches past that is not checked.
    void expectPlayable (const mirel::MidiSequence& phrase)
    {
        ASSERT_GT (phrase.getLength(), 0);

        for (const auto& note : phrase.getNotes())
        {
            ASSERT_GE (note.timestamp, 0);
            ASSERT_LE (note.timestamp, phrase.getLength());
            ASSERT_GE (note.length, 1);
        }
    }

    /** Runs the cases, each telling whether its input was read or refused, and checks memory
        once the readers' first allocations are behind. */
    void runCases (const std::function<bool()>& runCase)
    {
        const auto cases = casesPerKind();
        // With 750 cases the first measurement comes after 75. With a single case the loop ends
        // before reaching it, afterWarmUp stays 0 and memory is not judged.
        const auto warmUp = juce::jmax (1, cases / 10);
        juce::int64 afterWarmUp = 0;
        int read = 0;

        // Stopping at the first failure makes the failing case the last one run, and keeps one
        // fault from being reported hundreds of times.
        for (int i = 0; i < cases && !::testing::Test::HasFailure(); ++i)
        {
            if (i == warmUp)
                afterWarmUp = residentBytes();

            read += runCase() ? 1 : 0;
        }

        const auto growth = residentBytes() - afterWarmUp;
        std::printf ("[ fuzz     ] %d cases (%d read, %d refused), seed %lld, growth after warm-up %lld kB\n",
                     cases, read, cases - read, (long long)fuzzSeed(), (long long)(growth / 1024));

        if (!underAddressSanitizer && afterWarmUp > 0)
        {
            EXPECT_LT (growth, allowedGrowth);
        }
    }

    /** Toasts stay until dismissed: the invalid cases' ones would look like growth. */
    void dismissToasts (Riffloom2AudioProcessor& processor)
    {
        auto& toasts = processor.getToastManager();
        toasts.adoptPendingToasts();

        while (toasts.getNumToasts() > 0)
            toasts.removeToast (0);
    }

    class OutsideInputFuzz : public ::testing::Test
    {
    protected:
        // The folder must be declared before the locations, since members are initialised in that
        // order and the locations are built from it. Each test gets its own fixture object, and so
        // makes its own folder.
        juce::File root = makeTemporaryFolder ("fuzz");
        tarnwick::FrameLocations locations{root.getChildFile ("user"), root.getChildFile ("common")};
    };
} // namespace

TEST_F (OutsideInputFuzz, MidiFiles)
{
    Mutator mutator (fuzzSeed());
    const auto seed = seedMidiFile();
    const auto file = root.getChildFile ("fuzz.mid");
    PhraseManager phrases (1);

    runCases (
        [&]
        {
            const auto bytes = mutator.mutateBytes (seed, midiHeaderSize);
            EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

            if (const auto phrase = readMidiFileAsSequence (file))
                expectPlayable (*phrase);

            const auto imported = importMidiFileAsCurrentPhrase (file, phrases).read;
            // Checked for refused files too: a failed import must leave a playable phrase behind.
            expectPlayable (phrases.getSequence (0));
            // The phrase manager outlives the cases, so undo steps kept from each import would
            // count as memory growth.
            phrases.clearUndoHistory();
            return imported;
        });
}

TEST_F (OutsideInputFuzz, Version1Files)
{
    Mutator mutator (fuzzSeed() + 1);
    const auto seed = bytesOf (juce::File (RIFFLOOM_TEST_DATA_DIR)
                                   .getChildFile ("version1/arpeggio-speed5-steps16.tpre")
                                   .loadFileAsString());
    // A missing test file loads as empty text. Without this stop the cases would be built from
    // nothing and the test could pass without reading a preset.
    ASSERT_FALSE (seed.empty());
    Riffloom2AudioProcessor processor (locations);

    runCases (
        [&]
        {
            auto preset = Version1PresetReader().read (textOf (mutator.mutateXml (seed)));
            // Taken now because the preset is moved into the processor below, and is needed again
            // for the return value.
            const auto valid = preset.valid;

            if (valid)
            {
                // These counts hold for a valid preset however many phrases the damaged file still
                // names, so code that indexes them can rely on the sizes.
                EXPECT_EQ (preset.phrases.size(), 12);
                EXPECT_EQ (preset.rows.size(), 17);

                for (const auto& phrase : preset.phrases)
                    expectPlayable (phrase);
            }

            // Refused presets are handed over as well, so the processor's own handling of an
            // invalid one is exercised.
            processor.importVersion1Preset (std::move (preset));
            dismissToasts (processor);
            return valid;
        });
}

TEST_F (OutsideInputFuzz, PresetFiles)
{
    Mutator mutator (fuzzSeed() + 2);
    Riffloom2AudioProcessor processor (locations);
    auto& presets = processor.getPresetManager();
    // The seed comes from the running processor, so it follows the preset format as that changes
    // and needs no stored file.
    const auto seed = bytesOf (presets.createPresetXml ("Fuzz", "Fuzzed", "Tests", "Nobody")->toString());
    const auto file =
        tarnwick::PresetManager::getPresetFolders ("Riffloom 2", locations).user.getChildFile ("Fuzz.tpre");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    runCases (
        [&]
        {
            const auto bytes = mutator.mutateXml (seed);
            EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
            presets.rescanPresets();
            // Stays false when the scan lists no preset under this name, so such a case counts as
            // refused, just like a load that fails.
            auto loaded = false;

            for (const auto& record : presets.getPresetList())
                if (record.name == "Fuzz")
                    loaded = presets.loadPreset (record.index);

            for (int i = 0; i < Riffloom2AudioProcessor::numPhrases; ++i)
                expectPlayable (processor.getPhraseManager().getSequence (i));

            dismissToasts (processor);
            return loaded;
        });
}

TEST_F (OutsideInputFuzz, SettingsFiles)
{
    Mutator mutator (fuzzSeed() + 4);
    const auto file = locations.getSettingsFile();
    std::string seed;

    {
        // The inner scope destroys this object before the cases start, so it cannot write its own
        // values over a damaged file later.
        tarnwick::FrameSettingsFile settings (locations);
        settings.setScale (1.5);
        // Markup characters and a two-byte UTF-8 letter give the mutations escapes and multi-byte
        // text to break.
        settings.setTheme ("Night <&> caf\xc3\xa9");
        juce::XmlElement window ("WINDOW");
        window.setAttribute ("x", 120);
        settings.setValue ("window", &window);
        ASSERT_TRUE (settings.saveNow());
        seed = bytesOf (file.loadFileAsString());
    }

    runCases (
        [&]
        {
            const auto bytes = mutator.mutateXml (seed);
            EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
            // A new object for each case, because the file has just been replaced behind the back
            // of any older one.
            tarnwick::FrameSettingsFile settings (locations);
            // The replacement numbers include "nan" and "inf", which may land on the stored scale.
            EXPECT_TRUE (std::isfinite (settings.getScale()));
            // The seed stores another theme, so "Default" is taken as the sign that the file was
            // refused.
            return settings.getTheme() != "Default";
        });
}

TEST_F (OutsideInputFuzz, HostChunks)
{
    Mutator mutator (fuzzSeed() + 3);
    Riffloom2AudioProcessor processor (locations);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    // Drops the 8-byte header and the closing zero byte, 9 bytes in all, leaving the bare XML for
    // the mutations. chunkOf puts both back around the damaged text.
    const std::string seed (static_cast<const char*> (saved.getData()) + 8, saved.getSize() - 9);

    runCases (
        [&]
        {
            const auto text = mutator.mutateXml (seed);
            // Taken anew for each case, since the processor keeps whatever an earlier chunk
            // loaded.
            const auto before = processor.getValueTreeState().copyState().toXmlString();
            const auto chunk = chunkOf (text, mutator);
            processor.setStateInformation (chunk.getData(), (int)chunk.getSize());

            // A declaration before the root is never read, whatever else the chunk holds.
            const auto after = processor.getValueTreeState().copyState().toXmlString();

            if (hasDeclarationBeforeTheRoot (text))
            {
                EXPECT_EQ (after, before);
            }

            for (int i = 0; i < Riffloom2AudioProcessor::numPhrases; ++i)
                expectPlayable (processor.getPhraseManager().getSequence (i));

            juce::MemoryBlock again;
            processor.getStateInformation (again);
            // More than the header and closing zero alone, so the processor can still save some
            // state after a bad chunk.
            EXPECT_GT (again.getSize(), 9u);
            dismissToasts (processor);
            // A chunk that was read but held the state already in place looks unchanged, and
            // counts as refused in the printed totals.
            return after != before;
        });
}
} // namespace riffloom::test
