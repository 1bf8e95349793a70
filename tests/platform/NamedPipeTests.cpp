/*
 * Drives MNamedPipe over real FIFOs, first between two ends in this process and later against a
 * child process. A link is a pair of files, <name>_in and <name>_out: the creator makes both and
 * reads the first, the opener reads the second, so creating must come before opening. The tests
 * hold both ends to one result contract: a call returns the bytes it moved, fewer or 0 when its
 * time runs out, and -1 once the peer or the end itself is gone. In between, parameterised cases
 * check which folder is accepted as the pipe directory.
 */
#include "platform/MChildProcess.h"
#include "platform/MNamedPipe.h"
#include "TestPattern.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
    // Far more than a FIFO buffers, so a transfer of this size can finish only while the other
    // side is draining it; a write that nobody reads is bound to get stuck.
    constexpr int tenMegabytes = 10 * 1024 * 1024;

    /** Every test gets a pipe directory of its own, so leftovers show and nothing touches real links. */
    class NamedPipeTest : public ::testing::Test
    {
    protected:
        // The order of these members matters: the folder gives the path, the path gives the
        // variable, and the pipes come last. Destruction runs backwards, so the pipes close and
        // remove their FIFOs while the variable and the folder are still in place.
        TempFolder temp;
        juce::File pipeDir = temp / "pipes";
        ScopedEnv env { "MIRVO_PIPE_DIR", pipeDir.getFullPathName().toRawUTF8() };
        MNamedPipe creator, opener;

        // An ASSERT in here returns from this helper only, so after a failed connect the calling
        // test runs on with unconnected ends.
        void connect (const char* name = "link")
        {
            ASSERT_TRUE (creator.createNewPipe (name));
            ASSERT_TRUE (opener.openExisting (name));
        }

        // Sorted because a folder listing has no fixed order. A pipe directory that does not exist
        // gives an empty list, just as an empty one does.
        juce::StringArray leftovers() const
        {
            juce::StringArray names;
            for (const auto& f : pipeDir.findChildFiles (juce::File::findFilesAndDirectories, false))
                names.add (f.getFileName());
            names.sort (false);
            return names;
        }

        /** Runs body (end, peer) twice: with the creator as the end under test, then with the opener. */
        template <typename Body>
        void forEachEnd (Body&& body)
        {
            // The same two objects serve both rounds with their roles swapped, so a body that
            // changes a mode or closes an end has to put that right before it returns.
            for (bool creatorIsEnd : { true, false })
            {
                SCOPED_TRACE (creatorIsEnd ? "creator's end" : "opener's end");
                body (creatorIsEnd ? creator : opener, creatorIsEnd ? opener : creator);
            }
        }

        /** Sends a 10 MB block from one thread while this one receives it: each call moves all of it. */
        static void expectTenMegabytesThrough (MNamedPipe& sender, MNamedPipe& receiver)
        {
            const auto block = makeTestPattern (tenMegabytes);
            std::atomic<int> written { 0 };
            // Writing needs its own thread, since the block does not fit into the FIFO and the
            // write returns only while the read below empties it. Sender and receiver may be one
            // and the same pipe, as in the echo test, so one end must stand a read and a write at
            // the same time.
            std::thread writer ([&] { written = sender.write (block.data(), tenMegabytes, 20000); });

            std::vector<uint8_t> received (block.size());
            EXPECT_EQ (receiver.read (received.data(), tenMegabytes, 20000), tenMegabytes);
            writer.join();
            EXPECT_EQ (written.load(), tenMegabytes);
            EXPECT_TRUE (received == block);
        }
    };

    // An unblocked SIGPIPE would end the test program by itself. This finds the quieter case: a
    // write that blocked the signal, raised it and left it pending, to strike as soon as the mask
    // is lifted.
    bool sigpipePending()
    {
        sigset_t pending;
        sigpending (&pending);
        return sigismember (&pending, SIGPIPE) == 1;
    }
}

TEST_F (NamedPipeTest, BlockWithWriterPausingMidWayArrivesWhole)
{
    connect();
    const auto block = makeTestPattern (100000);

    std::thread writer ([&]
    {
        opener.write (block.data(), 50000, 1000);
        juce::Thread::sleep (600);
        opener.write (block.data() + 50000, 50000, 1000);
    });

    std::vector<uint8_t> received (block.size());
    // After 50000 bytes the writer is silent for 600 ms. That is well inside the 5000 ms allowed,
    // so the read has to go on waiting and may not return the first half as its result.
    EXPECT_EQ (creator.read (received.data(), (int) received.size(), 5000), (int) block.size());
    writer.join();
    EXPECT_EQ (received, block);
}

TEST_F (NamedPipeTest, ReadTimingOutPartWayKeepsTheBytesItTook)
{
    connect();
    const auto block = makeTestPattern (2000);
    ASSERT_EQ (opener.write (block.data(), 1000, 1000), 1000);

    std::vector<uint8_t> received (block.size());
    // Asks for 2000 bytes when 1000 were sent: after 100 ms the read gives 1000, neither 0 nor -1.
    // The next read goes on with the byte after those, so a caller must add the count to its
    // position.
    ASSERT_EQ (creator.read (received.data(), 2000, 100), 1000);

    ASSERT_EQ (opener.write (block.data() + 1000, 1000, 1000), 1000);
    ASSERT_EQ (creator.read (received.data() + 1000, 1000, 2000), 1000);
    EXPECT_EQ (received, block);
}

TEST_F (NamedPipeTest, SilenceTimesOutWithZeroBeforeAndAfterThePeerConnected)
{
    uint8_t byte = 0;
    ASSERT_TRUE (creator.createNewPipe ("link"));
    // A FIFO without a writer reads as end of file, which must not be taken for a peer that has
    // left: as long as nobody has connected the answer is 0, not -1.
    EXPECT_EQ (creator.read (&byte, 1, 50), 0);
    EXPECT_EQ (creator.write (&byte, 1, 50), 0) << "nobody has opened the other end yet";

    ASSERT_TRUE (opener.openExisting ("link"));
    EXPECT_EQ (creator.read (&byte, 1, 50), 0);
    // A time-out of 0 looks once and returns without waiting.
    EXPECT_EQ (opener.read (&byte, 1, 0), 0);
}

TEST_F (NamedPipeTest, WriteIntoFullPipeReturnsShortCountInsteadOfBlocking)
{
    connect();
    const auto block = makeTestPattern (tenMegabytes);

    // Nobody reads here, so the write stops when the FIFO is full and, after 200 ms, reports how
    // much went in.
    const int written = creator.write (block.data(), tenMegabytes, 200);
    EXPECT_GT (written, 0);
    EXPECT_LT (written, tenMegabytes);
    // The FIFO is still full, so not even one byte fits. The result is 0 and not -1 because the
    // peer is still there.
    EXPECT_EQ (creator.write (block.data(), 1, 50), 0);

    // What did go in is intact and in order.
    std::vector<uint8_t> received ((size_t) written);
    ASSERT_EQ (opener.read (received.data(), written, 1000), written);
    EXPECT_TRUE (std::equal (received.begin(), received.end(), block.begin()));
}

TEST_F (NamedPipeTest, PeerThatClosedFailsReadAndWriteWithoutSigpipe)
{
    for (bool creatorLeaves : { false, true })
    {
        SCOPED_TRACE (creatorLeaves ? "creator leaves" : "opener leaves");
        connect();
        auto& leaving = creatorLeaves ? creator : opener;
        auto& staying = creatorLeaves ? opener : creator;
        uint8_t byte = 7;
        ASSERT_EQ (leaving.write (&byte, 1, 1000), 1);
        ASSERT_EQ (staying.write (&byte, 1, 1000), 1);   // connects the staying side's writer too
        leaving.close();

        // The byte was in the FIFO before the peer closed, so it must come out first; only the
        // read after it may report the end. A reader that checked for the peer before looking for
        // data would lose it.
        EXPECT_EQ (staying.read (&byte, 1, 1000), 1) << "what was sent before leaving still arrives";
        EXPECT_EQ (staying.read (&byte, 1, 1000), -1);
        EXPECT_EQ (staying.write (&byte, 1, 1000), -1);
        EXPECT_FALSE (sigpipePending());
        // Both ends must be closed here, as the next round connects the same two objects again
        // under the same name.
        staying.close();
    }
}

// No byte passes in either direction here, so the staying end cannot learn from data that it had a
// peer. It must still tell one that came and went, which gives -1, from one that has not come yet,
// which gives 0.
TEST_F (NamedPipeTest, PeerThatNeverWroteStillShowsAsGoneWhenItCloses)
{
    for (bool creatorLeaves : { false, true })
    {
        SCOPED_TRACE (creatorLeaves ? "creator leaves" : "opener leaves");
        connect();
        auto& staying = creatorLeaves ? opener : creator;
        (creatorLeaves ? creator : opener).close();

        uint8_t byte = 0;
        EXPECT_EQ (staying.read (&byte, 1, 1000), -1);
        EXPECT_EQ (staying.write (&byte, 1, 1000), -1);
        EXPECT_FALSE (sigpipePending());
        staying.close();
    }
}

TEST_F (NamedPipeTest, TenMegabyteBlockBetweenThreads)
{
    connect();
    expectTenMegabytesThrough (opener, creator);
    expectTenMegabytesThrough (creator, opener);
}

TEST_F (NamedPipeTest, CloseFromAnotherThreadWakesBlockedReadAndWrite)
{
    connect();
    // 99 marks a result that has not been stored yet. The time-out of -1 below means waiting
    // without limit, so close() alone can end these two calls.
    std::atomic<int> readResult { 99 }, writeResult { 99 };
    const auto block = makeTestPattern (tenMegabytes);

    std::thread reader ([&] { uint8_t b; readResult = creator.read (&b, 1, -1); });
    std::thread writer ([&] { writeResult = creator.write (block.data(), tenMegabytes, -1); });
    // Gives both threads time to get stuck: the reader because nothing is sent, the writer because
    // the FIFO fills and the opener does not read.
    juce::Thread::sleep (100);
    creator.close();
    reader.join();
    writer.join();

    EXPECT_EQ (readResult.load(), -1);
    // Part of the block had already gone into the FIFO, yet a write ended by close() reports -1
    // and not a short count.
    EXPECT_EQ (writeResult.load(), -1);
    EXPECT_FALSE (creator.isOpen());
    uint8_t b = 0;
    // With a time-out of 0 an open but silent end would give 0; -1 is what sets a closed end
    // apart.
    EXPECT_EQ (creator.read (&b, 1, 0), -1);
    EXPECT_EQ (creator.write (&b, 1, 0), -1);
}

TEST_F (NamedPipeTest, CreatorLeavesNoFifosBehind)
{
    {
        MNamedPipe scoped;
        ASSERT_TRUE (scoped.createNewPipe ("a"));
        ASSERT_TRUE (creator.createNewPipe ("b"));
        ASSERT_TRUE (opener.openExisting ("b"));
        EXPECT_EQ (leftovers(), juce::StringArray ({ "a_in", "a_out", "b_in", "b_out" }));

        for (const char* fifo : { "a_in", "a_out" })
        {
            struct stat st {};
            // lstat does not follow links, so a symbolic link under this name would show up as one
            // and fail the FIFO check.
            ASSERT_EQ (lstat (pipeDir.getChildFile (fifo).getFullPathName().toRawUTF8(), &st), 0);
            EXPECT_TRUE (S_ISFIFO (st.st_mode));
            EXPECT_EQ (st.st_mode & 0777, 0600u);
        }
    }
    EXPECT_EQ (leftovers(), juce::StringArray ({ "b_in", "b_out" })) << "the destructor removes its FIFOs";

    opener.close();
    EXPECT_EQ (leftovers().size(), 2) << "only the creator removes them";
    creator.close();
    EXPECT_TRUE (leftovers().isEmpty());
}

TEST_F (NamedPipeTest, DescriptorsAreCloseOnExec)
{
    connect();
    uint8_t byte = 1;
    // Makes sure that the creator's write end is open before the descriptors are counted.
    ASSERT_EQ (creator.write (&byte, 1, 1000), 1);

    int pipeDescriptors = 0;
    for (const auto& entry : juce::File ("/proc/self/fd").findChildFiles (juce::File::findFiles, false))
    {
        // Entries in /proc/self/fd are links to what each descriptor has open. Those pointing
        // outside the pipe directory belong to the rest of the program and are passed over.
        if (! entry.getLinkedTarget().getFullPathName().startsWith (pipeDir.getFullPathName()))
            continue;
        ++pipeDescriptors;
        const int fd = entry.getFileName().getIntValue();
        // A child process that inherited one of these would hold the FIFO open after this process
        // had closed it, and the peer would not see the end go.
        EXPECT_NE (fcntl (fd, F_GETFD) & FD_CLOEXEC, 0) << "descriptor " << fd;
    }
    // Two ends with a reader and a writer each make 4. The exact count also guards the loop above,
    // which would pass without checking anything if the path filter matched nothing.
    EXPECT_EQ (pipeDescriptors, 4);
}

TEST_F (NamedPipeTest, StaleFifoOfOursIsReplacedAndAnythingElseRefused)
{
    ASSERT_TRUE (pipeDir.createDirectory());
    // Set by hand because the umask decides the mode of a new folder, and one that others may
    // read, such as 0755, would be refused before the FIFOs are looked at.
    ASSERT_EQ (chmod (pipeDir.getFullPathName().toRawUTF8(), 0700), 0);
    const auto stale = pipeDir.getChildFile ("old_in");
    ASSERT_EQ (mkfifo (stale.getFullPathName().toRawUTF8(), 0600), 0);
    // Held open, the old FIFO keeps its inode, so a replacement must show a new one.
    const int held = ::open (stale.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE (held, 0);
    struct stat before {}, after {};
    fstat (held, &before);

    ASSERT_TRUE (creator.createNewPipe ("old"));
    lstat (stale.getFullPathName().toRawUTF8(), &after);
    EXPECT_NE (before.st_ino, after.st_ino);
    creator.close();
    ::close (held);

    ASSERT_TRUE (pipeDir.getChildFile ("file_out").replaceWithText ("keep me"));
    // The regular file sits where the second FIFO would go. The create has to fail without
    // touching its content, and must not leave a file_in behind either.
    EXPECT_FALSE (creator.createNewPipe ("file"));
    EXPECT_EQ (pipeDir.getChildFile ("file_out").loadFileAsString(), "keep me");
    EXPECT_EQ (leftovers(), juce::StringArray ({ "file_out" })) << "a failed create leaves nothing of its own";

    if (geteuid() != 0)
        return;   // giving a FIFO away needs root
    const auto foreign = pipeDir.getChildFile ("foreign_in");
    ASSERT_EQ (mkfifo (foreign.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (chown (foreign.getFullPathName().toRawUTF8(), 65534, 65534), 0);
    // This FIFO has the right type and mode and differs from the stale one above only in its
    // owner, so the owner alone decides between replacing and refusing.
    EXPECT_FALSE (creator.createNewPipe ("foreign"));
    EXPECT_TRUE (foreign.exists());
}

TEST_F (NamedPipeTest, OpenExistingNeedsTheCreatorsFifos)
{
    EXPECT_FALSE (opener.openExisting ("missing"));

    ASSERT_TRUE (creator.createNewPipe ("half"));
    // The creator still has the FIFO open, but its name is gone. An opener finds the pair by name
    // and needs both files.
    ASSERT_TRUE (pipeDir.getChildFile ("half_out").deleteFile());
    EXPECT_FALSE (opener.openExisting ("half"));

    // Plain files can be opened without an error, so the opener must look at the type and not just
    // at whether opening works.
    ASSERT_TRUE (pipeDir.getChildFile ("plain_in").replaceWithText ("x"));
    ASSERT_TRUE (pipeDir.getChildFile ("plain_out").replaceWithText ("x"));
    EXPECT_FALSE (opener.openExisting ("plain"));
    EXPECT_FALSE (opener.isOpen());
}

TEST_F (NamedPipeTest, NamesThatWouldLeaveThePipeDirectoryAreRefused)
{
    // The name becomes part of a file name, with _in and _out added, so one with a slash would
    // point into another folder: "a/b" would mean b_in inside a.
    for (const char* name : { "", ".", "..", "../escape", "a/b", "/tmp/x" })
    {
        EXPECT_FALSE (creator.createNewPipe (name)) << name;
        EXPECT_FALSE (opener.openExisting (name)) << name;
    }
    EXPECT_FALSE (temp.get().getSiblingFile ("escape_in").exists());
}

// ---- The pipe directory ----------------------------------------------------------------------------------

namespace
{
    // One state of the folder before the pipe asks for it, and whether it should be accepted. The
    // mode and the owner count only when the folder exists beforehand.
    struct DirectoryCase
    {
        // Also becomes the end of the test's name, so it must be unique and made of letters,
        // digits or underscores.
        const char* what;
        bool exists;
        mode_t mode;
        bool foreignOwner;
        bool usable;
    };

    // GoogleTest finds this through the type's namespace and prints the label in its messages;
    // without it a case would show as raw bytes.
    std::ostream& operator<< (std::ostream& out, const DirectoryCase& c) { return out << c.what; }

    class PipeDirectoryTest : public ::testing::TestWithParam<DirectoryCase> {};
}

TEST_P (PipeDirectoryTest, OnlyAPrivateDirectoryOfOursIsUsed)
{
    const auto& c = GetParam();
    TempFolder temp;
    const auto dir = temp / "pipes";
    if (c.exists)
    {
        ASSERT_TRUE (dir.createDirectory());
        // The umask would strip bits from the mode given at creation, so a case such as 0777 needs
        // an explicit chmod to be what it says.
        ASSERT_EQ (chmod (dir.getFullPathName().toRawUTF8(), c.mode), 0);
        if (c.foreignOwner)
        {
            if (geteuid() != 0)
                GTEST_SKIP() << "giving a folder away needs root";
            ASSERT_EQ (chown (dir.getFullPathName().toRawUTF8(), 65534, 65534), 0);
        }
    }
    ScopedEnv env ("MIRVO_PIPE_DIR", dir.getFullPathName().toRawUTF8());

    MNamedPipe pipe;
    // Looking up the directory and creating a pipe must agree: a refused folder is neither
    // returned nor used.
    EXPECT_EQ (MNamedPipe::getPipeDirectory() == dir, c.usable);
    EXPECT_EQ (pipe.createNewPipe ("p"), c.usable);

    struct stat st {};
    ASSERT_EQ (stat (dir.getFullPathName().toRawUTF8(), &st), 0);
    if (! c.exists)
    {
        EXPECT_EQ (st.st_mode & 0777, 0700u);
    }
    if (! c.usable)
    {
        EXPECT_FALSE (dir.getChildFile ("p_in").exists());
    }
}

// "private" is the yardstick: each refused case changes either the mode or the owner and nothing
// else. 01777 is refused although its sticky bit keeps others from deleting files, and 0755
// although others can only read.
INSTANTIATE_TEST_SUITE_P (Cases, PipeDirectoryTest, ::testing::Values (
    DirectoryCase { "created", false, 0, false, true },
    DirectoryCase { "private", true, 0700, false, true },
    DirectoryCase { "worldWritable", true, 0777, false, false },
    DirectoryCase { "stickyWorldWritable", true, 01777, false, false },
    DirectoryCase { "groupWritable", true, 0770, false, false },
    DirectoryCase { "readableByOthers", true, 0755, false, false },
    DirectoryCase { "foreignOwner", true, 0700, true, false }),
    [] (const auto& info) { return std::string (info.param.what); });

TEST (PipeDirectory, FallsBackToRuntimeDirectoryThenTmp)
{
    TempFolder runtime;
    ScopedEnv noOverride ("MIRVO_PIPE_DIR", nullptr);
    {
        ScopedEnv xdg ("XDG_RUNTIME_DIR", runtime.get().getFullPathName().toRawUTF8());
        EXPECT_EQ (MNamedPipe::getPipeDirectory(), runtime / "mirvo");
    }
    // The inner scope has ended by now, so the two settings of this variable do not overlap.
    ScopedEnv noXdg ("XDG_RUNTIME_DIR", nullptr);
    // /tmp is shared by all users, so the user id in the name keeps their folders apart.
    EXPECT_EQ (MNamedPipe::getPipeDirectory(), juce::File ("/tmp/mirvo-" + juce::String ((int) geteuid())));
}

// ---- Two processes ---------------------------------------------------------------------------------------

namespace
{
    class NamedPipeProcessTest : public NamedPipeTest
    {
    protected:
        MChildProcess peer;

        void TearDown() override
        {
            // Runs after a failed assertion too, so a helper that waits to be killed does not
            // outlive its test.
            peer.kill();
        }

        void startPeer (juce::StringArray args)
        {
            args.insert (0, MIRVO_PLATFORM_HELPER);
            ASSERT_TRUE (peer.start (args));
        }
    };
}

TEST_F (NamedPipeProcessTest, TenMegabyteBlockEchoedByAnotherProcess)
{
    ASSERT_TRUE (creator.createNewPipe ("echo"));
    startPeer ({ "pipe-echo", "echo" });
    // The creator is sender and receiver at once. Its read has to drain the echo while its write
    // still runs, otherwise the child would get stuck sending back and stop taking in more.
    expectTenMegabytesThrough (creator, creator);

    // Closing is the signal to stop: the child's read then gives -1 and it exits with 0. Exit
    // codes 2 and 3 would mean that it could not open the pipe or could not send.
    creator.close();
    ASSERT_TRUE (peer.waitForProcessToFinish (10000));
    EXPECT_EQ (peer.getExitCode(), 0) << "the echo saw the creator go";
    EXPECT_TRUE (leftovers().isEmpty());
}

TEST_F (NamedPipeProcessTest, BlockFromProcessPausingMidWayArrivesWhole)
{
    ASSERT_TRUE (creator.createNewPipe ("pause"));
    // The child sends 100000 bytes, sleeps 600 ms, sends the other 100000 and then waits for the
    // byte written below, so it keeps its end open until the whole block has been read.
    startPeer ({ "pipe-pause", "pause", "200000", "600" });

    std::vector<uint8_t> received (200000);
    EXPECT_EQ (creator.read (received.data(), (int) received.size(), 5000), (int) received.size());
    EXPECT_TRUE (received == makeTestPattern (received.size()));

    const uint8_t ack = 1;
    EXPECT_EQ (creator.write (&ack, 1, 5000), 1);
    ASSERT_TRUE (peer.waitForProcessToFinish (10000));
    EXPECT_EQ (peer.getExitCode(), 0);
}

TEST_F (NamedPipeProcessTest, KilledPeerFailsReadAndWrite)
{
    ASSERT_TRUE (creator.createNewPipe ("hold"));
    startPeer ({ "pipe-hold", "hold" });

    uint8_t byte = 0;
    // This byte proves that the child has connected. Killed any earlier, it would be a peer that
    // never came, and the read below would time out with 0 instead of failing.
    ASSERT_EQ (creator.read (&byte, 1, 10000), 1);
    ASSERT_TRUE (peer.kill());

    EXPECT_EQ (creator.read (&byte, 1, 5000), -1);
    EXPECT_EQ (creator.write (&byte, 1, 5000), -1);
    EXPECT_FALSE (sigpipePending());
}

TEST_F (NamedPipeProcessTest, AWatchedPeerProcessThatEndsEndsTheWaitsAtOnce)
{
    // The pipe's other end stays open in this process (as an end inherited elsewhere would), so only the
    // watched process tells that the peer is gone: without the watch these waits would run their time-out.
    connect ("watched");
    // This child only sleeps, for 600000 ms, and does not touch the pipe; its death can reach the
    // creator through the watch and in no other way.
    startPeer ({ "sleep", "600000" });
    creator.setPeerProcess (&peer);
    ASSERT_TRUE (peer.kill());

    uint8_t byte = 0;
    EXPECT_EQ (creator.read (&byte, 1, 60000), -1);
    const auto block = makeTestPattern (tenMegabytes);
    EXPECT_EQ (creator.write (block.data(), tenMegabytes, 60000), -1) << "a write into a full pipe ends too";

    // Bytes that arrived before it ended are still handed out first.
    ASSERT_EQ (opener.write ("ab", 2, 1000), 2);
    char two[2] = {};
    EXPECT_EQ (creator.readSome (two, 2, 60000), 2);
    EXPECT_EQ (creator.read (&byte, 1, 60000), -1);
    // peer belongs to the derived fixture and is therefore destroyed before creator. Taking the
    // watch off here keeps the pipe from outliving the process object it was given.
    creator.setPeerProcess (nullptr);
}

TEST_F (NamedPipeTest, ReadSomeReturnsWhatHasArrivedInOneCall)
{
    connect();
    ASSERT_EQ (opener.write ("abc", 3, 1000), 3);
    char buffer[100] = {};
    // There is room for 100 bytes, but the 3 that are there come back at once; read() would wait
    // for all 100 until its time ran out.
    EXPECT_EQ (creator.readSome (buffer, (int) sizeof (buffer), 5000), 3);
    EXPECT_EQ (juce::String (buffer, 3), "abc");
    EXPECT_EQ (creator.readSome (buffer, (int) sizeof (buffer), 0), 0) << "nothing more: times out with 0";
}

TEST_F (NamedPipeTest, ReadsLeaveTheFifosAccessTimeAlone)
{
    // Each write moves the FIFO's modification time, so without care every read after it would write the
    // access time too (relatime), which on a disk file system costs an inode update per block and end.
    connect();
    forEachEnd ([this] (MNamedPipe& end, MNamedPipe& peer)
    {
        // Picks the FIFO that the end under test reads from: link_in for the creator, link_out for
        // the opener.
        const auto fifo = pipeDir.getChildFile (&end == &creator ? "link_in" : "link_out");
        const auto accessTime = [&fifo]
        {
            struct stat st {};
            EXPECT_EQ (stat (fifo.getFullPathName().toRawUTF8(), &st), 0);
            // Whole nanoseconds, so that even a change within the same second shows.
            return st.st_atim.tv_sec * 1000000000LL + st.st_atim.tv_nsec;
        };
        const auto before = accessTime();
        for (int i = 0; i < 5; ++i)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (10));   // lets the file system's clock move on
            ASSERT_EQ (peer.write ("abc", 3, 1000), 3);
            char buffer[3] = {};
            ASSERT_EQ (end.read (buffer, 3, 5000), 3);
        }
        EXPECT_EQ (accessTime(), before);
    });
}

TEST_F (NamedPipeTest, AHoldAroundManyWritesKeepsSigpipeOffTheThreadAndRestoresTheMask)
{
    connect();
    uint8_t byte = 1;
    // Both directions carry a byte first, so the creator's write end is open when the opener
    // leaves and the writes below meet a reader that has gone.
    ASSERT_EQ (creator.write (&byte, 1, 1000), 1);
    ASSERT_EQ (opener.write (&byte, 1, 1000), 1);
    opener.close();

    sigset_t before {}, after {};
    // With no new set given this only reads the thread's mask and changes nothing.
    pthread_sigmask (SIG_SETMASK, nullptr, &before);
    {
        // Three failing writes under one hold may leave a SIGPIPE pending. It has to be taken off
        // before the old mask returns at the end of this scope, or it would be delivered then.
        const MNamedPipe::SigpipeHold hold;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (creator.write (&byte, 1, 1000), -1);
    }
    pthread_sigmask (SIG_SETMASK, nullptr, &after);

    EXPECT_FALSE (sigpipePending());
    // Compared with the mask at the start instead of with "not blocked", so the test holds
    // whatever mask it is run under.
    EXPECT_EQ (sigismember (&after, SIGPIPE), sigismember (&before, SIGPIPE));
}

TEST_F (NamedPipeTest, AWriteEndKeptReadableNeverMeetsEpipeAndTheGonePeerShowsInTheRead)
{
    forEachEnd ([&] (MNamedPipe& keeping, MNamedPipe& leaving)
    {
        // Set before connecting, so the mode is in force when the FIFOs are opened.
        keeping.keepWriteEndReadable (true);
        connect();

        uint8_t byte = 7;
        ASSERT_EQ (keeping.write (&byte, 1, 1000), 1);
        ASSERT_EQ (leaving.read (&byte, 1, 1000), 1) << "the peer still gets every byte";
        ASSERT_EQ (leaving.write (&byte, 1, 1000), 1);
        leaving.close();

        // Without our own reader this write would meet EPIPE and fail.
        EXPECT_EQ (keeping.write (&byte, 1, 1000), 1) << "our own reader keeps the FIFO open";

        EXPECT_EQ (keeping.read (&byte, 1, 1000), 1);
        EXPECT_EQ (keeping.read (&byte, 1, 60000), -1) << "the peer's going shows in the wait";
        EXPECT_FALSE (sigpipePending());
        keeping.close();
        // In the next round this same object plays the leaving peer, which must run without the
        // mode.
        keeping.keepWriteEndReadable (false);
    });
    EXPECT_TRUE (leftovers().isEmpty());
}

// A reader with blocking waits: the engine's audio thread between blocks. Both ends, since the engine is the
// opener and nothing in the class ties the mode to one side.
TEST_F (NamedPipeTest, BlockingWaitsCarryEveryByteThenSeeThePeerGo)
{
    forEachEnd ([&] (MNamedPipe& reader, MNamedPipe& writer)
    {
        reader.setBlockingWaits (true);
        connect();

        // Whole reads and reads of what has arrived, while the writer pauses part-way.
        const auto block = makeTestPattern (tenMegabytes);
        std::thread sending ([&]
        {
            EXPECT_EQ (writer.write (block.data(), tenMegabytes / 2, 20000), tenMegabytes / 2);
            juce::Thread::sleep (50);
            EXPECT_EQ (writer.write (block.data() + tenMegabytes / 2, tenMegabytes / 2, 20000), tenMegabytes / 2);
            EXPECT_EQ (writer.write (block.data(), 1000, 20000), 1000);
            // Closed right after the last 1000 bytes, so the reader's loop ends by seeing the peer
            // go; its waits have no time limit that could end it.
            writer.close();
        });

        std::vector<uint8_t> received (block.size());
        EXPECT_EQ (reader.read (received.data(), tenMegabytes, -1), tenMegabytes);
        EXPECT_TRUE (received == block);

        std::vector<uint8_t> rest;
        uint8_t chunk[300];
        // Takes the last 1000 bytes in pieces of up to 300, for example 300, 300, 300 and 100. A
        // result of 0 would also end this loop, so the check for -1 further down is needed to
        // prove that the peer's going ended it.
        for (int n; (n = reader.readSome (chunk, (int) sizeof (chunk), -1)) > 0;)
            rest.insert (rest.end(), chunk, chunk + n);
        sending.join();

        EXPECT_EQ (rest, std::vector<uint8_t> (block.begin(), block.begin() + 1000)) << "every byte, then -1";
        EXPECT_EQ (reader.readSome (chunk, 1, -1), -1) << "the peer stays gone";
        reader.close();
        reader.setBlockingWaits (false);
    });
    EXPECT_TRUE (leftovers().isEmpty());
}

TEST_F (NamedPipeTest, ABlockingWaitStartedBeforeThePeerConnectsWaitsForIt)
{
    creator.setBlockingWaits (true);
    ASSERT_TRUE (creator.createNewPipe ("link"));

    std::atomic<int> got { 99 };
    char bytes[3] = {};
    std::thread reading ([&] { got = creator.read (bytes, 3, -1); });
    juce::Thread::sleep (100);
    EXPECT_EQ (got.load(), 99) << "no writer yet is not a peer that has gone";

    ASSERT_TRUE (opener.openExisting ("link"));
    ASSERT_EQ (opener.write ("xyz", 3, 1000), 3);
    reading.join();
    EXPECT_EQ (got.load(), 3);
    EXPECT_EQ (juce::String (bytes, 3), "xyz");
}

TEST_F (NamedPipeTest, CloseWakesABlockingWaitAndItsWakeUpIsNeverData)
{
    forEachEnd ([&] (MNamedPipe& reader, MNamedPipe& writer)
    {
        // Decides how to reconnect after each round. A creator that closes takes the FIFOs with
        // it, so both ends must be set up anew; an opener that closes leaves them there and just
        // opens them again.
        const bool creatorReads = &reader == &creator;
        reader.setBlockingWaits (true);
        connect();

        // However the close meets the read (before, during or after its read() call), the read ends with -1.
        for (int round = 0; round < 20; ++round)
        {
            std::atomic<int> result { 99 };
            std::thread reading ([&] { uint8_t b; result = reader.readSome (&b, 1, -1); });
            // Every fourth round waits 20 ms so that the read is most likely blocked when close()
            // comes; the others let the two threads race.
            juce::Thread::sleep (round % 4 == 0 ? 20 : 0);
            std::thread closing ([&] { reader.close(); });

            // A read that close() failed to wake would block for ever, and close() with it: the peer's byte
            // ends both, so the test fails instead of hanging.
            for (int waited = 0; result.load() == 99 && waited < 20000; ++waited)
                juce::Thread::sleep (1);
            const bool stuck = result.load() == 99;
            if (stuck)
                writer.write ("!", 1, 1000);
            reading.join();
            closing.join();
            ASSERT_FALSE (stuck) << "close() left the read blocked";
            EXPECT_EQ (result.load(), -1);

            if (creatorReads)
            {
                connect();
            }
            else
            {
                ASSERT_TRUE (reader.openExisting ("link"));
            }
        }

        // An opener that connects again finds only what the peer sends.
        ASSERT_EQ (writer.write ("ok", 2, 1000), 2);
        char two[8] = {};
        // The buffer has room for 8 bytes so that anything left over from the earlier wake-ups
        // would show as a count above 2.
        EXPECT_EQ (reader.readSome (two, (int) sizeof (two), -1), 2);
        EXPECT_EQ (juce::String (two, 2), "ok");
        creator.close();
        opener.close();
        reader.setBlockingWaits (false);
    });
    EXPECT_TRUE (leftovers().isEmpty());
}
