/*
 * Checks where MLogFile writes, what a line looks like, how the file's size stays bounded and that
 * a refused file is reported once. The fixture points MIRVO_LOG_FILE at a file in a temporary
 * folder, which receives both the direct writes and the lines MFileReader::report makes.
 */
#include "platform/MFileReader.h"
#include "platform/MLogFile.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
    // The order of the members matters: file is built from temp, and env from file. They are
    // destroyed in reverse, so env goes before the folder it points into.
    class LogFileTest : public ::testing::Test
    {
    protected:
        TempFolder temp;
        juce::File file = (temp / "state").getChildFile ("Mirvo TQ.log");
        ScopedEnv env { "MIRVO_LOG_FILE", file.getFullPathName().toRawUTF8() };
    };
}

TEST_F (LogFileTest, LinesGoToTheStateFolderWithSourceAndProcess)
{
    {
        // Both variables are set for this block only. The writes below must go to the fixture's
        // file again, which is then read back.
        ScopedEnv noOverride ("MIRVO_LOG_FILE", "");
        ScopedEnv stateHome ("XDG_STATE_HOME", (temp / "xdg").getFullPathName().toRawUTF8());
        EXPECT_EQ (MLogFile::location(), (temp / "xdg").getChildFile ("Mirvo/Mirvo TQ.log"));
    }

    MLogFile::write ("engine", "Wavebank refused:\nnot a wavebank");
    MLogFile::write ("shell", "engine restarted");

    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 2);
    EXPECT_TRUE (lines[0].contains (" engine[" + juce::String ((int) ::getpid()) + "]: "));
    EXPECT_TRUE (lines[0].endsWith ("Wavebank refused: not a wavebank")) << "a text's line breaks stay on its line";
    EXPECT_TRUE (lines[1].endsWith ("shell[" + juce::String ((int) ::getpid()) + "]: engine restarted"));
}

TEST_F (LogFileTest, StaysBoundedAndLinesOfManyThreadsStayWhole)
{
    // 4 x 2000 x 200 makes 1600000 bytes of text, before the line prefixes are counted.
    const juce::String text = juce::String::repeatedString ("x", 200);
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back ([&] { for (int i = 0; i < 2000; ++i) MLogFile::write ("t", text); });
    for (auto& w : writers)
        w.join();

    const auto old = file.getSiblingFile ("Mirvo TQ.log.1");
    ASSERT_TRUE (old.existsAsFile()) << "4 x 2000 lines of 200 bytes pass the bound";
    // The extra 1024 bytes leave room for a line that crosses the bound, as a line here is 200
    // bytes plus its prefix.
    EXPECT_LE (file.getSize(), MLogFile::maxBytes + 1024);
    EXPECT_LE (old.getSize(), MLogFile::maxBytes + 1024);

    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    lines.removeEmptyStrings();
    // A line whose text was cut short or broken into by another thread's would not end this way.
    for (const auto& line : lines)
        ASSERT_TRUE (line.endsWith ("]: " + text)) << line;
}

TEST_F (LogFileTest, AnUnwritablePlaceIsSkipped)
{
    // A file where the folder should be: nothing can be written, and nothing fails.
    (temp / "blocked").replaceWithText ("not a folder");
    ScopedEnv blocked ("MIRVO_LOG_FILE", (temp / "blocked").getChildFile ("Mirvo TQ.log").getFullPathName().toRawUTF8());
    MLogFile::write ("engine", "dropped");
    EXPECT_FALSE ((temp / "blocked").isDirectory());
}

TEST_F (LogFileTest, ARefusedFileIsLoggedOnceUnderTheProgramsName)
{
    // The readers are shared by every program: the line names the one it ran in.
    const auto problem = (temp / "Basic.MirvoWavebank").getFullPathName() + ": a FIFO, not a regular file";
    MFileReader::report (problem);
    MFileReader::report (problem);

    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 1) << "once per process";
    // The expected source is read from the running executable, so the test does not depend on the
    // name it was built under.
    const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileName();
    EXPECT_TRUE (lines[0].endsWith (" " + program + "[" + juce::String ((int) ::getpid()) + "]: refused " + problem)) << lines[0];
}
