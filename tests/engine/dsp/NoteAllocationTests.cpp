#include "engine/dsp/EnvelopeBank.h"
#include "EnvelopeTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace
{
    /** One amplitude bank with the voice mode and "Unison" value of a zone, played note by note. */
    struct Keys
    {
        Keys (float voiceMode, float unison = 0.0f)
        {
            values.sustain = 0.8f;
            values.release = 0.05f;
            values.unison = unison;
            values.bindTo (*bank);
            bank->setVoiceMode (voiceMode);
        }

        /** Note-on (+) or note-off (-), then one sample; returns the events it queued. */
        std::string press (int note, int velocity = 100)
        {
            lastLane = bank->noteOn (VoiceEvent::makeNoteOn (1, note, velocity), -1);
            return sample();
        }
        std::string lift (int note)
        {
            bank->noteOff (VoiceEvent::makeNoteOff (1, note, 0));
            return sample();
        }
        std::string sample()
        {
            runEnvelopeSample (*bank);
            return takeEnvelopeEvents (*bank);
        }
        /** Runs samples until some event is queued (within a generous count), returning it and the wait. */
        std::string waitForEvents (int& samples, int limit = 100000)
        {
            for (samples = 1; samples <= limit; ++samples)
            {
                auto events = sample();
                if (! events.empty())
                    return events;
            }
            return {};
        }

        EnvelopeValues values;
        std::unique_ptr<EnvelopeBank> bank = std::make_unique<EnvelopeBank>();
        int lastLane = -1;
    };

    constexpr int C4 = 60, D4 = 62, E4 = 64, F4 = 65, G4 = 67, A4 = 69;
}

TEST (NoteAllocation, PolyFillsFreeLanesThenStealsTheOldestAfterAFade)
{
    Keys keys (0.2f);   // 4 voices
    ASSERT_EQ (keys.bank->voiceCount, 4);

    struct Step { int note; int lane; const char* events; };
    const Step held[] = { { C4, 0, "42 on60@0" }, { D4, 1, "43 on62@1" }, { E4, 2, "43 on64@2" }, { F4, 3, "43 on65@3" } };
    for (const auto& s : held)
    {
        EXPECT_EQ (keys.press (s.note), s.events);
        EXPECT_EQ (keys.lastLane, s.lane);
    }

    // The fifth note takes the oldest sounding lane: it fades for 4 ms, then starts without a marker.
    EXPECT_EQ (keys.press (G4), "");
    EXPECT_EQ (keys.lastLane, 0);
    EXPECT_TRUE (keys.bank->stealPending[0]);
    int waited = 0;
    EXPECT_EQ (keys.waitForEvents (waited), "on67@0");
    EXPECT_NEAR (waited + 1, 0.8 * 44100 * 0.004, 1.5);   // from the sustain of 0.8 at the 4 ms rate
    EXPECT_FALSE (keys.bank->anyStealPending);
    EXPECT_EQ (keys.bank->laneNotes[0].note, G4);

    // A sixth note steals the next oldest, D4's lane.
    keys.press (A4);
    EXPECT_EQ (keys.lastLane, 1);

    // A released lane is taken again before anything is stolen: releasing lanes go first, without a fade.
    EXPECT_EQ (keys.lift (E4), "");
    EXPECT_TRUE (keys.bank->releasing[2]);
    EXPECT_EQ (keys.press (C4), "43 on60@2");
    EXPECT_EQ (keys.lastLane, 2);
}

TEST (NoteAllocation, ANoteThatDecayedToSilenceFreesItsLane)
{
    // A bell: no sustain, so a held note dies away by itself. Whether its key is still held or already up,
    // its silent lane takes the next note when every other lane sounds, and nothing is stolen.
    for (const bool lifted : { false, true })
    {
        SCOPED_TRACE (lifted ? "key up" : "key held");
        Keys keys (0.2f);   // 4 voices
        keys.values.sustain = 0.0f;
        keys.values.decay = 0.01f;
        keys.press (C4);
        ASSERT_EQ (keys.lastLane, 0);
        for (int i = 0; i < 100000 && keys.bank->level[0] != 0.0f; ++i)
            keys.sample();
        ASSERT_EQ (keys.bank->level[0], 0.0f);
        if (lifted)
            keys.lift (C4);

        // Four more notes fit in the four lanes: each starts at once, none is stolen.
        int lanesUsed = 0;
        for (int note : { D4, E4, F4, G4 })
        {
            EXPECT_FALSE (keys.press (note).empty()) << note;
            lanesUsed |= 1 << keys.lastLane;
            for (int lane = 0; lane < 4; ++lane)
                EXPECT_FALSE (keys.bank->stealPending[lane]) << note << " " << lane;
        }
        EXPECT_EQ (lanesUsed, 0xf);
    }
}

TEST (NoteAllocation, LaneChoiceTakesTheOldestAndTiesGoToTheHighestLane)
{
    // Lane states set by hand: which lane the next note gets and whether it is stolen.
    struct Case { const char* what; int ages[4]; bool releasing[4]; bool silent[4]; int lane; bool steal; };
    const Case cases[] = {
        { "equal ages, all sounding", { 0, 0, 0, 0 }, { false, false, false, false }, { false, false, false, false }, 3, true },
        { "oldest sounding", { 5, 3, 4, 7 }, { false, false, false, false }, { false, false, false, false }, 1, true },
        { "tie of the oldest", { 5, 3, 3, 7 }, { false, false, false, false }, { false, false, false, false }, 2, true },
        { "releasing before sounding", { 1, 8, 2, 9 }, { false, true, false, true }, { false, false, false, false }, 1, false },
        { "tie of releasing lanes", { 4, 4, 1, 4 }, { true, true, false, true }, { false, false, false, false }, 3, false },
        { "a free lane first", { 1, 2, 3, 4 }, { false, true, false, false }, { false, true, false, false }, 1, false },
        { "the first free lane", { 1, 2, 3, 4 }, { true, false, true, false }, { true, false, true, false }, 0, false },
        { "silent at the start of their attacks: lane 0 as the last resort", { 9, 2, 3, 4 }, { false, false, false, false }, { true, true, true, true }, 0, true },
    };
    for (const auto& c : cases)
    {
        Keys keys (0.2f);
        auto& b = *keys.bank;
        for (int i = 0; i < 4; ++i)
        {
            b.level[i] = c.silent[i] ? 0.0f : 0.5f;
            // A silent lane that is not releasing has just begun its attack.
            b.stage[i] = c.silent[i] && ! c.releasing[i] ? 0.0f : 1.0f;
            b.releasing[i] = c.releasing[i];
            b.age[i] = c.ages[i];
        }
        b.ageCounter = 10;
        EXPECT_EQ (b.noteOn (VoiceEvent::makeNoteOn (1, A4, 100), -1), c.lane) << c.what;
        EXPECT_EQ (b.stealPending[c.lane], c.steal) << c.what;
        EXPECT_EQ (b.age[c.lane], 11) << c.what;
        EXPECT_EQ (b.pendingEvents.isEmpty(), c.steal) << c.what;
    }
}

TEST (NoteAllocation, AgesWrapWithoutReorderingTheLanes)
{
    Keys keys (0.2f);
    auto& b = *keys.bank;
    // Lane 3 is held but silent at the start of its attack, so it is never chosen; its age is as old as an
    // age can get.
    const int ages[] = { 2147483100, 2147483000, 2147483200, INT_MIN + 5 };
    for (int i = 0; i < 4; ++i)
    {
        b.level[i] = i == 3 ? 0.0f : 0.5f;
        b.stage[i] = i == 3 ? 0.0f : 1.0f;
        b.releasing[i] = false;
        b.age[i] = ages[i];
    }
    b.ageCounter = 2147483200;

    EXPECT_EQ (b.noteOn (VoiceEvent::makeNoteOn (1, C4, 100), -1), 1);
    EXPECT_EQ (b.ageCounter, 1);
    EXPECT_EQ (b.age[0], -100);
    EXPECT_EQ (b.age[1], 1);
    EXPECT_EQ (b.age[2], 0);
    EXPECT_EQ (b.age[3], INT_MIN) << "the oldest age stays the oldest instead of overflowing";
    // With the stolen lane sounding again, the order of the others decides.
    b.releasing[1] = false;
    b.stealPending[1] = false;
    EXPECT_EQ (b.noteOn (VoiceEvent::makeNoteOn (1, D4, 100), -1), 0);
}

TEST (NoteAllocation, MonoReturnsToHeldKeysWithoutRestarting)
{
    // Each row: a key (+ pressed, - released) and the events of that sample.
    struct Step { int key; const char* events; };
    struct Case { const char* what; std::vector<Step> steps; };
    const Case cases[] = {
        { "C4 E4, back to C4", { { +C4, "42 on60@0" }, { +E4, "43 on64@0" }, { -E4, "off60@0" }, { -C4, "" } } },
        { "C4 G4, lift C4", { { +C4, "42 on60@0" }, { +G4, "43 on67@0" }, { -C4, "off67@0" }, { -G4, "" } } },
        { "C4 E4 G4, lift E4 then C4",
          { { +C4, "42 on60@0" }, { +E4, "43 on64@0" }, { +G4, "43 on67@0" }, { -E4, "off67@0" }, { -C4, "off67@0" }, { -G4, "" } } },
        { "C4 E4 G4, lift C4 then E4",
          { { +C4, "42 on60@0" }, { +E4, "43 on64@0" }, { +G4, "43 on67@0" }, { -C4, "off64@0" }, { -E4, "off67@0" } } },
        { "G4 C4, lift G4: the lowest", { { +G4, "42 on67@0" }, { +C4, "43 on60@0" }, { -G4, "off60@0" } } },
        { "C4 twice, lift C4: no key left", { { +C4, "42 on60@0" }, { +C4, "43 on60@0" }, { -C4, "" }, { -C4, "" } } },
        { "stray note-off: nothing", { { -D4, "" } } },
    };
    for (const auto& c : cases)
    {
        Keys keys (0.0f);
        ASSERT_EQ (keys.bank->voiceCount, 1);
        auto& b = *keys.bank;
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const auto& s = c.steps[i];
            const auto events = s.key > 0 ? keys.press (s.key) : keys.lift (-s.key);
            EXPECT_EQ (events, s.events) << c.what << ", step " << i;
            if (s.key > 0)
            {
                EXPECT_FALSE (b.releasing[0]) << c.what << ", step " << i;
                if (i > 0)
                {
                    EXPECT_EQ (b.stage[0], 1.0f) << c.what << ": a legato note does not restart the envelope";
                }
            }
            else if (std::string (s.events).empty())
            {
                EXPECT_TRUE (b.releasing[0] && b.heldNotes.isEmpty()) << c.what << ": the last key releases lane 0";
            }
            else if (! b.heldNotes.isEmpty())
            {
                EXPECT_FALSE (b.releasing[0]) << c.what << ": a return keeps the voice sounding";
            }
        }
    }
}

TEST (NoteAllocation, UnisonPlaysEveryLaneAndReturnsLikeMono)
{
    Keys keys (0.4f, 1.0f);   // 8 voices
    auto& b = *keys.bank;
    ASSERT_EQ (b.voiceCount, 8);
    const auto all = [] (const char* head, const char* kind) {
        std::string s = head;
        for (int i = 0; i < 8; ++i)
            s += std::string (" ") + kind + "@" + std::to_string (i);
        return s;
    };

    EXPECT_EQ (keys.press (C4), all ("44 42", "on60"));
    EXPECT_EQ (keys.lastLane, 0);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_FALSE (b.releasing[i]);
        EXPECT_EQ (b.laneNotes[i].note, C4);
    }
    EXPECT_TRUE (b.isLaneFree (8)) << "lanes past the voice count stay free";

    for (int i = 0; i < 500; ++i)
        keys.sample();
    EXPECT_EQ (keys.press (E4), all ("44 43", "on64"));
    EXPECT_EQ (b.level[0], 0.8f) << "legato: no restart";
    EXPECT_EQ (b.laneNotes[3].note, C4);

    EXPECT_EQ (keys.lift (E4), all ("44", "off60"));
    EXPECT_EQ (keys.lift (C4), "");
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (b.releasing[i]) << i;

    // The same key twice: its first note-off leaves no key, so every lane releases; the second changes nothing.
    for (int i = 0; i < 30000; ++i)
        keys.sample();
    EXPECT_EQ (keys.press (G4), all ("44 42", "on67"));
    EXPECT_EQ (keys.press (G4), all ("44 43", "on67"));
    EXPECT_EQ (keys.lift (G4), "");
    EXPECT_TRUE (b.heldNotes.isEmpty());
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (b.releasing[i]) << i;
    EXPECT_EQ (keys.lift (G4), "");
}

TEST (NoteAllocation, AllNotesOffReleasesEverySoundingLaneAndDropsAWaitingSteal)
{
    Keys keys (0.2f);   // 4 voices
    auto& b = *keys.bank;
    for (int note : { C4, D4, E4, F4 })
        keys.press (note);
    keys.lift (D4);
    keys.press (G4);   // takes D4's releasing lane
    keys.press (A4);   // steals lane 0
    ASSERT_TRUE (b.stealPending[0]);

    b.releaseAll();
    EXPECT_TRUE (b.heldNotes.isEmpty());
    EXPECT_FALSE (b.anyStealPending);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE (b.releasing[i]) << i;
        EXPECT_FALSE (b.stealPending[i]) << i;
    }
    EXPECT_EQ (b.fallRate[0], -1.0f / (44100.0f * 0.004f)) << "the stolen lane keeps its fade";

    int waited = 0;
    EXPECT_EQ (keys.waitForEvents (waited, 200000), "") << "the waiting note never starts";
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (b.isLaneFree (i)) << i;

    // A stray note-off afterwards changes nothing; the next note starts a phrase.
    EXPECT_EQ (keys.lift (C4), "");
    EXPECT_EQ (keys.press (C4), "42 on60@0");
}

TEST (NoteAllocation, NoteReleasedWhileItsLaneFadesNeverStarts)
{
    Keys keys (0.2f);
    for (int note : { C4, D4, E4, F4 })
        keys.press (note);

    // The fifth note steals lane 0 and is released two samples later, well within the 4 ms fade.
    EXPECT_EQ (keys.press (G4), "");
    keys.sample();
    EXPECT_EQ (keys.lift (G4), "");
    EXPECT_FALSE (keys.bank->stealPending[0]);

    int waited = 0;
    EXPECT_EQ (keys.waitForEvents (waited, 2000), "") << "the stolen note started after its note-off";
    EXPECT_TRUE (keys.bank->isLaneFree (0));
    EXPECT_FALSE (keys.bank->anyStealPending);
    EXPECT_EQ (keys.bank->heldNotes.size(), 4);

    // The faded lane is free for the next note, which starts at once.
    EXPECT_EQ (keys.press (A4), "43 on69@0");
}

TEST (NoteAllocation, LaneTakenOverMidFadeDoesNotRestartLater)
{
    Keys keys (0.2f);
    for (int note : { C4, D4, E4, F4 })
        keys.press (note);
    keys.press (G4);   // steals lane 0
    ASSERT_TRUE (keys.bank->stealPending[0]);

    // The fading lane is the only releasing one, so the next note takes it at once.
    EXPECT_EQ (keys.press (A4), "43 on69@0");
    EXPECT_FALSE (keys.bank->stealPending[0]);

    // Once that note is released and silent, nothing starts on the lane again.
    keys.lift (A4);
    int waited = 0;
    EXPECT_EQ (keys.waitForEvents (waited, 20000), "");
    EXPECT_TRUE (keys.bank->isLaneFree (0));
}

TEST (NoteAllocation, FollowerBanksTakeTheGivenLaneAndNeverSteal)
{
    Keys keys (0.2f);
    auto& b = *keys.bank;
    for (int lane : { 0, 1, 2, 3 })
        b.noteOn (VoiceEvent::makeNoteOn (1, C4 + lane, 100), lane);
    takeEnvelopeEvents (b);

    EXPECT_EQ (b.noteOn (VoiceEvent::makeNoteOn (1, G4, 100), 2), 2);
    EXPECT_FALSE (b.anyStealPending);
    EXPECT_EQ (takeEnvelopeEvents (b), "43 on67@2");
    EXPECT_EQ (b.level[2], 1.0e-8f);

    // Its note-off releases the lane that plays the note, and only that one.
    b.noteOff (VoiceEvent::makeNoteOff (1, G4, 0));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (b.releasing[i], i == 2) << i;
}

TEST (NoteAllocation, PolyNoteOffReleasesEveryLaneOfTheNote)
{
    Keys keys (0.4f);   // 8 voices
    auto& b = *keys.bank;
    keys.press (C4);
    keys.press (E4);
    keys.press (C4);   // the same key again (another channel): a second lane, both held
    EXPECT_EQ (b.heldNotes.size(), 3);
    EXPECT_EQ (b.heldNotes[0], C4);
    EXPECT_EQ (b.heldNotes[1], C4);

    keys.lift (C4);
    EXPECT_TRUE (b.releasing[0]);
    EXPECT_FALSE (b.releasing[1]);
    EXPECT_TRUE (b.releasing[2]);
    EXPECT_EQ (b.heldNotes.size(), 1);

    keys.lift (E4);
    EXPECT_TRUE (b.heldNotes.isEmpty());
    EXPECT_TRUE (b.releasing[1]);
}
