// The directory scanner: entries taken one per call, the crash file around each scan, progress and failures.
#include "FakePluginFormat.h"
#include "plugins/list/MCrashFile.h"
#include "plugins/list/MPluginDirectoryScanner.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "TestTypes.h"
#include <gtest/gtest.h>

namespace
{
    // The values are ints so that bytes like 0xff and characters can stand in one list without a
    // narrowing error.
    juce::MemoryBlock bytesOf (std::initializer_list<int> values)
    {
        juce::MemoryBlock block;
        for (int v : values)
            block.append (&v, 1);   // little-endian: the low byte first
        return block;
    }

    // A file that cannot be read gives an empty block, which a comparison with expected bytes then
    // reports.
    juce::MemoryBlock fileBytes (const juce::File& f)
    {
        juce::MemoryBlock block;
        f.loadFileAsData (block);
        return block;
    }

    // U+1F600 (outside the basic plane), written in UTF-8.
    const juce::String grin = juce::String::fromUTF8 ("\xf0\x9f\x98\x80");
}

TEST (CrashFile, BytesAreUtf16WithBomAndCrLfBetweenEntriesOnly)
{
    // U+1F600 takes two UTF-16 units: less 0x10000 it is 0xF600, whose upper bits give 0xD83D and
    // lower ten bits 0xDE00. Stored low byte first, that is 3d d8 00 de.
    const auto expected = bytesOf ({ 0xff, 0xfe,
                                     '/', 0, 'a', 0, '\r', 0, '\n', 0,
                                     '/', 0, 0x3d, 0xd8, 0x00, 0xde, '.', 0, 's', 0, 'o', 0 });
    EXPECT_EQ (MCrashFile::encode ({ "/a", "/" + grin + ".so" }), expected);

    TempFolder temp;
    MCrashFile file (temp / "Recently Crashed Plugins");
    ASSERT_TRUE (file.replace ({ "/a", "/" + grin + ".so" }));
    EXPECT_EQ (fileBytes (file.getFile()), expected);
    EXPECT_EQ (file.read(), juce::StringArray (juce::String ("/a"), "/" + grin + ".so"));

    // An empty list still writes the byte-order mark, so the file is two bytes long and not empty.
    EXPECT_EQ (MCrashFile::encode ({}), bytesOf ({ 0xff, 0xfe }));
    // A line feed inside an entry is written as CR LF too, so reading the file back would give two
    // entries, "a" and "b".
    EXPECT_EQ (MCrashFile::encode ({ "a\nb" }), bytesOf ({ 0xff, 0xfe, 'a', 0, '\r', 0, '\n', 0, 'b', 0 }));
}

TEST (CrashFile, DecodesEitherByteOrderOrUtf8AndDropsBlankLines)
{
    struct Case { const char* what; juce::MemoryBlock bytes; juce::StringArray entries; };
    // Without a byte-order mark the bytes are taken as UTF-8. Damaged input loses as little as
    // possible: half a surrogate pair becomes U+FFFD and the "x" after it survives, and an odd
    // last byte is dropped. A line holding only a space counts as blank.
    const Case cases[] = {
        { "little-endian", bytesOf ({ 0xff, 0xfe, 'x', 0, '\r', 0, '\n', 0, ' ', 0, '\r', 0, '\n', 0, 'y', 0 }), { "x", "y" } },
        { "big-endian", bytesOf ({ 0xfe, 0xff, 0, 'x', 0, '\n', 0xd8, 0x3d, 0xde, 0x00 }), { "x", grin } },
        { "lone surrogate", bytesOf ({ 0xff, 0xfe, 0x3d, 0xd8, 'x', 0 }), { juce::String::charToString (0xfffd) + "x" } },
        { "odd length", bytesOf ({ 0xff, 0xfe, 'x', 0, 'y' }), { "x" } },
        { "utf-8", bytesOf ({ 'x', '\r', '\n', '\r', '\n', 'y', '\n' }), { "x", "y" } },
        { "empty", {}, {} },
    };

    for (auto& c : cases)
        EXPECT_EQ (MCrashFile::decode (c.bytes), c.entries) << c.what;
}

class DirectoryScannerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        format.entries = { "/p/C.so", "/p/B.so", "/p/A.so" };   // taken from the end: A, B, C
        format.plugins = format.entries;
    }

    // Tests call this only after they have prepared the crash file, because the constructor
    // already reads it and blacklists what it finds. The scanner works on the fixture's list and
    // format, which outlive it.
    std::unique_ptr<MPluginDirectoryScanner> makeScanner (const juce::File& crash)
    {
        return std::make_unique<MPluginDirectoryScanner> (list, format, juce::FileSearchPath ("/p"), true, crash, false);
    }

    TempFolder temp;
    juce::File crashFile = temp / "Recently Crashed Plugins";
    MKnownPluginList list;
    FakePluginFormat format;
    MScanStatusText status;
};

TEST_F (DirectoryScannerTest, ProgressAndResultFollowTheEntries)
{
    auto scanner = makeScanner (crashFile);
    const float expected[] = { 1.0f / 3.0f, 2.0f / 3.0f, 1.0f };

    for (int i = 0; i < 3; ++i)
    {
        // The return value says whether entries remain, not whether the scan succeeded: the third
        // call scans C and still returns false.
        EXPECT_EQ (scanner->scanNextFile (true, status, nullptr), i < 2);
        EXPECT_FLOAT_EQ (scanner->getProgress(), expected[i]);
    }

    // The scan order is A, B, C, yet the names come out reversed, the latest find first.
    EXPECT_EQ (namesOf (list), juce::StringArray ({ "C", "B", "A" }));
    EXPECT_TRUE (scanner->getFailedFiles().isEmpty());

    EXPECT_FALSE (scanner->scanNextFile (true, status, nullptr));   // past the end: nothing more happens
    EXPECT_EQ (format.scans.load(), 3);
    EXPECT_FLOAT_EQ (scanner->getProgress(), 1.0f);
}

TEST_F (DirectoryScannerTest, TheEntryStandsInTheCrashFileOnlyWhileItIsScanned)
{
    MCrashFile crash (crashFile);
    ASSERT_TRUE (crash.replace ({ "/other/Busy.so" }));   // another engine's scan, still running
    juce::StringArray seen;
    // The hook runs in the middle of a scan, the only moment at which the scanner's own entry can
    // be seen in the file.
    format.onScan = [&] (const juce::String&) { seen = crash.read(); };

    auto scanner = makeScanner (crashFile);
    scanner->scanNextFile (true, status, nullptr);

    // The entry is added behind those already there, and afterwards only that one is taken out
    // again.
    EXPECT_EQ (seen, juce::StringArray ({ "/other/Busy.so", "/p/A.so" }));
    EXPECT_EQ (crash.read(), juce::StringArray ({ "/other/Busy.so" }));
    EXPECT_EQ (status.get(), "A");
}

TEST_F (DirectoryScannerTest, AnEntryAnotherWriterAddsDuringTheScanIsKept)
{
    MCrashFile crash (crashFile);
    // The scanner has to remove its entry from what the file holds after the scan. Writing back
    // the content it read before would lose New.so.
    format.onScan = [&] (const juce::String&) { crash.update ([] (juce::StringArray& e) { e.add ("/other/New.so"); }); };

    auto scanner = makeScanner (crashFile);
    scanner->scanNextFile (true, status, nullptr);

    EXPECT_EQ (crash.read(), juce::StringArray ({ "/other/New.so" }));
}

TEST_F (DirectoryScannerTest, AnEntryLeftInTheCrashFileIsBlacklistedAndSkipped)
{
    // The blank entry is ignored. X.so is not among the format's entries but is blacklisted all
    // the same.
    ASSERT_TRUE (MCrashFile (crashFile).replace ({ "/p/C.so", " ", "/gone/X.so" }));
    juce::StringArray scanned;
    format.onScan = [&] (const juce::String& e) { scanned.add (e); };

    auto scanner = makeScanner (crashFile);
    EXPECT_EQ (list.getBlacklistedFiles(), juce::StringArray ({ "/p/C.so", "/gone/X.so" }));
    EXPECT_EQ (scanner->getNextPluginFileThatWillBeScanned(), "/p/C.so");   // moved to be taken first

    // A loop of this form scans the last entry too, since false comes back only after that entry
    // has been dealt with.
    while (scanner->scanNextFile (true, status, nullptr)) {}

    // C is taken first but passed over as blacklisted, so only A and B reach the format.
    EXPECT_EQ (scanned, juce::StringArray ({ "/p/A.so", "/p/B.so" }));
    EXPECT_TRUE (scanner->getFailedFiles().isEmpty());
    EXPECT_EQ (namesOf (list), juce::StringArray ({ "B", "A" }));
}

TEST_F (DirectoryScannerTest, FailedFilesHoldWhatFoundNothingAndIsNotBlacklisted)
{
    // Stands in for loading: it adds no result for any file, and only its return value separates a
    // file with nothing in it (true) from one that got no answer (false).
    struct RefusingScanner : MKnownPluginList::CustomScanner
    {
        bool findPluginTypesFor (juce::AudioPluginFormat&, juce::OwnedArray<mirvo::PluginDescription>&,
                                 const juce::String& entry, MScanStatusText&, juce::PropertiesFile*) override
        {
            return entry != "/p/B.so";   // B gives no answer at all (blacklisted), the others an empty one
        }
    };

    list.setCustomScanner (std::make_unique<RefusingScanner>());
    auto scanner = makeScanner (crashFile);

    while (scanner->scanNextFile (true, status, nullptr)) {}

    // A file is listed either as failed or as blacklisted, not both: B is missing here although
    // nothing was found in it.
    EXPECT_EQ (scanner->getFailedFiles(), juce::StringArray ({ "/p/A.so", "/p/C.so" }));
    EXPECT_EQ (list.getBlacklistedFiles(), juce::StringArray ({ "/p/B.so" }));
}

TEST_F (DirectoryScannerTest, TheLogSaysWhatTheScanLeftOutAndWhy)
{
    struct RefusingScanner : MKnownPluginList::CustomScanner
    {
        bool findPluginTypesFor (juce::AudioPluginFormat&, juce::OwnedArray<mirvo::PluginDescription>&,
                                 const juce::String& entry, MScanStatusText&, juce::PropertiesFile*) override
        {
            return entry != "/p/B.so";
        }
    };
    const auto log = temp / "Mirvo TQ.log";
    // Has to be set before the scanner is made, because the first expected line is written while
    // the constructor goes through the crash file.
    ScopedEnv logHere ("MIRVO_LOG_FILE", log.getFullPathName().toRawUTF8());
    ASSERT_TRUE (MCrashFile (crashFile).replace ({ "/p/C.so" }));
    list.setCustomScanner (std::make_unique<RefusingScanner>());
    auto scanner = makeScanner (crashFile);
    while (scanner->scanNextFile (true, status, nullptr)) {}

    juce::StringArray lines;
    lines.addLines (log.loadFileAsString());
    lines.removeEmptyStrings();
    const char* const expected[] = {
        "plug-in scan: /p/C.so blacklisted: it crashed an earlier scan",
        "plug-in scan: /p/C.so skipped: blacklisted",   // taken first, as entries of the crash file are
        "plug-in scan: /p/A.so failed: no plug-in could be loaded from it",
        "plug-in scan: /p/B.so blacklisted: the scanner found no plug-in in it (it failed or crashed)",
    };
    ASSERT_EQ (lines.size(), 4) << lines.joinIntoString ("\n");
    // Only the end of each line is compared, so whatever the log puts before the message does not
    // matter.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (lines[i].endsWith (expected[i])) << lines[i];
}

TEST_F (DirectoryScannerTest, AnEmptyCrashFilePathWritesNothing)
{
    bool sawFile = false;
    format.onScan = [&] (const juce::String&)
    {
        // Looks during each scan, since a file written and deleted again would escape the check at
        // the end. The "or" keeps an earlier sighting.
        sawFile = sawFile || temp.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories) > 0;
    };

    auto scanner = makeScanner (juce::File());
    while (scanner->scanNextFile (true, status, nullptr)) {}
    // Setting entries by hand and destroying the scanner must not create a file either when the
    // path is empty.
    scanner->setDeadMansPedalFile ({ "/p/A.so" });
    scanner.reset();

    EXPECT_FALSE (sawFile);
    EXPECT_EQ (temp.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (list.getNumTypes(), 3);
}

TEST_F (DirectoryScannerTest, SkippingTakesAnEntryWithoutScanningIt)
{
    auto scanner = makeScanner (crashFile);
    // A is taken without a scan and the call returns true because B and C remain. The next call
    // then scans B, which leaves one scan and one name.
    EXPECT_TRUE (scanner->skipNextFile());
    EXPECT_TRUE (scanner->scanNextFile (true, status, nullptr));
    EXPECT_EQ (format.scans.load(), 1);
    EXPECT_EQ (namesOf (list), juce::StringArray ({ "B" }));
}

TEST (DirectoryScannerNames, TheShownNameIsTheFileNameWithoutExtension)
{
    FakePluginFormat format;
    EXPECT_EQ (MPluginDirectoryScanner::shownNameOf (format, "/x/VST/Echo.so"), "Echo");
    // Only the last extension is cut, so a dot inside the name stays.
    EXPECT_EQ (MPluginDirectoryScanner::shownNameOf (format, "/x/VST/Two.Dots.so"), "Two.Dots");
}
