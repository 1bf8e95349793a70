/*
 * Pins the bytes of a wavebank at two levels: the plain content with its tagged records, and the
 * finished file, which is a magic text, a zero byte and that content as a zlib stream. Both tests
 * feed the writer the same ramp, and the second one unpacks the file and compares it with the
 * content made directly.
 */
#include "data/MWavebankWriter.h"

#include <gtest/gtest.h>

namespace
{
    MWavebankWriter::Cycle ramp()
    {
        MWavebankWriter::Cycle c {};
        // Every sample tells its own index: 1.199 can only be sample 1199.
        for (int i = 0; i < MWavebankWriter::cycleLength; ++i)
            c[(size_t) i] = (float) i / 1000.0f;
        return c;
    }

    float floatAt (const juce::MemoryBlock& block, size_t offset)
    {
        float f;
        // Copied, not cast, because the samples start at offset 5 and are not aligned for a float.
        std::memcpy (&f, static_cast<const char*> (block.getData()) + offset, 4);
        return juce::ByteOrder::swapIfBigEndian (f);
    }
}

TEST (WavebankContent, GoldenLayoutOfOneRecord)
{
    const auto content = MWavebankWriter::createContent ({ ramp() });
    // 4812 bytes are 1203 floats: the 1200 samples of the cycle and its first three again, so
    // index 1202 holds sample 2. The total is 4825.
    ASSERT_EQ (content.getSize(), 4u + 1 + 4812 + 1 + 1 + 4 + 1 + 1);
    const auto* b = static_cast<const juce::uint8*> (content.getData());
    EXPECT_EQ (b[0], 0x46);   // 'F'
    EXPECT_EQ (b[1], 0x00);
    EXPECT_EQ (b[2], 0x57);   // 'W'
    EXPECT_EQ (b[3], 0x01);
    EXPECT_EQ (b[4], 0x44);   // 'D'
    const juce::uint8 sample1[] = { 0x6f, 0x12, 0x83, 0x3a };   // 0.001f little-endian
    EXPECT_EQ (std::memcmp (b + 5 + 4, sample1, 4), 0);
    EXPECT_FLOAT_EQ (floatAt (content, 5 + 4 * 1199), 1.199f);
    EXPECT_FLOAT_EQ (floatAt (content, 5 + 4 * 1202), 0.002f) << "the record repeats the cycle's first samples";
    EXPECT_EQ (b[4817], 0x54);   // 'T'
    EXPECT_EQ (b[4818], 0x00);
    EXPECT_FLOAT_EQ (floatAt (content, 4819), 0.0f);
    EXPECT_EQ (b[4823], 0x45);   // 'E'
    EXPECT_EQ (b[4824], 0x58);   // 'X'
}

TEST (WavebankFile, StartsWithTheMagicTextThenAZlibStream)
{
    const auto file = MWavebankWriter::createFile ({ ramp(), ramp() });
    const juce::String expectedMagic ("MirvoWavebank<2019>Mirvo_dat");
    ASSERT_GT (file.getSize(), 31u);
    const auto* b = static_cast<const char*> (file.getData());
    EXPECT_EQ (juce::String (b, 28), expectedMagic);
    EXPECT_EQ (b[28], 0);
    EXPECT_EQ ((juce::uint8) b[29], 0x78) << "zlib header, not gzip";
    // The first two bytes of a zlib stream, read as a big-endian number, are a multiple of 31:
    // 0x789C is 30876, or 31 * 996.
    EXPECT_EQ (((juce::uint8) b[29] * 256 + (juce::uint8) b[30]) % 31, 0);

    juce::MemoryInputStream in (file, false);
    // Skips the 28 characters of the magic text and the zero byte.
    in.setPosition (29);
    juce::GZIPDecompressorInputStream zlib (&in, false, juce::GZIPDecompressorInputStream::zlibFormat);
    juce::MemoryBlock content;
    zlib.readIntoMemoryBlock (content);
    EXPECT_EQ (content, MWavebankWriter::createContent ({ ramp(), ramp() }));
}
