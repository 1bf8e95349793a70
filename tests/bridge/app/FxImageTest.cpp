/*
 * Checks the reader of bank and program files and the loader that puts them into a plug-in.
 * FxBytes writes files field by field, which allows counts, sizes and magics that contradict the
 * data. Malformed files go through both FxImage::parse and BridgeFxFiles::load, and the plug-in's
 * value and program name must not move. Well-formed ones are checked in the parsed image first,
 * then for their effect on the hosted reverb.
 */
#include "bridge/app/BridgeFxFiles.h"
#include "bridge/app/BridgePluginHost.h"
#include "bridge/app/FxImage.h"
#include "BridgeTestPlugins.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace BridgeTestPlugins;

namespace
{
    /** Builds bank and program files field by field (big-endian, as the format stores them). */
    struct FxBytes
    {
        // Writes exactly four characters and no terminator. Like the other writers it returns the
        // object, so a file is one chained expression in field order.
        FxBytes& magic (const char* m)    { out.write (m, 4); return *this; }
        FxBytes& int32 (int32_t v)        { out.writeIntBigEndian (v); return *this; }
        FxBytes& float32 (float v)        { out.writeFloatBigEndian (v); return *this; }
        FxBytes& zeros (size_t n)         { out.writeRepeatedByte (0, n); return *this; }
        FxBytes& name (const char* text)
        {
            // The zeroed field pads short names. A name that fills it is stored with no
            // terminator, since strnlen stops at the field's size.
            char field[FxImage::nameBytes] {};
            std::memcpy (field, text, ::strnlen (text, sizeof (field)));
            out.write (field, sizeof (field));
            return *this;
        }
        /** "CcnK", a byte size, the kind, version 1, id, plug-in version, count: 28 bytes. */
        FxBytes& header (const char* kind, int32_t count, int32_t version = 1)
        {
            // The byte size is left at 0 even in the files that must be accepted, so those tests
            // also show that the parser does not depend on it. The id equals reverbUid: 0x4d,
            // 0x23, 0x52, 0x32 are 'M', '#', 'R', '2'.
            return magic ("CcnK").int32 (0).magic (kind).int32 (version).int32 (0x4d235232).int32 (1).int32 (count);
        }
        // Takes 28 header bytes, 28 name bytes and 4 per value: one value makes 60 bytes, two make
        // 64. The count comes from the list, so it agrees with the data; a wrong count needs
        // header() and the fields written by hand.
        FxBytes& program (const char* programName, std::initializer_list<float> values)
        {
            header ("FxCk", (int32_t) values.size()).name (programName);
            for (float v : values)
                float32 (v);
            return *this;
        }

        juce::MemoryBlock block() const   { return out.getMemoryBlock(); }

        juce::MemoryOutputStream out;
    };

    struct Hostile
    {
        const char* what;
        juce::MemoryBlock bytes;
    };

    // Each entry breaks one rule of the format, so a failure names the check concerned. The
    // builders are turned into blocks at once, and the returned list owns its bytes.
    std::vector<Hostile> hostileFiles()
    {
        std::vector<Hostile> files;
        auto add = [&] (const char* what, const FxBytes& b) { files.push_back ({ what, b.block() }); };

        for (const char* kind : { "FxCk", "FxBk", "FBCh", "FPCh" })
            add (kind, FxBytes().header (kind, 1));   // 28 bytes: the header alone

        // A bank whose first program claims -100 values: a negative stride between programs. 184 bytes.
        add ("negative stride bank", FxBytes().header ("FxBk", 2).zeros (128).header ("FxCk", -100));
        // Claims three programs where 28 + 128 + 2 * 60 = 276 bytes hold only two.
        add ("bank of more programs than it holds", FxBytes().header ("FxBk", 3).zeros (128).program ("a", { 0.5f }).program ("b", { 0.5f }));
        // At 60 bytes a program, this count times the program size does not fit in 32 bits, so a
        // length check in plain int arithmetic would overflow.
        add ("bank of 2^31 - 1 programs", FxBytes().header ("FxBk", std::numeric_limits<int32_t>::max()).zeros (128).program ("a", { 0.5f }));
        add ("bank without programs", FxBytes().header ("FxBk", 0).zeros (128));
        // The programs take 60 and 64 bytes, so the first one's size cannot serve as the stride
        // for the rest.
        add ("bank of programs of unequal length",
             FxBytes().header ("FxBk", 2).zeros (128).program ("a", { 0.5f }).program ("b", { 0.5f, 0.5f }));
        // The second program has the right length but says "FxBk" where "FxCk" belongs, so only a
        // check of each program's own kind finds it.
        add ("bank program without its magic",
             FxBytes().header ("FxBk", 2).zeros (128).program ("a", { 0.5f }).header ("FxBk", 1).name ("b").float32 (0.5f));
        // Four values need 16 bytes; 4 are there.
        add ("program cut inside its values", FxBytes().header ("FxCk", 4).name ("cut").float32 (0.5f));
        add ("program of -1 values", FxBytes().header ("FxCk", -1).name ("negative"));
        // Not clamped like a value outside 0..1: one NaN refuses the whole file.
        add ("program with a value that is not a number",
             FxBytes().program ("nan", { 0.5f, std::numeric_limits<float>::quiet_NaN() }));
        add ("program of a later version", FxBytes().header ("FxCk", 1, 2).name ("v2").float32 (0.5f));
        add ("bank chunk cut short", FxBytes().header ("FBCh", 1).zeros (128).int32 (64).zeros (10));
        // Read as unsigned, -1 would be the largest size there is; adding it to an offset could
        // wrap round to a small number.
        add ("bank chunk of size -1", FxBytes().header ("FBCh", 1).zeros (128).int32 (-1).zeros (16));
        add ("program chunk cut short", FxBytes().header ("FPCh", 1).name ("p").int32 (1000).zeros (100));
        // Ends after 56 bytes, exactly where the size field would start.
        add ("program chunk without its size", FxBytes().header ("FPCh", 1).name ("p"));
        add ("another chunk magic", FxBytes().magic ("CcnX").int32 (0).magic ("FxCk").int32 (1).int32 (0).int32 (1).int32 (0).name ("x"));
        // The 200 zero bytes leave ample room, so the kind and not the length must cause the
        // refusal.
        add ("an unknown kind", FxBytes().header ("FxCh", 1).zeros (200));
        add ("empty", FxBytes());
        return files;
    }

    float parameter (juce::AudioPluginInstance& p, int index)   { return p.getParameters()[index]->getValue(); }
}

TEST (FxImage, HostileFilesAreRefusedBeforeThePlugInSeesThem)
{
    TempFolder folder;
    BridgePluginHost host;
    host.configure (reverbUid, 44100.0, nullptr, nullptr);
    ASSERT_TRUE (host.load (reverbPath()));

    host.withPlugin ([&] (juce::AudioPluginInstance& p)
    {
        // The value and the program name are the witnesses: a loader that applied part of a file
        // before refusing it would disturb one of them.
        p.getParameters()[0]->setValue (0.3f);
        const auto programName = p.getProgramName (p.getCurrentProgram());

        for (const auto& f : hostileFiles())
        {
            FxImage image;
            EXPECT_FALSE (FxImage::parse (f.bytes.getData(), f.bytes.getSize(), image)) << f.what;

            const auto file = folder / "hostile.fxb";
            // Inside this lambda a failed ASSERT leaves only the lambda, not the test.
            ASSERT_TRUE (file.replaceWithData (f.bytes.getData(), f.bytes.getSize()));
            EXPECT_FALSE (BridgeFxFiles::load (p, file)) << f.what;
            EXPECT_NEAR (parameter (p, 0), 0.3f, 1e-6) << f.what;
            EXPECT_EQ (p.getProgramName (p.getCurrentProgram()), programName) << f.what;
        }
    });
}

TEST (FxImage, EachKindReadsWhatItHolds)
{
    // A name of all 28 bytes, without its terminator, ends at the field.
    const auto bank = FxBytes().header ("FxBk", 2).zeros (128)
                          .program ("first", { 0.25f, 2.0f }).program ("abcdefghijklmnopqrstuvwxyz01", { 0.75f, -1.0f })
                          .zeros (5).block();   // bytes after the last program are ignored
    FxImage image;
    // The same image is parsed into four times in this test, so each parse must replace what it
    // reports from the one before.
    ASSERT_TRUE (FxImage::parse (bank.getData(), bank.getSize(), image));
    EXPECT_EQ (image.kind, FxImage::Kind::bank);
    ASSERT_EQ (image.programs.size(), 2u);
    EXPECT_EQ (image.programs[0].name, "first");
    EXPECT_EQ (image.programs[0].values, (std::vector<float> { 0.25f, 1.0f })) << "values are kept to 0..1";
    EXPECT_EQ (image.programs[1].name, "abcdefghijklmnopqrstuvwxyz01");
    EXPECT_EQ (image.programs[1].values, (std::vector<float> { 0.75f, 0.0f }));

    // Magics in the other byte order, as some writers store them.
    auto swapped = FxBytes().program ("one", { 0.5f }).block();
    // The two magics sit at bytes 0 and 8, with the byte size between them. Only they are
    // reversed; the numbers stay big-endian.
    for (size_t at : { 0u, 8u })
        std::reverse (static_cast<char*> (swapped.getData()) + at, static_cast<char*> (swapped.getData()) + at + 4);
    ASSERT_TRUE (FxImage::parse (swapped.getData(), swapped.getSize(), image));
    EXPECT_EQ (image.kind, FxImage::Kind::program);
    EXPECT_EQ (image.programs[0].values, (std::vector<float> { 0.5f }));

    // The size says 3 while four characters follow, so the chunk must end by its size field,
    // without the "!".
    const auto programChunk = FxBytes().header ("FPCh", 1).name ("chunky").int32 (3).magic ("abc!").block();
    ASSERT_TRUE (FxImage::parse (programChunk.getData(), programChunk.getSize(), image));
    EXPECT_EQ (image.kind, FxImage::Kind::programChunk);
    EXPECT_EQ (image.chunkName, "chunky");
    EXPECT_EQ (image.chunk, juce::MemoryBlock ("abc", 3));

    // A chunk of size 0 is valid and empty, unlike the negative size among the refused files.
    const auto bankChunk = FxBytes().header ("FBCh", 1).zeros (128).int32 (0).block();
    ASSERT_TRUE (FxImage::parse (bankChunk.getData(), bankChunk.getSize(), image));
    EXPECT_EQ (image.kind, FxImage::Kind::bankChunk);
    EXPECT_TRUE (image.chunk.isEmpty());
}

// Each field goes through a one-program file. In the overlong case F0 80 80 80 encodes a zero in
// four bytes; read byte by byte, the name has six characters: a, four from those bytes, and b.
TEST (FxImage, NamesAreUtf8OnlyWhenStrictlySo)
{
    // An overlong NUL passes JUCE's own UTF-8 check; as a String it would misreport its length. Such a name,
    // like any 8-bit name, is read byte by byte.
    const struct { const char* what; const char* field; juce::String name; } table[] = {
        { "UTF-8", "caf\xC3\xA9", juce::String::fromUTF8 ("caf\xC3\xA9") },
        { "8-bit", "caf\xE9", juce::String ("caf") + juce::String::charToString ((juce::juce_wchar) 0xE9) },
        { "overlong NUL", "a\xF0\x80\x80\x80" "b", juce::String ("a") + juce::String::charToString ((juce::juce_wchar) 0xF0)
                                                      + juce::String::repeatedString (juce::String::charToString ((juce::juce_wchar) 0x80), 3) + "b" },
    };
    for (const auto& c : table)
    {
        SCOPED_TRACE (c.what);
        const auto bytes = FxBytes().program (c.field, { 0.5f }).block();
        FxImage image;
        ASSERT_TRUE (FxImage::parse (bytes.getData(), bytes.getSize(), image));
        ASSERT_EQ (image.programs.size(), 1u);
        EXPECT_EQ (image.programs[0].name, c.name);
        // Checked apart from the text, because the length is what an embedded NUL would falsify.
        EXPECT_EQ (image.programs[0].name.length(), c.name.length());
    }
}

TEST (FxImage, HandMadeFilesLoadTheirValuesAndNames)
{
    BridgePluginHost host;
    host.configure (reverbUid, 44100.0, nullptr, nullptr);
    ASSERT_TRUE (host.load (reverbPath()));
    TempFolder folder;

    // The reverb has one program: a bank's further programs have no place, and it ends on its own.
    struct Case { const char* what; juce::MemoryBlock bytes; float value; const char* name; };
    // The bank's second program holds 0.875, so a loader that let later programs overwrite the
    // first would miss the expected 0.125. These values are exact in binary floating point.
    const Case cases[] {
        { "program", FxBytes().program ("single", { 0.625f }).block(), 0.625f, "single" },
        { "bank", FxBytes().header ("FxBk", 2).zeros (128).program ("zero", { 0.125f }).program ("one", { 0.875f }).block(),
          0.125f, "zero" },
    };
    host.withPlugin ([&] (juce::AudioPluginInstance& p)
    {
        // The bank case rests on this: with more programs, the second one would have a place to
        // go.
        ASSERT_EQ (p.getNumPrograms(), 1);
        for (const auto& c : cases)
        {
            // No case expects 0.5, so a load that did nothing cannot pass.
            p.getParameters()[0]->setValue (0.5f);
            const auto file = folder / "made.fxb";
            ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
            ASSERT_TRUE (BridgeFxFiles::load (p, file)) << c.what;
            EXPECT_EQ (p.getCurrentProgram(), 0) << c.what;
            EXPECT_NEAR (parameter (p, 0), c.value, 1e-6) << c.what;
            EXPECT_EQ (p.getProgramName (0), c.name) << c.what;
        }
    });
}
