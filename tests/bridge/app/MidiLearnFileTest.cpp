/*
 * Checks the file that keeps a plug-in's learned controllers: its exact bytes, how odd lengths and
 * wide numbers are read, and where it is placed. The byte layout is pinned by a literal array, so
 * a change that encodes and decodes consistently but breaks stored files still fails.
 */
#include "bridge/app/MidiLearnFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

TEST (MidiLearnFile, GoldenBytesAndRoundTrip)
{
    const std::vector<MidiLearnEntry> entries { { 3, 7 }, { -1, 300 } };   // { parameterIndex, ccNumber }
    const auto bytes = MidiLearnFile::encode (entries);

    // Each number takes eight bytes, lowest first, and the controller precedes the parameter, the
    // reverse of the entry. 300 is 0x12c, hence 2c 01; -1 is sign-extended to eight ff bytes.
    const uint8_t golden[] = {
        7, 0, 0, 0, 0, 0, 0, 0,     3, 0, 0, 0, 0, 0, 0, 0,
        0x2c, 1, 0, 0, 0, 0, 0, 0,  0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
    };
    ASSERT_EQ (bytes.getSize(), sizeof (golden));
    EXPECT_EQ (memcmp (bytes.getData(), golden, sizeof (golden)), 0);

    TempFolder folder;
    const auto file = MidiLearnFile::locate (folder.get(), "Orvel Lite");
    ASSERT_TRUE (MidiLearnFile::write (file, entries));
    EXPECT_EQ (file, folder.get().getChildFile ("Extras/Bridged Data/Orvel Lite.mdat"));
    EXPECT_EQ (MidiLearnFile::read (file), entries);

    // Overwrites the two entries written above, so nothing of the old content may remain.
    ASSERT_TRUE (MidiLearnFile::write (file, {}));
    EXPECT_EQ (file.getSize(), 0) << "an empty list is an empty file";
    EXPECT_TRUE (MidiLearnFile::read (file).empty());
    EXPECT_TRUE (MidiLearnFile::read (folder / "missing.mdat").empty());
}

TEST (MidiLearnFile, DecodeTakesWholePairsAsThirtyTwoBits)
{
    // 25 bytes: one whole pair of 16 and 9 left over.
    uint8_t bytes[16 + 9] = {};
    bytes[0] = 1; bytes[4] = 1;   // ccNumber 2^32 + 1: taken as 1
    bytes[8] = 5;
    bytes[16] = 9;                 // part of a pair: ignored

    EXPECT_EQ (MidiLearnFile::decode (bytes, sizeof (bytes)), (std::vector<MidiLearnEntry> { { 5, 1 } }));
    EXPECT_TRUE (MidiLearnFile::decode (bytes, 15).empty());
}

TEST (MidiLearnFile, PluginNamesNeverLeaveTheFolder)
{
    TempFolder folder;
    const auto bridged = folder.get().getChildFile ("Extras/Bridged Data");

    for (const char* name : { "../../evil", "..", "a/b\\c", "/etc/passwd", "", "C:\\x", ".", "....//" })
    {
        const auto file = MidiLearnFile::locate (folder.get(), name);
        EXPECT_EQ (file.getParentDirectory(), bridged) << name;
        EXPECT_TRUE (file.getFileName().endsWith (".mdat")) << name;
        EXPECT_FALSE (file.getFileName().contains ("/")) << name;

        ASSERT_TRUE (MidiLearnFile::write (file, { { 1, 2 } })) << name;
        EXPECT_TRUE (file.existsAsFile()) << name;
    }

    // The listing is not recursive, so files under Extras do not count. "../../evil" taken
    // literally would climb two levels and land here.
    juce::Array<juce::File> outside;
    folder.get().findChildFiles (outside, juce::File::findFiles, false);
    EXPECT_TRUE (outside.isEmpty());
}
