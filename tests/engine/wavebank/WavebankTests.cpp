/*
 * Checks how wavebank files get into the slots of a synth's zones and what happens when they
 * cannot. Most tests write a bank file to a data folder made for the test, have the store load it
 * for a fake owner, deliver the posted messages, and then compare samples, names, previews and
 * message texts. Banks come from the writer or from its content with single bytes changed and
 * compressed again. The store does not read a name again that the slot already has, so tests use a
 * new name or load another bank in between.
 */
#include "data/MDefaultWaveforms.h"
#include "engine/wavebank/MWavebankReader.h"
#include "engine/wavebank/MWavebankStore.h"
#include "tests/support/DataFolderFixture.h"
#include "tests/support/WaitFor.h"

#include <algorithm>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    using Cycle = MWavebankWriter::Cycle;

    Cycle constant (float value)
    {
        Cycle c;
        c.fill (value);
        return c;
    }

    // Waveform i is 0.001 * i above the value, so a waveform that ends up in the wrong place
    // shows: three of 0.25 are 0.25, 0.251 and 0.252.
    juce::Array<Cycle> constants (int count, float value)
    {
        juce::Array<Cycle> cycles;
        for (int i = 0; i < count; ++i)
            cycles.add (constant (value + 0.001f * (float) i));
        return cycles;
    }

    // The header stands uncompressed before the zlib stream. It can be passed in with its size, so
    // a test can shorten or change it while the data behind it stays valid.
    juce::MemoryBlock compressed (const juce::MemoryBlock& content, const char* header = MWavebankReader::magic,
                                  size_t headerSize = MWavebankReader::magicSize)
    {
        juce::MemoryOutputStream file;
        file.write (header, headerSize);
        {
            // The inner block matters: the compressor writes the end of its stream when it is
            // destroyed. Taking the file's bytes before that would give a stream that is cut off.
            juce::GZIPCompressorOutputStream zlib (file, 6);
            zlib.write (content.getData(), content.getSize());
        }
        return file.getMemoryBlock();
    }

    /** The content of a bank with its byte at offset replaced. */
    juce::MemoryBlock spoiled (int records, size_t offset, char byte)
    {
        // The byte is replaced before compression, so the zlib stream is intact and only the
        // reader's own check of the markers can find the damage.
        auto content = MWavebankWriter::createContent (constants (records, 0.25f));
        static_cast<char*> (content.getData())[offset] = byte;
        return compressed (content);
    }

    // A marker, 4812 bytes of samples (1203 floats), the tag marker, one byte, the four bytes of
    // waveValue and the end marker: 1 + 4812 + 1 + 1 + 4 + 1 = 4820.
    constexpr size_t recordSize = 4820;
    // Four bytes come before the first record. An index equal to the number of records gives the
    // place of the final marker: with three it is 4 + 3 * 4820 = 14464.
    size_t recordStart (int i) { return 4 + recordSize * (size_t) i; }

    // Stands in for the synth: the store asks it for the data files, the current zone and the
    // names of each zone's four slots, and tells it when a bank has arrived.
    struct FakeSynth : MWavebankOwner
    {
        MirvoDataFiles* files = nullptr;
        int zone = 0;
        juce::String names[4][4];
        // Goes up once for each slot that is filled, so tests can tell a real load from one that
        // was skipped or refused.
        int changes = 0;

        MirvoDataFiles* getDataFiles() override         { return files; }
        int getCurrentZone() override                   { return zone; }
        juce::String* getProgramWavebankNames (int z) override { return names[z]; }
        void wavebanksChanged() override                { ++changes; }
    };

    class Wavebanks : public DataFolderFixture
    {
    protected:
        void SetUp() override
        {
            DataFolderFixture::SetUp();
            // The data files are opened after the base class has set up, and the test stops here
            // if the folder cannot be used, since every load depends on it.
            files = open();
            ASSERT_TRUE (files->folder.getErrorMessage().isEmpty()) << files->folder.getErrorMessage();
            synth.files = files.get();
            files->skin.waveformColour = juce::Colour (0xff20c040);
            store = std::make_unique<MWavebankStore>();
        }

        void TearDown() override
        {
            // Taken down in the reverse order of SetUp: the store first, then the data files the
            // synth points to, and the folder last.
            store.reset();
            files.reset();
            DataFolderFixture::TearDown();
        }

        juce::File bankFile (const juce::String& name) const
        {
            return product.getChildFile ("Wavebanks").getChildFile (name + ".MirvoWavebank");
        }

        void writeBank (const juce::String& name, const juce::MemoryBlock& bytes) const
        {
            ASSERT_TRUE (bankFile (name).replaceWithData (bytes.getData(), bytes.getSize()));
        }

        // Slot 1 and zone 2 are different and neither is 0, so swapped or forgotten indices do not
        // pass by chance. Posted messages are delivered before returning, so a test can check them
        // straight away.
        void load (const juce::String& name, int slot = 1, int zone = 2)
        {
            store->loadWavebank (synth, slot, name, zone);
            deliverMessages();
        }

        void deliverMessages()   { ASSERT_TRUE (deliverPostedMessages()); }

        // Copies all twelve waveforms of a slot, guard samples included, so the result can be
        // compared after a later load has had its chance to change the slot.
        std::vector<float> slotSamples (int zone = 2, int slot = 1)
        {
            std::vector<float> all;
            for (int i = 0; i < 12; ++i)
            {
                auto& r = store->getWaveform (zone, slot, i);
                all.insert (all.end(), r.samples, r.samples + WaveformRecord::numSamples);
            }
            return all;
        }

        std::unique_ptr<MirvoDataFiles> files;
        FakeSynth synth;
        std::unique_ptr<MWavebankStore> store;
    };
}

TEST_F (Wavebanks, AGeneratedBankFillsTheSlotWithGuardSamples)
{
    load ("Saws 1");
    EXPECT_TRUE (messages.isEmpty()) << messages.joinIntoString ("\n");
    // The expected samples come straight from the generator, while the slot got them by way of the
    // bank file; exact equality shows that nothing is lost between.
    const auto cycles = MDefaultWaveforms::createBank ("Saws 1");
    ASSERT_EQ (cycles.size(), 12);
    for (int i = 0; i < 12; ++i)
    {
        const auto& r = store->getWaveform (2, 1, i);
        for (int s = 0; s < 1200; ++s)
            ASSERT_EQ (r.samples[s], cycles[i][(size_t) s]) << i << " " << s;
        // The start of the cycle is repeated behind its 1200 samples: 1200 equals 0 and 1209
        // equals 9. The two samples after that are 0.
        for (int s = 0; s < 10; ++s)
            EXPECT_EQ (r.samples[1200 + s], r.samples[s]);
        EXPECT_EQ (r.samples[1210], 0.0f);
        EXPECT_EQ (r.samples[1211], 0.0f);
    }
    EXPECT_EQ (store->getLastLoadedName (2, 1), "Saws 1");
    EXPECT_EQ (synth.names[2][1], "Saws 1");
    EXPECT_EQ (synth.changes, 1);
    EXPECT_EQ (store->getWaveform (0, 0, 0).samples[5], 0.0f) << "other slots untouched";
}

TEST_F (Wavebanks, ARecordCountReplacesThatManyWaveformsAndRefreshesAllTwelve)
{
    writeBank ("Full", MWavebankWriter::createFile (constants (12, 0.5f)));
    load ("Full");
    struct Case { int records; int replaced; };
    // A count of 0 is a valid bank that replaces nothing. Records beyond the twelve a slot holds,
    // as with 13 and 127, are read without complaint and left unused.
    const Case cases[] = { { 3, 3 }, { 0, 0 }, { 12, 12 }, { 13, 12 }, { 127, 12 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.records);
        messages.clear();
        ASSERT_TRUE (store->getLastLoadedName (2, 1) == "Full");
        // Writes into the store's own waveform and changes sample 0 alone, so its copy at 1200 is
        // out of date until a load brings it up to date.
        auto& last = store->getWaveform (2, 1, 11);
        last.samples[0] = 1.0f;   // kept unless replaced; its guard copy and preview must follow it
        (void) store->getPreview (2, 1, 11);
        const juce::String name = "Count " + juce::String (c.records);
        writeBank (name, MWavebankWriter::createFile (constants (c.records, 0.25f)));
        load (name);
        EXPECT_TRUE (messages.isEmpty()) << messages.joinIntoString ("\n");
        for (int i = 0; i < 12; ++i)
        {
            const auto& r = store->getWaveform (2, 1, i);
            // With 3 records, waveform 2 comes from the new bank as 0.252, and waveform 3 is still
            // the 0.503 of "Full".
            const float expected = i < c.replaced ? 0.25f + 0.001f * (float) i : 0.5f + 0.001f * (float) i;
            EXPECT_FLOAT_EQ (r.samples[7], expected) << i;
            EXPECT_EQ (r.samples[1200], r.samples[0]) << i;
        }
        const auto preview = store->getPreview (2, 1, 11);
        const bool replaced = c.replaced == 12;
        // Row 10 is near the top of column 0. The kept sample of 1.0 draws a line up to there,
        // while the replacement, 0.261, reaches only about row 222 of 600. The pixel thus tells
        // which sample was drawn.
        EXPECT_EQ (preview.getPixelAt (0, 10).getAlpha() > 0, ! replaced) << "the preview shows the kept sample";
        // Puts the known waveforms back for the next case. The name differs from the one just
        // loaded, so the file really is read again.
        load ("Full");
    }
}

TEST_F (Wavebanks, ABrokenFileShowsTheErrorAndLeavesTheSlotAsItWas)
{
    load ("Basic");
    const auto content = MWavebankWriter::createContent (constants (3, 0.25f));
    // The sound file the damaged ones are made from; badHeader is a copy, so the later rows still
    // start from good bytes.
    auto file = compressed (content);
    auto badHeader = file;
    static_cast<char*> (badHeader.getData())[5] = 'x';
    struct Case { const char* what; juce::MemoryBlock bytes; const char* cause; };
    const char* const header = "not a wavebank file (wrong header)";
    const char* const early = "damaged: its data ends early or is not valid compressed data";
    // Each row damages one place, and the message must name it, with waveforms counted from 1. A
    // stream that ends at recordStart (1) + 2000 = 6824 stops inside the second record, hence
    // "waveform 2 of 3". The magic text is 29 bytes with its zero, so 28 leaves the zero out.
    // Where the cause is nullptr, how far the cut stream can be unpacked is left open.
    const Case cases[] = {
        { "wrong magic text", badHeader, header },
        { "magic text without its 0 byte", compressed (content, MWavebankReader::magic, 28), header },
        { "start marker", spoiled (3, 0, 'G'), "damaged: a wrong marker at its start" },
        { "bank marker", spoiled (3, 2, 'V'), "damaged: a wrong marker at its start" },
        { "data marker", spoiled (3, recordStart (0), 'd'), "damaged: a wrong marker in waveform 1 of 3" },
        { "tag marker", spoiled (3, recordStart (0) + 1 + 4812, 't'), "damaged: a wrong marker in waveform 1 of 3" },
        { "record end marker", spoiled (3, recordStart (1) + recordSize - 1, 'e'), "damaged: a wrong marker in waveform 2 of 3" },
        { "data marker of the last record", spoiled (3, recordStart (2), 0), "damaged: a wrong marker in waveform 3 of 3" },
        { "final marker", spoiled (3, recordStart (3), 'Y'), "damaged: a wrong marker at its end" },
        { "stream ends inside a record", compressed (juce::MemoryBlock (content.getData(), recordStart (1) + 2000)),
          "damaged: its data ends early or is not valid compressed data in waveform 2 of 3" },
        { "stream ends before the final marker", compressed (juce::MemoryBlock (content.getData(), content.getSize() - 1)), early },
        { "file cut inside the zlib stream", juce::MemoryBlock (file.getData(), file.getSize() / 2), nullptr },
        { "content not compressed", [&] { juce::MemoryOutputStream o; o.write (MWavebankReader::magic, 29); o << content; return o.getMemoryBlock(); }(), early },
        { "one byte", juce::MemoryBlock ("M", 1), header },
    };
    const auto before = slotSamples();
    const auto previewBefore = store->getPreview (2, 1, 0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        messages.clear();
        // A name of its own for each case, because a name already recorded for the slot would not
        // be read.
        const juce::String name = juce::String ("Broken ") + c.what;
        writeBank (name, c.bytes);
        load (name);
        // The message names the bank, its file and what is wrong with it; the log keeps the same.
        const auto cause = bankFile (name).getFullPathName() + ": " + (c.cause != nullptr ? c.cause : "damaged: ");
        ASSERT_EQ (messages.size(), 1);
        // Compares the beginning only, so that a case without a fixed cause can stop at "damaged:
        // ".
        EXPECT_TRUE (messages[0].startsWith ("Error Loading Wavebank!|" + name + "\n" + cause)) << messages[0];
        EXPECT_TRUE (logged ("refused " + cause)) << cause;
        EXPECT_EQ (store->getLastLoadedName (2, 1), name) << "recorded, so the same name is not read again";
        EXPECT_TRUE (slotSamples() == before);
        EXPECT_TRUE (store->getPreview (2, 1, 0) == previewBefore);
        // The second load of the refused name is skipped, so the user does not see the same
        // message again.
        load (name);
        EXPECT_EQ (messages.size(), 1);
    }
    // The one change is the load of "Basic" at the start; a refused bank does not tell the synth
    // that anything changed.
    EXPECT_EQ (synth.changes, 1);
}

TEST_F (Wavebanks, AFifoOrADeviceIsNoWavebankAndAFolderIsNone)
{
    // Reading a FIFO waits for a writer that never comes, and a device may never end.
    load ("Basic");
    const auto before = slotSamples();
    ASSERT_EQ (::mkfifo (bankFile ("Fifo").getFullPathName().toRawUTF8(), 0600), 0);
    // A link with a bank's name that leads to a device: the kind of file has to be judged by what
    // the link points to, since the link's own name looks like any other bank.
    ASSERT_EQ (::symlink ("/dev/zero", bankFile ("Zeros").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (bankFile ("Folder").createDirectory());

    struct Case { const char* name; juce::String message; };
    // The first two exist but are not regular files and get an error with the reason. A folder
    // counts as no file at all, so it gets the message for a missing bank.
    for (const auto& c : { Case { "Fifo", "Error Loading Wavebank!|Fifo\n" + bankFile ("Fifo").getFullPathName() + ": a FIFO, not a regular file" },
                           Case { "Zeros", "Error Loading Wavebank!|Zeros\n" + bankFile ("Zeros").getFullPathName() + ": a device, not a regular file" },
                           Case { "Folder", "Missing Wavebank File!|Folder" } })
    {
        messages.clear();
        load (c.name);
        EXPECT_EQ (messages.joinIntoString ("\n"), c.message);
        EXPECT_TRUE (slotSamples() == before) << c.name;
    }
}

TEST_F (Wavebanks, SamplesThatAreNotFiniteReadAsZero)
{
    auto content = MWavebankWriter::createContent (constants (2, 0.25f));
    auto* bytes = static_cast<char*> (content.getData());
    const float bad[] = { std::nanf (""), INFINITY, -INFINITY };
    for (int k = 0; k < 3; ++k)
    {
        // Samples are stored little-endian, so the bytes are swapped first on a machine that is
        // not.
        const auto le = juce::ByteOrder::swapIfBigEndian (bad[k]);
        // The 1 steps over the record's marker. The three bad values take samples 100 to 102 of
        // the second waveform.
        std::memcpy (bytes + recordStart (1) + 1 + 4 * (size_t) (100 + k), &le, 4);
    }
    std::memcpy (bytes + recordStart (0) + 1 + 4812 + 2, &bad[0], 4);   // waveValue
    writeBank ("Odd", compressed (content));
    load ("Odd");
    EXPECT_TRUE (messages.isEmpty());
    const auto& r = store->getWaveform (2, 1, 1);
    // The sample just before the bad ones keeps its value, 0.251: single values are replaced, not
    // the whole waveform or bank.
    EXPECT_EQ (r.samples[99], 0.25f + 0.001f);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ (r.samples[100 + k], 0.0f);
    EXPECT_EQ (store->getWaveform (2, 1, 0).waveValue, 0.0f);
}

TEST_F (Wavebanks, NamesThatLeaveTheWavebankFolderAreRefused)
{
    // A valid bank just outside the folder, where "../Outside" would lead.
    const auto outside = product.getChildFile ("Outside.MirvoWavebank");
    const auto bank = MWavebankWriter::createFile (constants (12, 0.75f));
    ASSERT_TRUE (outside.replaceWithData (bank.getData(), bank.getSize()));
    ASSERT_TRUE (product.getChildFile ("Wavebanks/Sub").createDirectory().wasOk());
    // A valid bank in a subfolder, so "Sub/Inner" can be refused only for its name and not because
    // the file is missing.
    writeBank ("Sub/Inner", bank);

    const auto before = slotSamples();
    for (const juce::String name : { "../Outside", "..\\Outside", "Sub/Inner", "..", "/etc/passwd" })
    {
        SCOPED_TRACE (name);
        messages.clear();
        load (name);
        // A refused name gets the same message as a bank that does not exist, and the slot keeps
        // its samples.
        EXPECT_EQ (messages.joinIntoString ("\n"), juce::String ("Missing Wavebank File!|") + name);
        EXPECT_TRUE (slotSamples() == before);
    }
    EXPECT_TRUE (MWavebankStore::isSafeName ("Saws 1"));
}

TEST_F (Wavebanks, TheSameNameTwiceReadsTheFileOnce)
{
    writeBank ("Twice", MWavebankWriter::createFile (constants (12, 0.25f)));
    load ("Twice");
    // The file changes on disk, but the slot still has that name, so the next load leaves the
    // first content, 0.25, in place.
    writeBank ("Twice", MWavebankWriter::createFile (constants (12, 0.5f)));
    load ("Twice");
    EXPECT_EQ (store->getWaveform (2, 1, 0).samples[0], 0.25f);
    EXPECT_EQ (synth.changes, 1);

    load ("Nowhere");
    // A missing bank is recorded by name as well: two loads give one message.
    load ("Nowhere");
    EXPECT_EQ (messages.joinIntoString ("\n"), "Missing Wavebank File!|Nowhere");

    // "Nowhere" is now the slot's last name, so "Twice" counts as new and the changed file is read
    // at last.
    load ("Twice");
    EXPECT_EQ (store->getWaveform (2, 1, 0).samples[0], 0.5f);
}

TEST_F (Wavebanks, AllSlotsOfTheProgramAndTheCurrentZone)
{
    const juce::String names[] = { "Basic", "Saws 1", "Game 1", "Vox 1" };
    // The names move on by one from zone to zone: zone 1 has "Saws 1" in slot 0 where zone 0 has
    // "Basic". Mixing up zones or slots would therefore give a wrong name.
    for (int z = 0; z < 4; ++z)
        for (int s = 0; s < 4; ++s)
            synth.names[z][s] = names[(s + z) % 4];
    // With allSlots the names come from the owner, for all four zones; the name and the zone
    // passed here have no effect, hence 4 * 4 = 16 changes.
    store->loadWavebank (synth, MWavebankStore::allSlots, "ignored", 0);
    deliverMessages();
    EXPECT_TRUE (messages.isEmpty()) << messages.joinIntoString ("\n");
    for (int z = 0; z < 4; ++z)
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ (store->getLastLoadedName (z, s), names[(s + z) % 4]);
    EXPECT_EQ (synth.changes, 16);

    synth.zone = 3;
    // Zone -1 stands for the owner's current zone, here 3, and the new name is also written back
    // to the owner's program.
    store->loadWavebank (synth, 0, "Vox 1", -1);
    EXPECT_EQ (store->getLastLoadedName (3, 0), "Vox 1");
    EXPECT_EQ (synth.names[3][0], "Vox 1");

    // With an error on the data folder nothing is loaded: zone 1, slot 0 still has names[(0 + 1) %
    // 4], "Saws 1".
    files->folder.setErrorMessage ("unusable");
    store->loadWavebank (synth, 0, "Basic", 1);
    EXPECT_EQ (store->getLastLoadedName (1, 0), "Saws 1");
    files->folder.setErrorMessage ({});
}

TEST_F (Wavebanks, ABadBankThatEveryZoneNamesIsToldOnceAndTheOtherBanksLoad)
{
    // The default programs name "Basic" in all four zones: a garbage file there once gave four equal boxes.
    writeBank ("Basic", juce::MemoryBlock ("garbage, no wavebank", 20));
    const juce::String names[] = { "Basic", "Saws 1", "Game 1", "Nowhere" };
    for (int z = 0; z < 4; ++z)
        for (int s = 0; s < 4; ++s)
            synth.names[z][s] = names[s];
    store->loadWavebank (synth, MWavebankStore::allSlots, "ignored", 0);
    deliverMessages();

    juce::StringArray expected;
    expected.add ("Error Loading Wavebank!|Basic\n" + bankFile ("Basic").getFullPathName() + ": not a wavebank file (wrong header)");
    expected.add ("Missing Wavebank File!|Nowhere");
    EXPECT_EQ (messages, expected)
        << "one message per file, not per zone";
    EXPECT_TRUE (logged (bankFile ("Nowhere").getFullPathName() + ": missing"));
    // Tells whether the slot's first waveform has any sample other than 0. The slots were never
    // filled before this load, so silence means that nothing arrived.
    auto sounds = [this] (int zone, int slot) {
        const auto& r = store->getWaveform (zone, slot, 0);
        return std::any_of (r.samples, r.samples + WaveformRecord::cycleLength, [] (float v) { return v != 0.0f; });
    };
    for (int z = 0; z < 4; ++z)
    {
        EXPECT_FALSE (sounds (z, 0)) << "the bad bank's slot keeps what it had";
        EXPECT_TRUE (sounds (z, 1)) << "the zone's other banks play on";
        EXPECT_TRUE (sounds (z, 2));
    }
    // Two good banks in each of the four zones; the bad one and the missing one do not count.
    EXPECT_EQ (synth.changes, 8);
}

TEST_F (Wavebanks, PreviewsDrawEachEvenSampleAsALineFromTheMiddle)
{
    EXPECT_TRUE (store->getPreview (2, 1, 0).isNull()) << "nothing to show before a bank is loaded";
    Cycle c {};
    // The picture has 600 columns for 1200 samples, so sample 2 * 100 is drawn in column 100. The
    // middle is at row 300: 1.0 goes up to row 0, and -0.5 goes down 150 rows to 450.
    c[2 * 100] = 1.0f;     // up to the top
    c[2 * 200] = -0.5f;    // down to three quarters
    c[2 * 300 + 1] = 1.0f; // odd positions are not drawn
    writeBank ("Lines", MWavebankWriter::createFile ({ c }));
    load ("Lines");
    const auto preview = store->getPreview (2, 1, 0);
    ASSERT_EQ (preview.getWidth(), 600);
    ASSERT_EQ (preview.getHeight(), 600);
    EXPECT_EQ (preview.getFormat(), juce::Image::ARGB);

    auto columnCoverage = [&] (int x, int y)
    {
        // The one-pixel line lies across the column's edge: count what the two columns it touches got.
        return preview.getPixelAt (x, y).getAlpha() + (x > 0 ? preview.getPixelAt (x - 1, y).getAlpha() : 0);
    };
    // The rows checked stay a little inside the ends of each line, where rounding at the edge
    // cannot decide the result.
    for (int y : { 1, 150, 298 })
        EXPECT_GT (columnCoverage (100, y), 200) << y;
    for (int y : { 302, 400, 448 })
        EXPECT_GT (columnCoverage (200, y), 200) << y;
    // Places that must be empty: the other side of the middle, below the end of the shorter line,
    // the column of the odd sample and columns whose samples are 0.
    for (auto [x, y] : { std::pair { 100, 320 }, { 200, 280 }, { 200, 460 }, { 300, 150 }, { 50, 100 }, { 400, 500 } })
        EXPECT_EQ (columnCoverage (x, y), 0) << x << "," << y;
    // The line may have covered either of two columns, so the colour is taken from one that was
    // really painted.
    const auto painted = preview.getPixelAt (100, 150).getAlpha() > 0 ? preview.getPixelAt (100, 150)
                                                                        : preview.getPixelAt (99, 150);
    const juce::Colour skin (0xff20c040);   // half covered pixels come back with rounding of their own
    EXPECT_NEAR (painted.getRed(), skin.getRed(), 4);
    EXPECT_NEAR (painted.getGreen(), skin.getGreen(), 4);
    EXPECT_NEAR (painted.getBlue(), skin.getBlue(), 4);

    const auto same = store->getPreview (2, 1, 0);
    EXPECT_TRUE (same == preview) << "drawn once, then kept";
    // Comparing JUCE images asks whether they share the same pixel data, not whether they look
    // alike. After the release the picture is drawn anew, so it no longer equals the one kept
    // here.
    store->releasePreviews();
    EXPECT_FALSE (store->getPreview (2, 1, 0) == preview);
}

TEST (WavebankReader, ReadsAFileWrittenByAnotherTool)
{
    // Written with Python's struct and zlib modules, byte by byte as the format describes.
    juce::FileInputStream in (juce::File (MIRVO_WAVEBANK_SEEDS).getChildFile ("three-ramps"));
    ASSERT_TRUE (in.openedOk());
    auto bank = std::make_unique<MWavebankReader::Bank>();
    ASSERT_TRUE (MWavebankReader::read (in, *bank));
    ASSERT_EQ (bank->count, 3);
    for (int r = 0; r < 3; ++r)
    {
        const auto& record = bank->records[(size_t) r];
        // Each record is a ramp from -1 up towards 1, scaled by (r + 1) / 3: sample 0 of the first
        // is -1/3 and sample 600 is 0 in all three. Index 1202 lies behind the cycle and has to
        // equal sample 2.
        for (int i : { 0, 1, 600, 1199, 1202 })
            EXPECT_FLOAT_EQ (record.samples[i], ((float) (i % 1200) / 600.0f - 1.0f) * (float) (r + 1) / 3.0f) << r << " " << i;
        EXPECT_EQ (record.waveTag, r);
        EXPECT_EQ (record.waveValue, 0.5f * (float) r);
    }
}
