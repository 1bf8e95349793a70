// The engine reads the hand-off file before anything else: what is not a small regular file must not block
// it or make it read without end.
#include "engine/link/HandOffFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

// Writes one good hand-off file and checks that it reads back, then asks readFrom for five paths
// that are not small regular files. Each of those has to return promptly with the values of a
// default HandOffFile, with no error reported any other way.
TEST (HandOffFileRead, OnlyASmallRegularFileIsRead)
{
    TempFolder temp;
    const auto& folder = temp.get();

    HandOffFile written;
    written.sampleRate = 48000.0;
    written.hostInfo = "1.0.4 test";
    const auto good = folder.getChildFile ("RDgood.dat");
    ASSERT_TRUE (written.writeTo (good));
    EXPECT_EQ (HandOffFile::readFrom (good).hostInfo, "1.0.4 test");

    const auto fifo = folder.getChildFile ("RDfifo.dat");
    // Nobody writes to this pipe, so a plain blocking open for reading would hang here.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto zero = folder.getChildFile ("RDzero.dat");
    // Leads to a device that never reports an end of file.
    ASSERT_EQ (symlink ("/dev/zero", zero.getFullPathName().toRawUTF8()), 0);
    const auto link = folder.getChildFile ("RDlink.dat");
    // The target is the good file itself, so it is the link that gets refused and not the content.
    ASSERT_EQ (symlink (good.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    const auto huge = folder.getChildFile ("RDhuge.dat");
    ASSERT_TRUE (huge.create().wasOk());
    // Sets the length to 1 GiB without writing any data, so the test stays quick.
    ASSERT_EQ (truncate (huge.getFullPathName().toRawUTF8(), 1 << 30), 0);

    const HandOffFile nothing;
    for (const auto& file : { fifo, zero, link, huge, folder.getChildFile ("RDmissing.dat") })
    {
        SCOPED_TRACE (file.getFileName());
        const auto read = HandOffFile::readFrom (file);
        EXPECT_EQ (read.hostInfo, nothing.hostInfo);
        EXPECT_EQ (read.sampleRate, nothing.sampleRate);
    }
}
