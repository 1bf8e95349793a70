/*
 * Checks which files MFileReader::read accepts and how it tells a missing file from a refused one.
 * The limit in bytes and the link rule go in with the call, and the outcome comes back with a
 * problem text. Each test reuses one memory block, so content left from an earlier read would
 * show.
 */
#include "platform/MFileReader.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

TEST (FileReader, ReadsRegularFilesWholeAndTellsMissingFromRefused)
{
    TempFolder temp;
    const auto file = temp / "a.dat";
    juce::MemoryBlock bytes;

    EXPECT_TRUE (MFileReader::read (file, { 100 }, bytes).isMissing());
    EXPECT_TRUE (MFileReader::read (temp / "no/such/a.dat", { 100 }, bytes).isMissing());

    ASSERT_TRUE (file.replaceWithText ("0123456789"));
    auto r = MFileReader::read (file, { 10 }, bytes);
    ASSERT_TRUE (r.wasOk()) << r.problem;
    EXPECT_EQ (bytes.toString(), "0123456789");

    // The limit is inclusive: ten bytes pass at 10 and are refused at 9. A refusal also empties
    // the block, which still held the ten bytes of the read before.
    r = MFileReader::read (file, { 9 }, bytes);
    EXPECT_EQ (r.outcome, MFileReader::Outcome::refused);
    EXPECT_EQ (bytes.getSize(), 0u);
    EXPECT_TRUE (r.problem.contains ("larger than 9 bytes")) << r.problem;

    ASSERT_TRUE (file.replaceWithText (""));
    EXPECT_TRUE (MFileReader::read (file, { 9 }, bytes).wasOk());
    EXPECT_EQ (bytes.getSize(), 0u);
}

TEST (FileReader, LinksOnlyWhereTheKindAllowsThem)
{
    TempFolder temp;
    const auto target = temp / "t.dat";
    ASSERT_TRUE (target.replaceWithText ("target"));
    const auto link = temp / "link.dat";
    ASSERT_EQ (symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    const auto zero = temp / "zero.dat";
    // /dev/zero never ends, so a reader that accepted it would find no end of file to stop at.
    ASSERT_EQ (symlink ("/dev/zero", zero.getFullPathName().toRawUTF8()), 0);

    juce::MemoryBlock bytes;
    const auto refused = MFileReader::read (link, { 100 }, bytes);
    EXPECT_EQ (refused.outcome, MFileReader::Outcome::refused);
    EXPECT_TRUE (refused.problem.contains ("symbolic link")) << refused.problem;

    EXPECT_TRUE (MFileReader::read (link, { 100, MFileReader::Links::follow }, bytes).wasOk());
    EXPECT_EQ (bytes.toString(), "target");

    // Followed, a link to a device still ends at the regular-file check.
    const auto device = MFileReader::read (zero, { 100, MFileReader::Links::follow }, bytes);
    EXPECT_TRUE (device.problem.contains ("a device")) << device.problem;

    const auto fifo = temp / "fifo.dat";
    // Opening a FIFO for reading normally blocks until a writer comes. None does here, so the call
    // must return without waiting for one.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto fromFifo = MFileReader::read (fifo, { 100, MFileReader::Links::follow }, bytes);
    EXPECT_TRUE (fromFifo.problem.contains ("a FIFO")) << fromFifo.problem;
    EXPECT_TRUE (MFileReader::read (temp.get(), { 100 }, bytes).problem.contains ("a folder"));
}
