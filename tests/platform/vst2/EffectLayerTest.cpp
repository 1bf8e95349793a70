// The layer's own helpers, in process.
#include "platform/vst2/AudioEffectX.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include <string>

namespace
{
// The least an effect needs to be constructed: no host callback, one program, one parameter and no
// audio work. The helpers under test therefore have to manage without a host.
class NullEffect : public AudioEffectX
{
public:
    NullEffect() : AudioEffectX (nullptr, 1, 1) {}
    void processReplacing (float**, float**, VstInt32) override {}
};

// Runs one conversion helper on a buffer filled with 0x7f and returns the text. With maxLen 8 the
// helper may write indexes 0 to 8, eight characters and the NUL, so index 9 must still hold the
// filler. maxLen can be at most 62, or the checked index falls outside the buffer.
std::string shown (void (AudioEffect::*helper) (float, char*, VstInt32), float value, VstInt32 maxLen)
{
    NullEffect effect;
    char text[64];
    std::memset (text, 0x7f, sizeof (text));
    (effect.*helper) (value, text, maxLen);
    EXPECT_EQ (text[maxLen + 1], 0x7f) << "wrote past maxLen + 1";
    return text;
}
} // namespace

TEST (EffectLayerHelpers, NumbersAreFittedToTheGivenWidth)
{
    struct Case { void (AudioEffect::*helper) (float, char*, VstInt32); float value; VstInt32 maxLen; const char* text; };
    // The width counts every character, sign and point included: -0.5 loses a decimal to its minus
    // sign. Decimals are dropped to fit, but whole digits are not: 123456789 needs nine places and
    // becomes "Huge!". 441 samples at 44100 Hz last 10 ms, and a period of 441 samples is 100 Hz.
    const Case cases[] = {
        { &AudioEffect::float2string, 0.5f, 8, "0.500000" },
        { &AudioEffect::float2string, -0.5f, 8, "-0.50000" },
        { &AudioEffect::float2string, 1234.5f, 8, "1234.500" },
        { &AudioEffect::float2string, 123456789.0f, 8, "Huge!" },
        { &AudioEffect::float2string, 0.25f, 4, "0.25" },
        { &AudioEffect::dB2string, 1.0f, 8, "0.000000" },
        { &AudioEffect::dB2string, 0.0f, 8, "-oo" },
        { &AudioEffect::dB2string, 0.1f, 8, "-20.0000" },
        { &AudioEffect::ms2string, 441.0f, 8, "10.00000" },   // at the default 44100 Hz
        { &AudioEffect::Hz2string, 441.0f, 8, "100.0000" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (shown (c.helper, c.value, c.maxLen), c.text) << c.value;
}

TEST (EffectLayerHelpers, IntegersAndCopiesStayWithinTheirLimit)
{
    NullEffect effect;
    char text[32];
    effect.int2string (1234, text, 8);
    EXPECT_STREQ (text, "1234");
    // Ten characters with the sign, over the limit of 8; a cut number would look like a valid
    // smaller one, so the marker is expected.
    effect.int2string (-123456789, text, 8);
    EXPECT_STREQ (text, "Huge!");

    char copy[16];
    std::memset (copy, 0x7f, sizeof (copy));
    AudioEffect::copyString (copy, "Fader Link", 8);
    EXPECT_STREQ (copy, "Fader Li");
    // Index 8 holds the NUL, so index 9 is the first byte that must stay untouched.
    EXPECT_EQ (copy[9], 0x7f);
    AudioEffect::copyString (copy, nullptr, 8);
    EXPECT_STREQ (copy, "");
}

TEST (EffectLayerRecord, SetUpCallsFillTheHostRecord)
{
    NullEffect effect;
    effect.setNumInputs (2);
    effect.setUniqueID (CCONST ('A', 'b', 'C', 'd'));
    effect.canProcessReplacing();
    effect.canMono();
    effect.isSynth (false);
    effect.setInitialDelay (55);
    // The pointer is fetched once and read again after the later change, so the record has to be
    // updated in place.
    const AEffect* e = effect.getAeffect();
    EXPECT_EQ (e->magic, kEffectMagic);
    EXPECT_EQ (e->object, &effect);
    EXPECT_EQ (e->numInputs, 2);
    // Only the input count was set above; this 2 is what the effect starts with.
    EXPECT_EQ (e->numOutputs, 2);
    EXPECT_EQ (e->numParams, 1);
    EXPECT_EQ (e->numPrograms, 1);
    EXPECT_EQ (e->uniqueID, CCONST ('A', 'b', 'C', 'd'));
    EXPECT_EQ (e->initialDelay, 55);
    // An exact comparison, so it also shows that isSynth (false) added no flag.
    EXPECT_EQ (e->flags, effFlagsCanReplacing | effFlagsCanMono);
    // Withdrawing one ability must clear its own bit and leave the mono flag alone.
    effect.canProcessReplacing (false);
    EXPECT_EQ (e->flags, effFlagsCanMono);
}

// The offsets hold for a build with 8-byte pointers.
TEST (EffectLayerRecord, CompatibilityHeaderHasThePublishedLayout)
{
    // Offsets hosts built on other headers rely on.
    EXPECT_EQ (offsetof (AEffect, numPrograms), 40u);
    EXPECT_EQ (offsetof (AEffect, flags), 56u);
    EXPECT_EQ (offsetof (AEffect, initialDelay), 80u);
    EXPECT_EQ (offsetof (AEffect, object), 96u);
    EXPECT_EQ (offsetof (AEffect, uniqueID), 112u);
    EXPECT_EQ (offsetof (AEffect, processReplacing), 120u);
    EXPECT_EQ (sizeof (VstSpeakerProperties), 112u);
    // An 8-byte head and eight speakers of 112 bytes make 904.
    EXPECT_EQ (sizeof (VstSpeakerArrangement), 8u + 8u * 112u);
    // These numbers cross the boundary between host and effect as plain integers, so a changed
    // value would be taken for a different request.
    EXPECT_EQ (audioMasterUpdateDisplay, 42);
    EXPECT_EQ (audioMasterIOChanged, 13);
    EXPECT_EQ (effGetTailSize, 52);
    EXPECT_EQ (effFlagsCanMono, 8);
    EXPECT_EQ (kVstPinUseSpeaker, 4);
    EXPECT_EQ (kSpeakerArr51, 15);
}
