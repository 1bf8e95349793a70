// Cut and corrupt blobs (host projects, shared bank and program files come from outside): the reader fails
// cleanly at every one of them, never reads or writes beyond the bytes or the records. Run with
// AddressSanitizer, the reader compiled into this program.
#include "MStateReader.h"
#include "StateBlobBuilder.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    juce::MemoryBlock seed (const char* name)
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (juce::File (MIRVO_STATE_SEEDS).getChildFile (name).loadFileAsData (bytes)) << name;
        return bytes;
    }

    bool reads (const juce::MemoryBlock& blob)
    {
        MParsedState state;
        return MStateReader::read (blob.getData(), blob.getSize(), state);
    }

    /** A one-program blob around one zone-0 layer; the parts in between are the caller's. */
    juce::MemoryBlock withZone0 (const std::function<void (StateBlobBuilder&)>& zone0, const std::vector<int>& codes = {})
    {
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
        StateBlobBuilder blob (8);
        blob.oneProgram().raw ("P0").rawBytes (nameBytes, size);
        for (int z = 0; z < 4; ++z)
            blob.emptyZone (z);
        return blob.remoteCodes ({}).end().bytes();
    }

    juce::MemoryBlock withLayer (float value, juce::int64 steps, int stepsWritten, const char* layerTag = "Sq0:")
    {
        return withZone0 ([=] (StateBlobBuilder& b) {
            b.zone (0, { true, true, true }, 256, 0.5f).count (0).count (1).raw (layerTag).raw ({});   // tag, kind 0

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
    for (const char* name : { "one-program", "bank-two-programs", "bank-version-1", "bank-no-programs" })
    {
        const auto blob = seed (name);
        ASSERT_TRUE (reads (blob)) << name;
        for (size_t size = 0; size < blob.getSize(); ++size)
        {
            MParsedState state;
            ASSERT_FALSE (MStateReader::read (blob.getData(), size, state)) << name << " cut at " << size;
        }
    }
    EXPECT_FALSE (reads ({}));
    MParsedState state;
    EXPECT_FALSE (MStateReader::read (nullptr, 100, state));
}

TEST (StateCorruption, CorruptCountsTagsAndValuesFail)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    const juce::int64 huge = std::numeric_limits<juce::int64>::max();

    struct Row { const char* what; juce::MemoryBlock blob; };
    const Row rows[] = {
        { "other tag", StateBlobBuilder (8, 440.0f, "Mirvo TX").bank (0, 0, 0).remoteCodes ({}).end().bytes() },
        { "129 programs", StateBlobBuilder (8).bank (129, 0, 0).remoteCodes ({}).end().bytes() },
        { "current program 128", StateBlobBuilder (8).bank (0, 128, 0).remoteCodes ({}).end().bytes() },
        { "current program -1", StateBlobBuilder (8).bank (0, -1, 0).remoteCodes ({}).end().bytes() },
        { "editor page 3", StateBlobBuilder (8).bank (0, 0, 3).remoteCodes ({}).end().bytes() },
        { "infinite A frequency", StateBlobBuilder (8, inf).bank (0, 0, 0).remoteCodes ({}).end().bytes() },
        { "more programs than held", StateBlobBuilder (8).bank (2, 0, 0).simpleProgram ("P0", "One").remoteCodes ({}).end().bytes() },
        { "program tag Q", StateBlobBuilder (8).bank (1, 0, 0).simpleProgram ("Q0", "One").remoteCodes ({}).end().bytes() },
        { "empty program tag", StateBlobBuilder (8).bank (1, 0, 0).simpleProgram ("", "One").remoteCodes ({}).end().bytes() },
        { "zone 1 where 0 belongs", withZone0 ([] (StateBlobBuilder& b) { b.emptyZone (1); }) },
        { "257 zone values", withZone0 ([] (StateBlobBuilder& b) { b.zone (0, { true, true, true }, 257, 0.5f).count (0).count (0); }) },
        { "negative zone values", withZone0 ([] (StateBlobBuilder& b) { b.zone (0, { true, true, true }, -1, 0.5f).count (0).count (0); }) },
        { "NaN zone value", withZone0 ([=] (StateBlobBuilder& b) { b.zone (0, { true, true, true }, 256, nan).count (0).count (0); }) },
        { "huge effect count", withZone0 ([=] (StateBlobBuilder& b) { b.zone (0, { true, true, true }, 256, 0.5f).count (huge); }) },
        { "negative effect count", withZone0 ([] (StateBlobBuilder& b) { b.zone (0, { true, true, true }, 256, 0.5f).count (-1); }) },
        { "effect state beyond the end", withZone0 ([=] (StateBlobBuilder& b) {
              b.zone (0, { true, true, true }, 256, 0.5f).count (1).raw ("id").raw ("name").raw ("PLUGIN").rawInt64 (1 << 20); }) },
        { "effect state of negative size", withZone0 ([=] (StateBlobBuilder& b) {
              b.zone (0, { true, true, true }, 256, 0.5f).count (1).raw ("id").raw ("name").raw ("PLUGIN").rawInt64 (-8); }) },
        { "NaN dry mix", withZone0 ([=] (StateBlobBuilder& b) {
              b.zone (0, { true, true, true }, 256, 0.5f).count (1).effect ("id", "name", "PLUGIN", {}, 1.0f, nan, 0).count (0); }) },
        { "huge layer count", withZone0 ([=] (StateBlobBuilder& b) { b.zone (0, { true, true, true }, 256, 0.5f).count (0).count (huge / 2); }) },
        { "layer tag Sq1:", withLayer (0.5f, 1, 1, "Sq1:") },
        { "layer tag Sq0", withLayer (0.5f, 1, 1, "Sq0") },
        { "no steps", withLayer (0.5f, 0, 0) },
        { "129 steps", withLayer (0.5f, 129, 129) },
        { "negative steps", withLayer (0.5f, -1, 0) },
        { "fewer steps than counted", withLayer (0.5f, 3, 2) },
        { "infinite layer value", withLayer (-inf, 1, 1) },
        { "step tag St1:", withZone0 ([] (StateBlobBuilder& b) {
              b.zone (0, { true, true, true }, 256, 0.5f).count (0).count (1).layer (0, true, 0.5f, 0.0f, 1).step (1, 0.5f); }) },
        { "NaN step value", withZone0 ([=] (StateBlobBuilder& b) {
              b.zone (0, { true, true, true }, 256, 0.5f).count (0).count (1).layer (0, true, 0.5f, 0.0f, 1).step (0, nan); }) },
        { "negative remote count", StateBlobBuilder (8).bank (0, 0, 0).rawInt64 (-1).end().bytes() },
        { "remote count beyond the end", StateBlobBuilder (8).bank (0, 0, 0).rawInt64 (67764).rawInt (7).end().bytes() },
        { "name with an overlong zero", namedWith ("A\xc0\x80", 4) },
        { "name ending in half a character", namedWith ("Gam\xe1\x80", 6) },
        { "no END", StateBlobBuilder (8).bank (0, 0, 0).remoteCodes ({}).end ("EN").bytes() },
        { "END unterminated", [] { auto b = StateBlobBuilder (8).bank (0, 0, 0).remoteCodes ({}).bytes(); b.append ("END", 3); return b; }() },
    };

    for (const auto& row : rows)
        EXPECT_FALSE (reads (row.blob)) << row.what;

    // The same builders make blobs that do read, so each row fails for its own damage.
    EXPECT_TRUE (reads (withLayer (0.5f, 128, 128)));
    EXPECT_TRUE (reads (namedWith ("Gr\xc3\xb6\xc3\x9f" "e \xe2\x99\xab", 12)));
    EXPECT_TRUE (reads (withZone0 ([] (StateBlobBuilder& b) { b.emptyZone (0); }, { 400, -1 })));
    EXPECT_TRUE (reads (StateBlobBuilder (8).bank (1, 0, 0).simpleProgram ("P77", "One").remoteCodes ({}).end().bytes()));
}

TEST (StateCorruption, AZoneOfMoreThanTwelveEffectsFails)
{
    // Twelve slots read; a thirteenth would be a plug-in instance nothing in the synthesizer reaches.
    for (int effects : { 12, 13 })
    {
        const auto blob = withZone0 ([=] (StateBlobBuilder& b) {
            b.zone (0, { true, true, true }, 256, 0.5f).count (effects);
            for (int e = 0; e < effects; ++e)
                b.effect ("id", "name", "PLUGIN", {}, 1.0f, 0.5f, 0);
            b.count (0);
        });
        EXPECT_EQ (reads (blob), effects <= 12) << effects;
    }
}

TEST (StateCorruption, AZoneOfMoreThanSixteenLayersFails)
{
    // Sixteen layers read; the seventeenth would be one more 22 KB record a crafted blob asks for cheaply.
    for (int layers : { 16, 17 })
    {
        const auto blob = withZone0 ([=] (StateBlobBuilder& b) {
            b.zone (0, { true, true, true }, 256, 0.5f).count (0).count (layers);
            for (int j = 0; j < layers; ++j)
                b.layer (j, true, 0.5f, 0.0f, 1).step (0, 0.5f);
        });
        EXPECT_EQ (reads (blob), layers <= 16) << layers;
    }
}
