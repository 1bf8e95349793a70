// The state blob's bytes: golden blobs (the seeds, written by an independent generator), the version rules,
// the legacy merge value and what the reader does with what a blob holds.
#include "engine/state/MStateReader.h"
#include "engine/state/MStateWriter.h"
#include "StateBlobBuilder.h"
#include "StateSeeds.h"

#include <gtest/gtest.h>

namespace
{
    /** The program the golden seeds hold ("Lead"). */
    std::unique_ptr<ProgramRecord> leadProgram()
    {
        // Fields not set here keep the defaults of a new ProgramRecord, and the seeds hold those
        // defaults too. Changing a default, such as the bank name "Saws 1" in zone 2, slot 1,
        // breaks the golden comparison.
        auto program = std::make_unique<ProgramRecord>();
        program->name = "Lead";
        program->wavebankNames[0][3] = "Vox 2";
        program->zoneSwitches[0][1] = false;
        // z * 256 + k runs from 0 to 1023, so each of the 1024 values is different and swapped
        // zones or positions show. Divided by 1024 they are exact as floats, which allows
        // comparison with EXPECT_EQ: the last is 1023/1024.
        for (int z = 0; z < 4; ++z)
            for (int k = 0; k < 256; ++k)
                program->zoneValues[z][k] = (float) (z * 256 + k) / 1024.0f;

        // storeEffect puts the effect in zone 0's list and returns the record there, so the lines
        // below fill in the program itself and not a copy.
        auto* delay = MStateReader::storeEffect (program->effects[0], "VST-Delay-1a2b-3", "Delay", "PLUGIN");
        delay->state.append ("\x01\x02\x03", 3);
        delay->dryMix = 0.25f;
        delay->program = 2;

        auto* lead = program->layers[0].add (new LayerRecord());
        lead->tune = 0.625f;
        // 0.12 is not touched by the rule for old merge values, so the version 8 seed reads back
        // unchanged.
        lead->mergeType = 0.12f;
        lead->steps[0].wave = 0.5f;

        auto* sequence = program->layers[1].add (new LayerRecord());
        // A kindFlag of 0 makes this the layer that is not static, so the seeds cover both kinds.
        // Its two steps also show that the second one is stored.
        sequence->kindFlag = 0;
        sequence->stepCount = 2;
        sequence->steps[1].tune = 0.75f;
        return program;
    }

    const std::vector<int> leadCodes { -1, 7, 400 };

    /** A golden blob as this version writes it: the seeds are version 8, and only the version changed. */
    juce::MemoryBlock asWrittenNow (juce::MemoryBlock blob)
    {
        // The version is a 32-bit little-endian number behind the eight letters and the zero of
        // "Mirvo TQ", so its lowest byte is at offset 9. One byte is enough because the other
        // three are 0 for 8 and for the current version. The parameter is a copy; the caller's
        // block keeps its version.
        blob[9] = (char) MStateFormat::currentVersion;
        return blob;
    }

    // A failed read is only an EXPECT here, since ASSERT cannot be used in a function that returns
    // a value. Callers that index into the programs should first assert their number.
    MParsedState parse (const juce::MemoryBlock& blob)
    {
        MParsedState state;
        EXPECT_TRUE (MStateReader::read (blob.getData(), blob.getSize(), state));
        return state;
    }
}

TEST (StateFormat, OneProgramBlobMatchesTheGoldenBytes)
{
    // The block starts with other content to show that the writer replaces what it is given and
    // does not append to it.
    juce::MemoryBlock blob ("stale content", 13);
    MStateWriter::writeOneProgram (blob, 432.0f, *leadProgram(), 5, leadCodes);
    EXPECT_EQ (blob, asWrittenNow (seed ("one-program")));

    // The start of the blob is spelled out as well, so it does not rest on the seed file alone.
    // Numbers are little-endian: 432.0f is 0x43d80000 and is stored as 0, 0, 0xd8, 0x43. The 5
    // given to the writer appears in the tag "P5".
    const juce::uint8 head[] = { 'M', 'i', 'r', 'v', 'o', ' ', 'T', 'Q', 0,
                                 9, 0, 0, 0,                 // version
                                 0, 0, 0xd8, 0x43,           // 432.0f
                                 0x74, 0x73, 0x72, 0x70,     // one program follows
                                 'P', '5', 0, 'L', 'e', 'a', 'd', 0, 'Z', '0', 0 };
    // Has to come before the comparison, which copies sizeof (head) bytes out of the blob whatever
    // its size.
    ASSERT_GE (blob.getSize(), sizeof (head));
    EXPECT_EQ (juce::MemoryBlock (blob.getData(), sizeof (head)), juce::MemoryBlock (head, sizeof (head)));
}

TEST (StateFormat, BankMatchesTheGoldenBytes)
{
    juce::OwnedArray<ProgramRecord> programs;
    programs.add (leadProgram().release());
    programs.add (leadProgram().release());
    juce::MemoryBlock blob;
    // The braces hold the A frequency, the current program and the editor page. With no bank name
    // given, nothing is written behind the end tag, and the bytes can equal the seed's.
    MStateWriter::writeAllPrograms (blob, { 440.0f, 1, 2 }, programs, leadCodes);
    EXPECT_EQ (blob, asWrittenNow (seed ("bank-two-programs")));
}

TEST (StateFormat, GoldenBlobsReadBackWholeAndWriteTheSameBytes)
{
    const auto one = seed ("one-program");
    auto program = parse (one);
    ASSERT_TRUE (program.oneProgram);
    ASSERT_EQ (program.programs.size(), 1);
    EXPECT_EQ (program.aFrequency, 432.0f);
    EXPECT_EQ (program.remoteCodes, leadCodes);

    const auto& lead = *program.programs[0];
    EXPECT_EQ (lead.name, "Lead");
    EXPECT_EQ (lead.wavebankNames[0][3], "Vox 2");
    // leadProgram() does not set this name; it shows that defaults are stored in the blob like any
    // other value.
    EXPECT_EQ (lead.wavebankNames[2][1], "Saws 1");
    EXPECT_FALSE (lead.zoneSwitches[0][1]);
    EXPECT_EQ (lead.zoneValues[3][255], 1023.0f / 1024.0f);
    EXPECT_EQ (program.zoneValueCounts[0], (std::array<int, 4> { 256, 256, 256, 256 }));

    ASSERT_EQ (lead.effects[0].size(), 1);
    const auto& delay = *lead.effects[0][0];
    EXPECT_EQ (delay.identifier, "VST-Delay-1a2b-3");
    EXPECT_EQ (delay.type, "PLUGIN");
    EXPECT_EQ (delay.state, juce::MemoryBlock ("\x01\x02\x03", 3));
    EXPECT_EQ (delay.dryMix, 0.25f);
    EXPECT_EQ (delay.program, 2);

    ASSERT_EQ (lead.layers[0].size(), 1);
    ASSERT_EQ (lead.layers[1].size(), 1);
    const auto& first = *lead.layers[0][0];
    EXPECT_TRUE (first.isStatic());
    EXPECT_EQ (first.tune, 0.625f);
    EXPECT_EQ (first.mergeType, 0.12f);
    EXPECT_EQ (first.volume, 1.0f);
    EXPECT_EQ (first.steps[0].wave, 0.5f);
    EXPECT_EQ (first.steps[0].time, 1.0f / 128.0f);
    EXPECT_EQ (first.zoneWaveforms, nullptr) << "waveforms are the processor's to give";
    const auto& sequence = *lead.layers[1][0];
    EXPECT_FALSE (sequence.isStatic());
    EXPECT_EQ (sequence.stepCount, 2);
    EXPECT_EQ (sequence.steps[1].tune, 0.75f);
    EXPECT_EQ (sequence.steps[1].filter, 0.5f);

    juce::MemoryBlock again;
    // The 5 is passed by hand because the program's number in its tag is an argument of the
    // writer, and the seed was made with "P5".
    MStateWriter::writeOneProgram (again, program.aFrequency, lead, 5, program.remoteCodes);
    EXPECT_EQ (again, asWrittenNow (one));

    const auto bankBytes = seed ("bank-two-programs");
    auto bank = parse (bankBytes);
    ASSERT_FALSE (bank.oneProgram);
    EXPECT_EQ (bank.currentProgram, 1);
    EXPECT_EQ (bank.editorPage, 2);
    MStateWriter::writeAllPrograms (again, { bank.aFrequency, bank.currentProgram, bank.editorPage }, bank.programs,
                                    bank.remoteCodes);
    EXPECT_EQ (again, asWrittenNow (bankBytes));
}

TEST (StateFormat, EachVersionReadsTheFieldsItHolds)
{
    struct Row { int version; float aFrequency; bool switchesRead; int effects; const char* type; };
    // The rows give the version at which each field begins: effects at 2, their type at 4, zone
    // switches at 6 and the A frequency at 8. Before that the reader uses no effects, "PLUGIN",
    // switches that are on and 440, although the test asks for other values.
    const Row rows[] = {
        { -3, 440.0f, false, 0, nullptr },   // below every rule: behaves as version 1
        { 0, 440.0f, false, 0, nullptr },
        { 1, 440.0f, false, 0, nullptr },
        { 2, 440.0f, false, 1, "PLUGIN" },
        { 3, 440.0f, false, 1, "PLUGIN" },
        { 4, 440.0f, false, 1, "INTERNAL" },
        { 5, 440.0f, false, 1, "INTERNAL" },
        { 6, 440.0f, true, 1, "INTERNAL" },
        { 7, 440.0f, true, 1, "INTERNAL" },
        { 8, 432.0f, true, 1, "INTERNAL" },
        { 9, 432.0f, true, 1, "INTERNAL" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.version);
        StateBlobBuilder blob (row.version, 432.0f);
        blob.oneProgram().program ("P0", "Versioned").zone (0, { false, true, false }, 256, 0.25f);
        // Version 1 has no effect list, not even a count. A count written here would be taken for
        // the number of layers, and everything after it would be read from the wrong place.
        if (row.version >= 2)
            blob.count (1).effect ("Reverb DX Light", "Zezazu DE Zodovo", "INTERNAL", juce::MemoryBlock ("ab", 2), 1.0f, 0.5f, 3);
        blob.count (1).layer (0, true, 0.5f, 0.0f, 1).step (0, 0.5f);
        for (int z = 1; z < 4; ++z)
            blob.emptyZone (z);
        blob.remoteCodes ({ 7 }).end();

        MParsedState state;
        // Kept in a named block, because the reader gets a bare pointer into it.
        const auto bytes = blob.bytes();
        ASSERT_TRUE (MStateReader::read (bytes.getData(), bytes.getSize(), state));
        EXPECT_EQ (state.version, row.version);
        EXPECT_EQ (state.aFrequency, row.aFrequency);
        const auto& program = *state.programs[0];
        // The blob asks for off, on, off. Where switches are not read this gives on, on, on; where
        // they are, it gives the stored values.
        const bool expectedSwitches[3] = { ! row.switchesRead, true, ! row.switchesRead };   // unread ones are all on
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (program.zoneSwitches[0][i], expectedSwitches[i]) << i;
        ASSERT_EQ (program.effects[0].size(), row.effects);
        if (row.effects > 0)
        {
            EXPECT_EQ (program.effects[0][0]->type, row.type);
            EXPECT_EQ (program.effects[0][0]->state, juce::MemoryBlock ("ab", 2));
            EXPECT_EQ (program.effects[0][0]->program, 3);
        }
        EXPECT_EQ (program.layers[0].size(), 1);
        // The codes come last but for the end tag, so they are right only when every field before
        // them was read with the length its version gives it.
        EXPECT_EQ (state.remoteCodes, std::vector<int> { 7 });
    }
}

TEST (StateFormat, OlderSeedsReadWithTheirVersionsRules)
{
    for (const char* name : { "bank-version-1", "bank-version-5" })
    {
        SCOPED_TRACE (name);
        auto state = parse (seed (name));
        ASSERT_EQ (state.programs.size(), 1);
        EXPECT_EQ (state.aFrequency, 440.0f);
        EXPECT_TRUE (state.programs[0]->zoneSwitches[0][1]) << "the stored false is not in these versions";
        // Version 1 has no effects, version 5 has one; the last character of the seed's name tells
        // which is being read.
        EXPECT_EQ (state.programs[0]->effects[0].size(), juce::String (name).endsWith ("1") ? 0 : 1);
        EXPECT_EQ (state.programs[0]->layers[1][0]->stepCount, 2);
    }
}

TEST (StateFormat, LegacyMultiplyMergeBecomesItsCurrentValueOnlyInOlderVersions)
{
    // Version 8 and below stored multiply as 1.0; from version 9 on 1.0 is what the layer holds ("L.Add" on).
    struct Row { int version; float stored, read; };
    // Only exactly 1.0 is converted, as 0.99 staying 0.99 shows, and only up to version 8. Version
    // 12, newer than the current one, follows the rule of version 9 and keeps 1.0.
    const Row rows[] = { { 8, 1.0f, 0.32f }, { 8, 0.32f, 0.32f }, { 8, 0.42f, 0.42f }, { 8, 0.99f, 0.99f },
                         { 8, 0.0f, 0.0f }, { 5, 1.0f, 0.32f },
                         { 9, 1.0f, 1.0f }, { 9, 0.32f, 0.32f }, { 9, 0.0f, 0.0f }, { 12, 1.0f, 1.0f } };
    for (const auto& row : rows)
    {
        StateBlobBuilder blob (row.version);
        blob.oneProgram().program ("P3", "Merge").zone (0, { true, true, true }, 256, 0.0f);
        if (row.version >= 2)
            blob.count (0);
        blob.count (1).layer (0, false, 0.5f, row.stored, 1).step (0, 0.5f);
        for (int z = 1; z < 4; ++z)
            blob.emptyZone (z);
        auto state = parse (blob.remoteCodes ({}).end().bytes());
        ASSERT_EQ (state.programs.size(), 1);
        EXPECT_EQ (state.programs[0]->layers[0][0]->mergeType, row.read) << "version " << row.version << ", " << row.stored;
    }
}

TEST (StateFormat, WhatThisVersionWritesReadsBackTheSame)
{
    // Every merge value the editor or a host can give a layer survives a save and a load.
    auto program = leadProgram();
    // 1.0 is the critical value: it survives because the writer stores the current version with
    // it. In a blob marked version 8 it would come back as 0.32.
    const float merges[] = { 0.0f, 1.0f, 0.12f, 0.22f, 0.32f, 0.42f, 0.62f, 0.5f };
    for (float merge : merges)
    {
        program->layers[0][0]->mergeType = merge;
        juce::MemoryBlock blob;
        MStateWriter::writeOneProgram (blob, 440.0f, *program, 0, leadCodes);
        auto state = parse (blob);
        ASSERT_EQ (state.programs.size(), 1);
        EXPECT_EQ (state.programs[0]->layers[0][0]->mergeType, merge);
    }
}

TEST (StateFormat, BanksOfFewOrNoProgramsAndShortZones)
{
    // No programs: only the header and the remote codes count (what a bank of older tools held).
    auto empty = parse (seed ("bank-no-programs"));
    EXPECT_FALSE (empty.oneProgram);
    EXPECT_TRUE (empty.programs.isEmpty());

    // A negative program count is treated as none, whereas a negative effect count makes the read
    // fail. The current program and the page are still taken from the blob.
    auto negative = parse (StateBlobBuilder (8).bank (-4, 3, 1).remoteCodes ({}).end().bytes());
    EXPECT_TRUE (negative.programs.isEmpty()) << "a count below one reads no programs";
    EXPECT_EQ (negative.currentProgram, 3);
    EXPECT_EQ (negative.editorPage, 1);

    // A zone that holds fewer values says so: the values it lacks are not the blob's to set.
    StateBlobBuilder shortZone (8);
    shortZone.bank (1, 0, 0).program ("P0", "Short").zone (0, { true, true, true }, 10, 0.75f).count (0).count (0);
    for (int z = 1; z < 4; ++z)
        shortZone.emptyZone (z);
    auto state = parse (shortZone.remoteCodes ({}).end().bytes());
    ASSERT_EQ (state.programs.size(), 1);
    // The record always has room for 256 values, so the count is what tells the ten that were
    // stored, 0 to 9, from those that were not.
    EXPECT_EQ (state.zoneValueCounts[0], (std::array<int, 4> { 10, 256, 256, 256 }));
    EXPECT_EQ (state.programs[0]->zoneValues[0][9], 0.75f);
}

TEST (StateFormat, ABankNamesItsBankAfterTheEndTagWhereEarlierReadersStop)
{
    juce::OwnedArray<ProgramRecord> programs;
    programs.add (leadProgram().release());
    programs.add (leadProgram().release());
    juce::MemoryBlock blob;
    MStateWriter::writeAllPrograms (blob, { 440.0f, 1, 2, "Test Bank" }, programs, leadCodes);

    // Up to the end tag the bytes are the bank every earlier version wrote and read.
    auto expected = asWrittenNow (seed ("bank-two-programs"));
    // The size is given because the literal has a zero inside, where a length taken from the text
    // would stop: 4 letters, a zero, 9 characters and a zero make 15.
    expected.append ("BANK\0Test Bank\0", 15);
    EXPECT_EQ (blob, expected);

    auto state = parse (blob);
    EXPECT_EQ (state.bankName, "Test Bank");
    EXPECT_EQ (state.programs.size(), 2);
    juce::MemoryBlock again;
    // writeParsed takes the name from the state, so a bank that is loaded and saved keeps it.
    MStateWriter::writeParsed (again, state);
    EXPECT_EQ (again, blob);

    // A program carries no bank name, whatever the writer was asked.
    MStateWriter::writeOneProgram (again, 432.0f, *programs[0], 5, leadCodes);
    EXPECT_EQ (again, asWrittenNow (seed ("one-program")));
}

TEST (StateFormat, WhatFollowsTheEndTagNamesABankOnlyWhenItIsANameAfterItsTag)
{
    const auto bank = asWrittenNow (seed ("bank-two-programs"));
    const auto one = asWrittenNow (seed ("one-program"));
    // blob is a reference, so bank and one must be locals that outlive the table; the tail is the
    // case's own.
    struct Case { const char* what; const juce::MemoryBlock& blob; juce::MemoryBlock tail; const char* name; };
    // The sizes leave out the extra zero the compiler adds to each literal. "BANK\0Mine" with 9
    // bytes therefore ends without a zero of its own, and the name is ignored, not guessed from
    // what is there.
    const Case cases[] = {
        { "nothing (every earlier bank)", bank, {}, "" },
        { "a name", bank, { "BANK\0Mine\0", 10 }, "Mine" },
        { "an empty name", bank, { "BANK\0\0", 6 }, "" },
        { "a name without its end", bank, { "BANK\0Mine", 9 }, "" },
        { "another tag", bank, { "BNK\0Mine\0", 9 }, "" },
        { "bytes that are no text", bank, { "\xff\xfe\0", 3 }, "" },
        { "a name in a program", one, { "BANK\0Mine\0", 10 }, "" },
    };
    for (const auto& c : cases)
    {
        // A copy, because appending to the shared block would leave this case's tail in all the
        // cases after it.
        auto blob = c.blob;
        blob.append (c.tail.getData(), c.tail.getSize());
        MParsedState state;
        // Damage behind the end tag costs the name alone. The same kind of cut before the end tag
        // makes the whole read fail.
        EXPECT_TRUE (MStateReader::read (blob.getData(), blob.getSize(), state)) << c.what << ": the blob still loads";
        EXPECT_EQ (state.bankName, c.name) << c.what;
    }
}
