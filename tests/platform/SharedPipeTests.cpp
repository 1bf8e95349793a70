// The shared-memory pipe: bytes in order through the rings (across their ends and the fresh starts of an
// empty ring), time-outs, a peer that dies mid-block on either side, close waking a blocked end, and the
// file's checks: damaged headers, stale files, refused names, broken indices.
#include "platform/MChildProcess.h"
#include "platform/MNamedPipe.h"
#include "platform/MSharedPipe.h"
#include "TestPattern.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
    class SharedPipeTest : public ::testing::Test
    {
    protected:
        TempFolder temp;
        juce::File pipeDir = temp / "pipes";
        ScopedEnv env { "MIRVO_PIPE_DIR", pipeDir.getFullPathName().toRawUTF8() };
        MSharedPipe creator, opener;

        void connect (const char* name = "link")
        {
            ASSERT_TRUE (creator.createNewPipe (name));
            ASSERT_TRUE (opener.openExisting (name));
        }

        juce::File ringFile (const char* name = "link") const   { return pipeDir.getChildFile (juce::String (name) + "_ring"); }

        /** Writes a value into the file at an offset, as a damaged or hostile file would hold it. */
        void poke (const char* name, size_t offset, uint32_t value) const
        {
            const int fd = ::open (ringFile (name).getFullPathName().toRawUTF8(), O_RDWR);
            ASSERT_GE (fd, 0);
            ASSERT_EQ (::pwrite (fd, &value, sizeof (value), (off_t) offset), (ssize_t) sizeof (value));
            ::close (fd);
        }

        /** numBytes from sender to receiver, written and read in pieces of the given sizes on two threads. */
        static void expectInOrder (MSharedPipe& sender, MSharedPipe& receiver, size_t numBytes, int writePiece, int readPiece)
        {
            const auto block = makeTestPattern (numBytes);
            std::atomic<bool> wroteAll { true };
            std::thread writer ([&]
            {
                for (size_t done = 0; done < numBytes;)
                {
                    const int n = sender.write (block.data() + done, (int) std::min ((size_t) writePiece, numBytes - done), 20000);
                    if (n <= 0) { wroteAll = false; return; }
                    done += (size_t) n;
                }
            });

            std::vector<uint8_t> received (numBytes);
            size_t done = 0;
            while (done < numBytes)
            {
                const int n = receiver.readSome (received.data() + done, (int) std::min ((size_t) readPiece, numBytes - done), 20000);
                if (n <= 0)
                    break;
                done += (size_t) n;
            }
            writer.join();
            EXPECT_TRUE (wroteAll.load());
            EXPECT_EQ (done, numBytes);
            EXPECT_TRUE (received == block);
        }
    };
}

TEST_F (SharedPipeTest, BytesArriveInOrderAcrossTheRingsEndsBothWays)
{
    connect();
    // Pieces that do not divide the ring, reads that lag and reads that keep up (each write then starts the
    // empty ring afresh), and a block ten times the ring, so every byte crosses an end somewhere.
    struct Case { size_t bytes; int writePiece, readPiece; };
    for (const auto& c : { Case { 10u << 20, 300007, 65521 }, Case { 3u << 20, 4243, 4243 }, Case { 100000, 1 << 20, 1 },
                           Case { (1u << 20) + 17, 777, 1 << 20 } })
    {
        SCOPED_TRACE (testing::Message() << c.bytes << " bytes in writes of " << c.writePiece << ", reads of " << c.readPiece);
        expectInOrder (creator, opener, c.bytes, c.writePiece, c.readPiece);
        expectInOrder (opener, creator, c.bytes, c.writePiece, c.readPiece);
    }
}

TEST_F (SharedPipeTest, TimeOutsReportWhatMovedAndAFullRingTakesNoMore)
{
    uint8_t byte = 0;
    ASSERT_TRUE (creator.createNewPipe ("link"));
    EXPECT_EQ (creator.read (&byte, 1, 50), 0) << "before the peer opens, a read only times out";
    ASSERT_TRUE (opener.openExisting ("link"));
    EXPECT_EQ (creator.read (&byte, 1, 50), 0);
    EXPECT_EQ (opener.readSome (&byte, 1, 0), 0);

    // A full ring: a write takes what fits and reports it; the rest waits for the reader.
    const auto block = makeTestPattern (MSharedPipe::ringBytes + 1000);
    EXPECT_EQ (creator.write (block.data(), (int) block.size(), 50), (int) MSharedPipe::ringBytes);
    EXPECT_EQ (creator.write (block.data(), 1, 0), 0);

    // A read that times out part-way keeps what it took.
    std::vector<uint8_t> got (MSharedPipe::ringBytes + 1);
    EXPECT_EQ (opener.read (got.data(), (int) got.size(), 50), (int) MSharedPipe::ringBytes);
    EXPECT_TRUE (std::equal (got.begin(), got.end() - 1, block.begin()));
}

TEST_F (SharedPipeTest, ClosingWakesABlockedReaderAndWriterAndThePeerGetsWhatWasSentFirst)
{
    connect();
    std::atomic<int> readResult { 0 }, writeResult { 0 };
    const auto block = makeTestPattern (MSharedPipe::ringBytes);
    ASSERT_EQ (creator.write (block.data(), (int) block.size(), 1000), (int) block.size());

    // Nothing to read, and no room to write: both wait without a time-out until the close. (Should the close
    // come before they wait, they fail all the same.)
    std::thread reader ([&] { uint8_t b; readResult = creator.read (&b, 1, -1); });
    std::thread writer ([&] { writeResult = creator.write (block.data(), 1, -1); });
    juce::Thread::sleep (100);
    creator.close();
    reader.join();
    writer.join();
    EXPECT_EQ (readResult.load(), -1);
    EXPECT_EQ (writeResult.load(), -1);
    EXPECT_FALSE (creator.isOpen());

    // What the creator wrote before it closed still reaches the opener, then the close shows.
    std::vector<uint8_t> got (MSharedPipe::ringBytes);
    int total = 0;
    for (int n; (n = opener.readSome (got.data() + total, (int) got.size() - total, 5000)) > 0;)
        total += n;
    EXPECT_EQ (total, (int) MSharedPipe::ringBytes);
    EXPECT_TRUE (std::equal (got.begin(), got.end(), block.begin()));
    uint8_t b = 0;
    EXPECT_EQ (opener.read (&b, 1, 60000), -1);
    EXPECT_EQ (opener.write (&b, 1, 60000), -1);
    EXPECT_FALSE (ringFile().exists()) << "the creator removes its file";
}

TEST_F (SharedPipeTest, DamagedHeadersAndFilesThatAreNotOursAreRefused)
{
    struct Case { const char* what; size_t offset; uint32_t value; };
    for (const auto& c : { Case { "magic", offsetof (MSharedPipe::Header, magic), 0 },
                           Case { "layout", offsetof (MSharedPipe::Header, layoutVersion), 99 },
                           Case { "header size", offsetof (MSharedPipe::Header, headerBytes), 64 },
                           Case { "ring size", offsetof (MSharedPipe::Header, ringBytes), 1u << 30 },
                           Case { "creator", offsetof (MSharedPipe::Header, creatorPid), 0 } })
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (creator.createNewPipe ("damaged"));
        poke ("damaged", c.offset, c.value);
        EXPECT_FALSE (opener.openExisting ("damaged"));
        creator.close();
    }

    // A file of the wrong size, one others may read, and a link to the real file.
    ASSERT_TRUE (creator.createNewPipe ("link"));
    const auto path = ringFile().getFullPathName();
    ASSERT_EQ (::chmod (path.toRawUTF8(), 0644), 0);
    EXPECT_FALSE (opener.openExisting ("link")) << "open to others";
    ASSERT_EQ (::chmod (path.toRawUTF8(), 0600), 0);
    ASSERT_EQ (::symlink (path.toRawUTF8(), ringFile ("alias").getFullPathName().toRawUTF8()), 0);
    EXPECT_FALSE (opener.openExisting ("alias")) << "a link";
    ASSERT_EQ (::truncate (path.toRawUTF8(), 4096), 0);
    EXPECT_FALSE (opener.openExisting ("link")) << "too short";
    EXPECT_FALSE (opener.openExisting ("missing"));
}

TEST_F (SharedPipeTest, AStaleFileIsReplacedAndAnythingElseUnderTheNameRefusesTheName)
{
    ASSERT_TRUE (pipeDir.createDirectory());
    ::chmod (pipeDir.getFullPathName().toRawUTF8(), 0700);
    ASSERT_TRUE (ringFile().replaceWithText ("left by a crashed host"));
    connect();
    const uint8_t b = 5;
    uint8_t got = 0;
    EXPECT_EQ (creator.write (&b, 1, 100), 1);
    EXPECT_EQ (opener.read (&got, 1, 1000), 1);
    EXPECT_EQ (got, 5);
    creator.close();
    opener.close();

    ASSERT_TRUE (ringFile ("folder").createDirectory());
    EXPECT_FALSE (creator.createNewPipe ("folder"));
    ASSERT_EQ (::mkfifo (ringFile ("fifo").getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (creator.createNewPipe ("fifo"));
}

TEST_F (SharedPipeTest, NamesThatMNamedPipeRefusesAreRefused)
{
    for (const auto& name : { juce::String(), juce::String ("."), juce::String (".."), juce::String ("a/b"),
                              juce::String::repeatedString ("x", 200) })
    {
        SCOPED_TRACE (name.toStdString());
        EXPECT_FALSE (MNamedPipe::isValidName (name));
        EXPECT_FALSE (creator.createNewPipe (name));
        EXPECT_FALSE (opener.openExisting (name));
    }
    EXPECT_TRUE (creator.createNewPipe (juce::String::repeatedString ("x", 199)));
}

TEST_F (SharedPipeTest, IndicesOutsideTheRingBreakThePipeInsteadOfReadingPastIt)
{
    // Each field the reader takes from the other end's words, set to what no writer makes.
    const auto toOpener = offsetof (MSharedPipe::Header, toOpener);
    struct Case { const char* what; size_t offset; uint32_t value; };
    for (const auto& c : { Case { "write index a lap ahead", offsetof (MSharedRing::Control, writeIndex), MSharedPipe::ringBytes + 1 },
                           Case { "write index behind", offsetof (MSharedRing::Control, writeIndex), 0xfffffff0u },
                           Case { "skip past the bytes", offsetof (MSharedRing::Control, skipTo), 0x7fffffffu } })
    {
        SCOPED_TRACE (c.what);
        connect ("broken");
        const uint8_t b = 1;
        ASSERT_EQ (creator.write (&b, 1, 100), 1);
        if (c.offset == offsetof (MSharedRing::Control, skipTo))
            poke ("broken", toOpener + offsetof (MSharedRing::Control, skipFrom), 0);
        poke ("broken", toOpener + c.offset, c.value);
        std::vector<uint8_t> got (64);
        EXPECT_EQ (opener.readSome (got.data(), (int) got.size(), 100), -1);
        creator.close();
        opener.close();
    }

    // The writer checks the reader's index the same way.
    connect ("broken");
    poke ("broken", toOpener + offsetof (MSharedRing::Control, readIndex), 12345);
    const uint8_t b = 1;
    EXPECT_EQ (creator.write (&b, 1, 100), -1);
}

// ---- Two processes ---------------------------------------------------------------------------------------

namespace
{
    class SharedPipeProcessTest : public SharedPipeTest
    {
    protected:
        MChildProcess peer;
        static constexpr int blockBytes = 200000;

        void TearDown() override   { peer.kill(); }

        void startPeer (juce::StringArray args)
        {
            args.insert (0, MIRVO_PLATFORM_HELPER);
            ASSERT_TRUE (peer.start (args));
        }

        bool waitForHalf (const char* name)
        {
            const auto marker = pipeDir.getChildFile (juce::String (name) + ".half");
            for (int i = 0; i < 6000 && ! marker.exists(); ++i)
                usleep (10000);
            return marker.exists();
        }

        /** The half that came, then -1 once the peer is gone, within a generous time-out. */
        static void expectHalfThenGone (MSharedPipe& end)
        {
            std::vector<uint8_t> got (blockBytes);
            EXPECT_EQ (end.read (got.data(), blockBytes / 2, 10000), blockBytes / 2);
            got.resize (blockBytes / 2);
            EXPECT_TRUE (got == makeTestPattern (blockBytes / 2));
            uint8_t b = 0;
            EXPECT_EQ (end.read (&b, 1, 60000), -1);
        }
    };
}

TEST_F (SharedPipeProcessTest, AnOpenerThatDiesMidBlockEndsTheCreatorsWaitsWatchedOrNot)
{
    for (bool watched : { true, false })
    {
        SCOPED_TRACE (watched ? "watched child" : "by the process id in the file");
        const char* name = watched ? "watched" : "unwatched";
        ASSERT_TRUE (creator.createNewPipe (name));
        startPeer ({ "shared-half", name, juce::String (blockBytes) });
        if (watched)
            creator.setPeerProcess (&peer);
        ASSERT_TRUE (waitForHalf (name));
        ASSERT_TRUE (peer.kill());
        expectHalfThenGone (creator);
        creator.setPeerProcess (nullptr);
        creator.close();
    }
}

TEST_F (SharedPipeProcessTest, ACreatorThatDiesMidBlockEndsTheOpenersWaits)
{
    startPeer ({ "shared-create-half", "creator", juce::String (blockBytes) });
    ASSERT_TRUE (waitForHalf ("creator"));
    ASSERT_TRUE (opener.openExisting ("creator"));
    ASSERT_TRUE (peer.kill());
    expectHalfThenGone (opener);
}
