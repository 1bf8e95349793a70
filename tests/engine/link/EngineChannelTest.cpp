// The link's channel over a real pipe pair: bytes read ahead stay for the next message, large blocks pass
// the read-ahead buffer, and a field that arrives only in part breaks the exchange instead of shifting it.
#include "ChannelPairTest.h"
#include "engine/link/EngineProtocol.h"
#include "engine/link/PrepareMessage.h"

#include <cstdlib>
#include <thread>

namespace
{
    class EngineChannelTest : public ChannelPairTest
    {
    protected:
        /** Bytes straight onto the pipe, past the channel's framing. */
        void sendRaw (const std::vector<uint8_t>& bytes)
        {
            ASSERT_EQ (shell.pipe.write (bytes.data(), (int) bytes.size(), 1000), (int) bytes.size());
        }
    };
}

TEST_F (EngineChannelTest, MessagesThatArriveTogetherAreReadOneByOne)
{
    // A prepare message, a state upload and a block message in one write, as a shell may send them.
    std::vector<uint8_t> bytes;
    {
        LinkWriter w (bytes);
        PrepareMessage (48000.0, 256).write (w);
        w.writeUint8 (EngineProtocol::stateUpload);
        w.writeInt32 (3);
        w.writeBytes ("abc", 3);
        w.writeUint8 (EngineProtocol::blockMessage);
        w.writeInt32 (2);
        w.writeBytes ("xy", 2);
    }
    sendRaw (bytes);

    uint8_t message = 0;
    ASSERT_TRUE (engine.readAll (&message, 1, 5000));
    EXPECT_EQ (message, EngineProtocol::prepareMessage);
    PrepareMessage prepare;
    ASSERT_TRUE (engine.receive (prepare, 5000));
    EXPECT_EQ (prepare.blockSize, 256);

    ASSERT_TRUE (engine.readAll (&message, 1, 5000));
    EXPECT_EQ (message, EngineProtocol::stateUpload);
    ASSERT_TRUE (engine.readBlock (5000, 100));
    EXPECT_EQ (std::string (engine.buffer.begin(), engine.buffer.end()), "abc");

    ASSERT_TRUE (engine.readAll (&message, 1, 5000));
    EXPECT_EQ (message, EngineProtocol::blockMessage);
    ASSERT_TRUE (engine.readBlock (5000, 100));
    EXPECT_EQ (std::string (engine.buffer.begin(), engine.buffer.end()), "xy");
    EXPECT_EQ (engine.getNumPending(), 0u);
}

TEST_F (EngineChannelTest, BlocksOfEverySizeArriveWithTheirMarker)
{
    // Small ones leave in one write with their header, large ones pass the read-ahead buffer.
    for (size_t size : { (size_t) 0, (size_t) 1, (size_t) 4111, EngineChannel::maxFramedBytes,
                         EngineChannel::maxFramedBytes + 1, (size_t) 3 << 20 })
    {
        SCOPED_TRACE (size);
        std::vector<uint8_t> block (size);
        for (size_t i = 0; i < size; ++i)
            block[i] = (uint8_t) (i * 7 + size);

        bool written = false;
        std::thread writer ([&] { written = shell.writeBlock (block.data(), block.size(), 5000, 12, 5000); });

        uint8_t marker = 0;
        EXPECT_TRUE (engine.readAll (&marker, 1, 20000));
        EXPECT_EQ (marker, 12);
        EXPECT_TRUE (engine.readBlock (20000, (size_t) 4 << 20));
        writer.join();

        EXPECT_TRUE (written);
        EXPECT_TRUE (engine.buffer == block);
        EXPECT_EQ (engine.getNumPending(), 0u);
    }
}

TEST_F (EngineChannelTest, AFieldThatArrivesInPartFailsAndACountOutsideItsRangeToo)
{
    uint8_t four[4];
    EXPECT_EQ (engine.read (four, 4, 0), EngineChannel::Result::timedOut) << "nothing at all only times out";

    sendRaw ({ 0x01, 0x02 });
    EXPECT_EQ (engine.read (four, 4, 200), EngineChannel::Result::failed);

    sendRaw ({ 0x05, 0x00, 0x00, 0x00 });
    EXPECT_FALSE (engine.readBlock (5000, 4)) << "count above the limit";
    EXPECT_EQ (engine.getNumPending(), 0u);

    sendRaw ({ 0x01, 0x04 });   // a text count of 1025
    EngineString text;
    EXPECT_FALSE (engine.receive (text, 5000));

    shell.pipe.close();
    EXPECT_EQ (engine.read (four, 1, 5000), EngineChannel::Result::failed) << "the peer went";
}
