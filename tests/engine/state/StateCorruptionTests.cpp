// Cut and corrupt blobs (host projects, shared bank and program files come from outside): the reader fails
// cleanly at every one of them, never reads or writes beyond the bytes or the records. Run with
// AddressSanitizer, the reader compiled into this program.
#include "engine/state/MStateReader.h"
#include "engine/state/MStateWriter.h"
#include "StateBlobBuilder.h"
#include "StateSeeds.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    // The parsed records are dropped with the local state: rows that use this ask only whether the
    // reader accepts the bytes.
    bool reads (const juce::MemoryBlock& blob)
    {
        MParsedState state;
        return MStateReader::read (blob.getData(), blob.getSize(), state);
    }

    /** A one-program blob around one zone-0 layer; the parts in between are the caller's. */
    juce::MemoryBlock withZone0 (const std::function<void (StateBlobBuilder&)>& zone0, const std::vector<int>& codes = {})
    {
        // The callback has to write the whole of zone 0, its effect and layer counts included,
        // because zones 1 to 3, the remote codes and the end tag follow it directly. Leaving
        // something out shifts all that comes after.
        StateBlobBuilder blob (8);
        blob.oneProgram().program ("P0", "Damaged");
        zone0 (blob);
        for (int z = 1; z < 4; ++z)
            blob.emptyZone (z);
        return blob.remoteCodes (codes).end().bytes();
    }

    /** A one-program blob whose program name is these bytes (with their closing zero). */
    juce::MemoryBlock namedWith (const char* nameBytes, size_t size)
    {
        // size counts the closing zero that the literal brings along: "A\xc0\x80" is three bytes
        // and a zero, so 4. With a smaller size the name would run on into the zone tag behind it.
        StateBlobBuilder blob (8);
        blob.oneProgram().raw ("P0").rawBytes (nameBytes, size);
        for (int z = 0; z < 4; ++z)
            blob.emptyZone (z);
        return blob.remoteCodes ({}).end().bytes();
    }

    // steps is the count stored in the blob and stepsWritten the number of steps that really
    // follow. They are separate so a row can make them disagree: 3 and 2 give a layer whose third
    // step is missing.
    juce::MemoryBlock withLayer (float value, juce::int64 steps, int stepsWritten, const char* layerTag = "Sq0:")
    {
        return withZone0 ([=] (StateBlobBuilder& b) {
            b.zone (0, { true, true, true }, 256, 0.5f).count (0).count (1).raw (layerTag).raw ({});   // tag, kind 0

            // One value goes into all thirteen layer floats, so a single row can check several
            // fields. They are written raw, which lets NaN, infinity and values such as 3.0 into
            // the blob.
            for (int v = 0; v < 13; ++v)
                b.rawFloat (value);
            b.rawInt64 (steps);
            for (int k = 0; k < stepsWritten; ++k)
                b.step (k, 0.5f);
        });
    }
}

TEST (StateCorruption, EveryCutOfAGoldenBlobFails)
{
    // These seeds end with their end tag. A bank name behind that tag would not suit this test,
    // since a blob whose name is cut off still loads.
    for (const char* name : { "one-program", "bank-two-programs", "bank-version-1", "bank-no-programs" })
    {
        const auto blob = seed (name);
        ASSERT_TRUE (reads (blob)) << name;
        // The loop stops one short of the full size, which the line above has shown to read. The
        // last cut therefore loses a single byte, the closing zero of the end tag, and even that
        // has to fail.
        for (size_t size = 0; size < blob.getSize(); ++size)
        {
            MParsedState state;
            ASSERT_FALSE (MStateReader::read (blob.getData(), size, state)) << name << " cut at " << size;
        }
    }
    EXPECT_FALSE (reads ({}));
    MParsedState state;
    // A null pointer with a size of 100 has to be refused before the first byte is touched;
    // looking at the size alone would let it through.
    EXPECT_FALSE (MStateReader::read (nullptr, 100, state));
}

TEST (StateCorruption, CorruptCountsAndTagsFail)
{
    // Multiplying such a count by a record size wraps around: huge times 2 is -2 in 64 bits, and
    // huge / 2 times 4 is -4. Either product would look small enough to fit, so the limit must
    // hold without that multiplication.
    const juce::int64 huge = std::numeric_limits<juce::int64>::max();

    struct Row { const char* what; juce::MemoryBlock blob; };
    const Row rows[] = {
        { "other tag", StateBlobBuilder (8, 440.0f, "Mirvo TX").bank (0, 0, 0).remoteCodes ({}).end().bytes() },
        { "129 programs counted, none held", StateBlobBuilder (8).bank (129, 0, 0).remoteCodes ({}).end().bytes() },
        { "more programs than held", StateBlobBuilder (8).bank (2, 0, 0).simpleProgram ("P0", "One").remoteCodes ({}).end().bytes() },
        { "program tag Q", StateBlobBuilder (8).bank (1, 0, 0).simpleProgram ("Q0", "One").remoteCodes ({}).end().bytes() },
        { "empty program tag", StateBlobBuilder (8).bank (1, 0, 0).simpleProgram ("", "One").remoteCodes ({}).end().bytes() },
        { "zone 1 where 0 belongs", withZone0 ([] (StateBlobBuilder& b) { b.emptyZone (1); }) },
        { "negative zone values", withZone0 ([] (StateBlobBuilder& b) { b.zone (0, { true, true, true }, -1, 0.5f).count (0).count (0); }) },
        { "huge effect count", withZone0 ([=] (StateBlobBuilder& b) { b.zone (0, { true, true, true }, 256, 0.5f).count (huge); }) },
        { "negative effect count", withZone0 ([] (StateBlobBuilder& b) { b.zone (0, { true, true, true }, 256, 0.5f).count (-1); }) },
        { "effect state beyond the end", withZone0 ([=] (StateBlobBuilder& b) {
              // The count promises 1 << 20 = 1048576 bytes of effect state, while just three empty
              // zones, the codes and the end tag follow. The size has to be held against the bytes
              // left before anything is copied.
              b.zone (0, { true, true, true }, 256, 0.5f).count (1).raw ("id").raw ("name").raw ("PLUGIN").rawInt64 (1 << 20); }) },
        { "effect state of negative size", withZone0 ([=] (StateBlobBuilder& b) {
              // -8 is less than any number of bytes left, so a comparison with the remainder alone
              // would accept it, and as an unsigned size it would be enormous. The sign needs a
              // check of its own.
              b.zone (0, { true, true, true }, 256, 0.5f).count (1).raw ("id").raw ("name").raw ("PLUGIN").rawInt64 (-8); }) },
        { "huge layer count", withZone0 ([=] (StateBlobBuilder& b) { b.zone (0, { true, true, true }, 256, 0.5f).count (0).count (huge / 2); }) },
        { "more layers than whole banks of full zones", withZone0 ([] (StateBlobBuilder& b) {
              // The limit is that of a whole bank: 128 programs of 4 zones with 16 layers make
              // 8192, and this zone counts 8193. A zone with 17 layers stays far below it and
              // loads, as the next test shows.
              b.zone (0, { true, true, true }, 256, 0.5f).count (0).count (128 * 4 * 16 + 1);
              // 8193 * 70 = 573510 zero bytes, so the count is not out of proportion to the size
              // of the blob.
              const juce::MemoryBlock room ((128 * 4 * 16 + 1) * 70, true);   // bytes enough for the count
              b.rawBytes (static_cast<const char*> (room.getData()), room.getSize()); }) },
        { "more effects than whole banks of full zones", withZone0 ([] (StateBlobBuilder& b) {
              // The same limit for effects, at 12 to a zone: 128 * 4 * 12 = 6144, and one more is
              // counted here.
              b.zone (0, { true, true, true }, 256, 0.5f).count (128 * 4 * 12 + 1);
              const juce::MemoryBlock room ((128 * 4 * 12 + 1) * 30, true);
              b.rawBytes (static_cast<const char*> (room.getData()), room.getSize()); }) },
        { "layer tag Sq1:", withLayer (0.5f, 1, 1, "Sq1:") },
        { "layer tag Sq0", withLayer (0.5f, 1, 1, "Sq0") },
        { "negative steps", withLayer (0.5f, -1, 0) },
        { "fewer steps than counted", withLayer (0.5f, 3, 2) },
        { "step tag St1:", withZone0 ([] (StateBlobBuilder& b) {
              // The layer counts one step, but the step written carries number 1 where number 0
              // belongs. Steps are numbered from 0 within their layer and must come in that order.
              b.zone (0, { true, true, true }, 256, 0.5f).count (0).count (1).layer (0, true, 0.5f, 0.0f, 1).step (1, 0.5f); }) },
        { "negative remote count", StateBlobBuilder (8).bank (0, 0, 0).rawInt64 (-1).end().bytes() },
        { "remote count beyond the end", StateBlobBuilder (8).bank (0, 0, 0).rawInt64 (67764).rawInt (7).end().bytes() },
        { "name with an overlong zero", namedWith ("A\xc0\x80", 4) },
        { "name ending in half a character", namedWith ("Gam\xe1\x80", 6) },
        { "no END", StateBlobBuilder (8).bank (0, 0, 0).remoteCodes ({}).end ("EN").bytes() },
        { "END unterminated", [] { auto b = StateBlobBuilder (8).bank (0, 0, 0).remoteCodes ({}).bytes(); b.append ("END", 3); return b; }() },
    };

    // EXPECT rather than ASSERT, so one row that wrongly loads does not hide the rows after it.
    for (const auto& row : rows)
        EXPECT_FALSE (reads (row.blob)) << row.what;

    // The same builders make blobs that do read, so each row fails for its own damage.
    EXPECT_TRUE (reads (withLayer (0.5f, 128, 128)));
    // The literal is split after \x9f because a hex escape takes in every hex digit that follows,
    // and the "e" would become part of it. The text is 11 bytes in UTF-8, 12 with the closing
    // zero.
    EXPECT_TRUE (reads (namedWith ("Gr\xc3\xb6\xc3\x9f" "e \xe2\x99\xab", 12)));
    // 400 and -1 are both codes a blob may hold. Codes outside the range do not make the reader
    // fail either; the next test has 300, -2 and 128 come back as -1.
    EXPECT_TRUE (reads (withZone0 ([] (StateBlobBuilder& b) { b.emptyZone (0); }, { 400, -1 })));
    // The digits after the P are not compared with the program's place: "P77" is accepted for the
    // first program, while "Q0" above is refused for its letter.
    EXPECT_TRUE (reads (StateBlobBuilder (8).bank (1, 0, 0).simpleProgram ("P77", "One").remoteCodes ({}).end().bytes()));
}

TEST (StateCorruption, WhatIsMerelyOutOfRangeLoadsClampedOrReadOver)
{
    // What another version (or another tool) may write: nothing here is unsafe to read, so the blob loads,
    // each value in the range the records hold, and written again it reads back to the same bytes.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    // Gives a reference into the state, so it is valid only as long as that state. It needs a
    // first program with a layer in zone 0, which the rows using it build.
    const auto layerOf = [] (const MParsedState& s) -> const LayerRecord& { return *s.programs[0]->layers[0][0]; };
    // A layer as newly made, so the checks can name the default a field falls back to without
    // repeating its number. The row lambdas hold it by reference, so it has to be declared before
    // them and outlive them.
    const LayerRecord fresh;

    struct Row { const char* what; juce::MemoryBlock blob; std::function<void (const MParsedState&)> check; };
    // Two kinds of repair run through the rows. A finite value goes to the nearer end of its
    // range: program 128 becomes 127 and -1 becomes 0. A value that is not finite has no nearer
    // end and falls back to a default: an infinite A frequency becomes 440.
    const Row rows[] = {
        { "editor page 3", StateBlobBuilder (8).bank (0, 0, 3).remoteCodes ({}).end().bytes(),
          [] (const MParsedState& s) { EXPECT_EQ (s.editorPage, 2); } },
        { "editor page -1", StateBlobBuilder (8).bank (0, 0, -1).remoteCodes ({}).end().bytes(),
          [] (const MParsedState& s) { EXPECT_EQ (s.editorPage, 0); } },
        { "current program 128", StateBlobBuilder (8).bank (0, 128, 0).remoteCodes ({}).end().bytes(),
          [] (const MParsedState& s) { EXPECT_EQ (s.currentProgram, 127); } },
        { "current program -1", StateBlobBuilder (8).bank (0, -1, 0).remoteCodes ({}).end().bytes(),
          [] (const MParsedState& s) { EXPECT_EQ (s.currentProgram, 0); } },
        { "infinite A frequency", StateBlobBuilder (8, inf).bank (0, 0, 0).remoteCodes ({}).end().bytes(),
          [] (const MParsedState& s) { EXPECT_EQ (s.aFrequency, 440.0f); } },
        { "remote codes 300, -2 and 128", withZone0 ([] (StateBlobBuilder& b) { b.emptyZone (0); }, { 300, 7, -2, 128, 200, 400 }),
          [] (const MParsedState& s) { EXPECT_EQ (s.remoteCodes, (std::vector<int> { -1, 7, -1, -1, 200, 400 })); } },
        { "129 programs", [] {
              StateBlobBuilder b (8);
              b.bank (129, 3, 1);
              // All 129 programs are really in the blob. The reader has to read over the last one
              // although it keeps 128, or it would look for the remote codes in the middle of that
              // program.
              for (int p = 0; p < 129; ++p)
                  b.simpleProgram ("P" + juce::String (p), "N" + juce::String (p));
              return b.remoteCodes ({}).end().bytes(); }(),
          [] (const MParsedState& s) {
              ASSERT_EQ (s.programs.size(), 128);
              EXPECT_EQ (s.zoneValueCounts.size(), 128u);
              EXPECT_EQ (s.programs[127]->name, "N127"); } },
        { "257 zone values", withZone0 ([] (StateBlobBuilder& b) { b.zone (0, { true, true, true }, 257, 0.5f).count (0).count (0); }),
          [] (const MParsedState& s) {
              // The 257th value is dropped but still has to be consumed; otherwise its four bytes
              // would be taken for the start of the effect count.
              EXPECT_EQ (s.zoneValueCounts[0][0], 256);
              EXPECT_EQ (s.programs[0]->zoneValues[0][255], 0.5f); } },
        { "NaN in a zone value no parameter has", withZone0 ([=] (StateBlobBuilder& b) {
              // Values 0 to 99 are ordinary, the NaN lands at index 100 and 7.5 at 101, which
              // makes the count of 102 checked below.
              std::vector<float> values (100, 0.5f);
              values.push_back (nan);
              values.push_back (7.5f);
              b.zone (0, values).count (0).count (0); }),
          [] (const MParsedState& s) {
              EXPECT_EQ (s.zoneValueCounts[0][0], 102);
              EXPECT_EQ (s.programs[0]->zoneValues[0][100], 0.0f);
              EXPECT_EQ (s.programs[0]->zoneValues[0][101], 7.5f) << "kept as it is: no parameter reads it"; } },
        { "NaN and out-of-range zone values of parameters", withZone0 ([=] (StateBlobBuilder& b) {
              // Three values in a row for volume, pan and channel: the NaN takes the parameter's
              // default, -0.5 rises to 0 and 2.0 drops to 1.
              b.zone (0, { nan, -0.5f, 2.0f }).count (0).count (0); }),
          [] (const MParsedState& s) {
              EXPECT_FLOAT_EQ (s.programs[0]->zoneValues[0][SynthCore::volumeValue], 0.6f) << "\"M.Volume\" at its default";
              EXPECT_EQ (s.programs[0]->zoneValues[0][SynthCore::panValue], 0.0f);
              EXPECT_EQ (s.programs[0]->zoneValues[0][SynthCore::channelValue], 1.0f); } },
        { "NaN dry mix, infinite on", withZone0 ([=] (StateBlobBuilder& b) {
              b.zone (0, { true, true, true }, 256, 0.5f).count (1).effect ("id", "name", "PLUGIN", {}, inf, nan, 0).count (0); }),
          [] (const MParsedState& s) {
              const auto& slot = *s.programs[0]->effects[0][0];
              EXPECT_EQ (slot.dryMix, 0.5f);
              EXPECT_EQ (slot.on, 1.0f); } },
        { "no steps", withLayer (0.25f, 0, 0),
          [&] (const MParsedState& s) {
              // A layer keeps at least one step, so a stored count of 0 becomes 1 and the step
              // itself comes from the defaults.
              EXPECT_EQ (layerOf (s).stepCount, 1);
              EXPECT_EQ (layerOf (s).steps[0].time, fresh.steps[0].time) << "the first step as a new layer has it"; } },
        { "129 steps", withLayer (0.25f, 129, 129),
          [&] (const MParsedState& s) {
              EXPECT_EQ (layerOf (s).stepCount, 128);
              EXPECT_EQ (layerOf (s).steps[127].volume, 0.5f); } },
        { "infinite layer values", withLayer (-inf, 1, 1),
          [&] (const MParsedState& s) {
              // Minus infinity is not clamped to the low end, which would silence the layer; the
              // field gets the value of a new layer.
              EXPECT_EQ (layerOf (s).volume, fresh.volume);
              EXPECT_EQ (layerOf (s).sync, fresh.sync);
              EXPECT_EQ (layerOf (s).mergeType, fresh.mergeType); } },
        { "layer values out of range", withLayer (3.0f, 1, 1),
          [&] (const MParsedState& s) { EXPECT_EQ (layerOf (s).tune, 1.0f); } },
        { "NaN and negative step values", withZone0 ([=] (StateBlobBuilder& b) {
              b.zone (0, { true, true, true }, 256, 0.5f).count (0).count (1).layer (0, true, 0.5f, 0.0f, 2).step (0, nan).step (1, -4.0f); }),
          [&] (const MParsedState& s) {
              EXPECT_EQ (layerOf (s).steps[0].time, fresh.steps[0].time);
              EXPECT_EQ (layerOf (s).steps[0].pan, fresh.steps[0].pan);
              EXPECT_EQ (layerOf (s).steps[1].tune, 0.0f); } },
        { "thirteen effects", withZone0 ([] (StateBlobBuilder& b) {
              // Unlike the 129th program, the 13th effect is kept. What refuses a count is the
              // limit of the whole bank, 6144, not the 12 of one zone; the seventeen layers below
              // follow the same rule.
              b.zone (0, { true, true, true }, 256, 0.5f).count (13);
              for (int e = 0; e < 13; ++e)
                  b.effect ("id" + juce::String (e), "name", "PLUGIN", {}, 1.0f, 0.5f, e);
              b.count (0); }),
          [] (const MParsedState& s) {
              ASSERT_EQ (s.programs[0]->effects[0].size(), 13) << "the zone's all the same; no parameter reaches the last";
              EXPECT_EQ (s.programs[0]->effects[0][12]->identifier, "id12"); } },
        { "seventeen layers", withZone0 ([] (StateBlobBuilder& b) {
              b.zone (0, { true, true, true }, 256, 0.5f).count (0).count (17);
              for (int j = 0; j < 17; ++j)
                  b.layer (j, true, 0.5f, 0.0f, 1).step (0, 0.5f); }),
          [] (const MParsedState& s) { EXPECT_EQ (s.programs[0]->layers[0].size(), 17); } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        MParsedState state;
        // ASSERT, because the check indexes into programs and layers that a failed read may not
        // have filled.
        ASSERT_TRUE (MStateReader::read (row.blob.getData(), row.blob.getSize(), state));
        row.check (state);

        juce::MemoryBlock written, again;
        // The first writing is not compared with the row's own bytes, which still hold the damaged
        // value. It is compared with the second: page 3 is read as 2, written as 2 and must stay
        // 2, so a repaired value is not altered again by the next load.
        MStateWriter::writeParsed (written, state);
        MParsedState reread;
        ASSERT_TRUE (MStateReader::read (written.getData(), written.getSize(), reread));
        MStateWriter::writeParsed (again, reread);
        EXPECT_EQ (again, written);
    }
}
