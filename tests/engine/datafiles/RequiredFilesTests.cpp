/*
 * Tests how MRequiredFiles turns bytes into lines, a line into a path and a list of lines into the
 * first path that does not exist. The first two tests check path text only and need no files, the
 * third creates a folder on disk, and the last feeds raw bytes to the reader.
 */
#include "engine/datafiles/MRequiredFiles.h"

#include <gtest/gtest.h>

TEST (RequiredFileLines, OnlyAnyAndOwnBitnessLinesAreChecked)
{
    const juce::String data = "/d/";
    struct Case { const char* line; const char* expected64; const char* expected32; };
    // A prefix counts only in its exact upper-case form: {ANY} serves both bitnesses, {W32} and
    // {W64} one each, anything else gives an empty path. Backslashes become slashes, and {SKIN}
    // becomes Dark while {skin} stays as text.
    const Case cases[] = {
        { "{W32}{DATA}Shared\\x.so", "", "/d/Shared/x.so" },
        { "ab", "", "" },
        { "{AN", "", "" },
        { "{ANY}{DATA}Shared", "/d/Shared", "/d/Shared" },
        { "{W64}{DATA}Shared\\Limiter\\pr_win64.so", "/d/Shared/Limiter/pr_win64.so", "" },
        { "{any}{DATA}Shared", "", "" },
        { "{XYZ}{DATA}Shared", "", "" },
        { "{ANY}{DATA}Mirvo TQ\\Skins\\{SKIN}\\Skin Settings.xml", "/d/Mirvo TQ/Skins/Dark/Skin Settings.xml",
          "/d/Mirvo TQ/Skins/Dark/Skin Settings.xml" },
        { "{ANY}{DATA}{skin}", "/d/{skin}", "/d/{skin}" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (MRequiredFiles::getRequiredPath (c.line, data, "Dark", false), c.expected64) << c.line;
        EXPECT_EQ (MRequiredFiles::getRequiredPath (c.line, data, "Dark", true), c.expected32) << c.line;
    }
}

TEST (RequiredFileLines, ABackslashInsideTheDataFolderNameIsKept)
{
    EXPECT_EQ (MRequiredFiles::getRequiredPath ("{ANY}{DATA}a\\b", "/odd\\name/", "Default", false), "/odd\\name/a/b");
}

TEST (RequiredFileLines, TheFirstMissingPathIsReported)
{
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().getChildFile ("Shared").createDirectory());
    const auto data = folder.getFile().getFullPathName() + "/";

    // In a 64-bit check the {W32} line and the unprefixed ab are skipped and Shared exists, so
    // gone 1 is the first one reported.
    const juce::StringArray lines { "{W32}{DATA}nothing", "ab", "{ANY}{DATA}Shared", "{ANY}{DATA}gone 1", "{ANY}{DATA}gone 2" };
    EXPECT_EQ (MRequiredFiles::findFirstMissing (lines, data, "Default", false), data + "gone 1");
    EXPECT_EQ (MRequiredFiles::findFirstMissing ({ "{W32}{DATA}nothing", "{ANY}{DATA}Shared" }, data, "Default", false), "");
    folder.getFile().deleteRecursively();
}

TEST (RequiredFileLines, OnlyUtf8TextIsReadIntoLines)
{
    struct Case { const char* what; std::string bytes; int lines; };
    const Case cases[] = {
        { "lines in either convention", "{ANY}a\r\n{W64}b\n{W32}\xC3\xBC", 3 },
        { "no bytes", "", 0 },
        { "a sequence cut at the end", "{ANY}a\n\xCA", -1 },
        { "a stray continuation byte", "{ANY}\x8D\n", -1 },
        { "an overlong NUL", "{ANY}a\xC0\x80b", -1 },
    };
    for (const auto& c : cases)
    {
        // The leftover entry shows that empty or refused input must also clear the list.
        juce::StringArray lines { "left from before" };
        const bool read = MRequiredFiles::readLines ({ c.bytes.data(), c.bytes.size() }, lines);
        EXPECT_EQ (read, c.lines >= 0) << c.what;
        EXPECT_EQ (lines.size(), juce::jmax (0, c.lines)) << c.what;
    }
}
