// The shell's plain pieces: MIDI filter, state cache with its resend rule, silence rule, gesture reporting,
// the host's stale values and the requested program.
#include "shell/MirvoExtParameter.h"
#include "shell/RequestedProgram.h"
#include "shell/ShellMidiFilter.h"
#include "shell/SilenceTracker.h"
#include "shell/StateCache.h"
#include "tests/support/SilentAudioProcessor.h"

#include <gtest/gtest.h>
#include <limits>

namespace
{
    // The buffer is returned by value, so each caller gets its own. The position decides whether
    // the event lies inside the part that is copied later.
    juce::MidiBuffer oneEvent (const juce::MidiMessage& m, int pos = 0)
    {
        juce::MidiBuffer b;
        b.addEvent (m, pos);
        return b;
    }
}

// Each row is checked twice, once through the test on the raw bytes and once through the block
// copy, so the two cannot drift apart in what they let through.
TEST (ShellMidiFilter, DropsSelectionAndChannelModeControllersButPassesThePanic)
{
    struct Case { juce::MidiMessage message; bool kept; };
    // The rows sit on the edges of the dropped controllers: 97 and 102 pass around 98 to 101, and
    // 119 and 120 pass just before 121. The last rows carry the same numbers in other message
    // types, which must not be mistaken for controllers.
    const Case cases[] = {
        { juce::MidiMessage::controllerEvent (1, 97, 5), true },
        { juce::MidiMessage::controllerEvent (1, 98, 5), false },
        { juce::MidiMessage::controllerEvent (3, 99, 5), false },
        { juce::MidiMessage::controllerEvent (16, 100, 5), false },
        { juce::MidiMessage::controllerEvent (1, 101, 5), false },
        { juce::MidiMessage::controllerEvent (1, 102, 5), true },
        { juce::MidiMessage::controllerEvent (1, 119, 5), true },
        { juce::MidiMessage::controllerEvent (1, 120, 0), true },    // all sound off
        { juce::MidiMessage::controllerEvent (1, 121, 0), false },
        { juce::MidiMessage::controllerEvent (1, 122, 0), false },
        { juce::MidiMessage::controllerEvent (5, 123, 0), true },    // all notes off
        { juce::MidiMessage::controllerEvent (1, 124, 0), false },
        { juce::MidiMessage::controllerEvent (1, 127, 0), false },
        { juce::MidiMessage::controllerEvent (1, 7, 100), true },
        { juce::MidiMessage::noteOn (1, 99, (juce::uint8) 100), true },      // data byte 99, but a note
        { juce::MidiMessage::pitchWheel (1, 121), true },
        { juce::MidiMessage::aftertouchChange (1, 120, 3), true },
        { juce::MidiMessage::programChange (1, 100), true },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (ShellMidiFilter::keep (c.message.getRawData(), c.message.getRawDataSize()), c.kept)
            << c.message.getDescription();

        // Position 3 lies within the 16 samples asked for and 1000 bytes is far more than one
        // event needs, so an event missing from the output can only have been filtered.
        juce::MidiBuffer out;
        ShellMidiFilter::copyBlockPart (oneEvent (c.message, 3), 0, 16, out, 1000);
        EXPECT_EQ (out.getNumEvents(), c.kept ? 1 : 0) << c.message.getDescription();
    }
}

// A part starting at 100 with 100 samples covers 100 up to but not including 200. Note 61 at 99
// belongs to the part before and note 64 at 200 to the one after; 62 moves from 100 to 0 and 63
// from 199 to 99.
TEST (ShellMidiFilter, BlockPartTakesItsEventsMovedToStartAtZero)
{
    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    host.addEvent (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100), 99);
    host.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 100);
    host.addEvent (juce::MidiMessage::noteOn (1, 63, (juce::uint8) 100), 199);
    host.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 200);

    juce::MidiBuffer part;
    ShellMidiFilter::copyBlockPart (host, 100, 100, part, 1000);

    std::vector<std::pair<int, int>> got;
    for (const auto meta : part)
        got.push_back ({ meta.samplePosition, meta.getMessage().getNoteNumber() });

    EXPECT_EQ (got, (std::vector<std::pair<int, int>> { { 0, 62 }, { 99, 63 } }));
}

// The cap cuts between events. In JUCE's buffer a note takes 4 bytes of position, 2 of length and
// 3 of data, so 32767 bytes hold 3640 whole events (32760 bytes), and the 7 bytes left over must
// not take a partial one.
TEST (ShellMidiFilter, CapsTheBytesSoTheCountFitsItsField)
{
    juce::MidiBuffer host;
    for (int i = 0; i < 10000; ++i)     // 9 bytes each on the wire: 90000 in all
        host.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), i);

    juce::MidiBuffer part;
    // The part spans all 10000 positions, so the byte cap is the only thing that can stop the copy
    // early.
    ShellMidiFilter::copyBlockPart (host, 0, 10000, part, 32767);

    EXPECT_EQ (part.getNumEvents(), 32767 / 9);
    EXPECT_LE ((size_t) part.data.size(), (size_t) 32767);
}

//==============================================================================
namespace
{
    // Turns a missing state into a text of its own, so a test can compare "nothing handed out" and
    // "this state handed out" with the same kind of check.
    juce::String textOf (const StateCache::State& s)
    {
        return s == nullptr ? "<none>" : s->toString();
    }
}

TEST (StateCache, KeepsTheFiveNewestAndIgnoresEmptyStates)
{
    StateCache cache;
    EXPECT_TRUE (cache.isEmpty());
    EXPECT_EQ (textOf (cache.getNewest()), "<none>");

    // The length of 0 is what makes this state empty. Ignoring it leaves the cache empty, where
    // storing it would make a useless entry the newest one.
    cache.add ("", 0);
    EXPECT_TRUE (cache.isEmpty());

    // Seven adds run past the limit: the size grows with i until it reaches maxEntries and then
    // stays, while the newest entry is still the one just added.
    for (int i = 1; i <= 7; ++i)
    {
        const auto text = "state " + juce::String (i);
        // The character count serves as the byte count here because the text is plain ASCII.
        cache.add (text.toRawUTF8(), (size_t) text.length());
        EXPECT_EQ (cache.size(), juce::jmin (i, StateCache::maxEntries));
        EXPECT_EQ (textOf (cache.getNewest()), text);
    }
}

TEST (StateCache, ResendRule)
{
    // Each row: the times of successive uploads of the newest entry, and whether it is still uploaded after
    // each one (it is held back after its fifth upload when that came less than 20 s after the previous one).
    // Held back or not, it stays the newest entry: the host keeps getting it.
    struct Case { const char* name; std::vector<juce::int64> uploads; std::vector<bool> uploadedAfter; };
    // The edge is the gap to the previous upload: 23999 - 4000 = 19999 ms still counts as quick,
    // 24000 - 4000 = 20000 ms does not. A slow fifth upload does not start the count afresh, so
    // the sixth, only 1000 ms after it, holds the entry back.
    const Case cases[] = {
        { "five quick uploads hold it back",     { 1000, 2000, 3000, 4000, 5000 },          { true, true, true, true, false } },
        { "first upload has no previous",        { 1000 },                                  { true } },
        { "a slow fifth upload keeps it going",  { 1000, 2000, 3000, 4000, 30000 },         { true, true, true, true, true } },
        { "then the next quick one holds it",    { 1000, 2000, 3000, 4000, 30000, 31000 },  { true, true, true, true, true, false } },
        { "just under 20 s counts as quick",     { 1000, 2000, 3000, 4000, 23999 },         { true, true, true, true, false } },
        { "20 s is no longer quick",             { 1000, 2000, 3000, 4000, 24000 },         { true, true, true, true, true } },
    };

    for (auto& c : cases)
    {
        StateCache cache;
        // The older entry is there to show that holding back the newest does not fall through to
        // the one before it: the next take must give nothing, not "older".
        cache.add ("older", 5);
        cache.add ("crashy", 6);
        // The time of the previous upload is passed in by the caller, with 0 for the first one.
        juce::int64 last = 0;

        for (size_t i = 0; i < c.uploads.size(); ++i)
        {
            StateCache::State s;
            // The serial ties the later success report to the entry that was taken, whatever is
            // newest by then.
            const auto serial = cache.takeNewestForUpload (s);
            ASSERT_EQ (textOf (s), "crashy") << c.name;

            cache.uploadSucceeded (serial, c.uploads[i], last);
            last = c.uploads[i];

            StateCache::State next;
            // Taking an entry does not count as an upload; only the success report does. With this
            // extra take in each round, the entry has been taken five times by the third upload
            // and must still be on offer.
            const auto nextSerial = cache.takeNewestForUpload (next);
            EXPECT_EQ (textOf (next), c.uploadedAfter[i] ? "crashy" : "<none>") << c.name << ", upload " << i;
            // A negative serial goes with a null state: both say there is nothing to upload.
            EXPECT_EQ (nextSerial < 0, ! c.uploadedAfter[i]) << c.name << ", upload " << i;
            EXPECT_EQ (cache.isNewestHeldBack(), ! c.uploadedAfter[i]) << c.name << ", upload " << i;
            EXPECT_EQ (textOf (cache.getNewest()), "crashy") << c.name << ", upload " << i;
            // Holding back removes nothing, so both entries are still there after each upload.
            EXPECT_EQ (cache.size(), 2) << c.name;
        }
    }
}

TEST (StateCache, ANewStateAfterAHeldBackOneIsUploadedAgain)
{
    StateCache cache;
    cache.add ("a", 1);

    StateCache::State s;
    juce::int64 serial = -1;
    // Four quick uploads, at 1000 to 1003 ms, bring "a" to one short of being held back. The first
    // passes 0 as its previous time, the others the time 1 ms before.
    for (int i = 0; i < 4; ++i)
    {
        serial = cache.takeNewestForUpload (s);
        cache.uploadSucceeded (serial, 1000 + i, i == 0 ? 0 : 1000 + i - 1);
    }

    serial = cache.takeNewestForUpload (s);
    cache.add ("b", 1);                                 // arrives from the host meanwhile
    // The serial still names "a" although "b" is now the newest, so the fifth upload must be
    // counted against "a" and must not hold back "b".
    cache.uploadSucceeded (serial, 2000, 1999);         // "a" reaches its fifth quick upload

    EXPECT_EQ (cache.size(), 2);
    EXPECT_EQ (textOf (cache.getNewest()), "b");
    EXPECT_FALSE (cache.isNewestHeldBack());
    StateCache::State next;
    // A serial of 0 or more means that an entry was handed out.
    EXPECT_GE (cache.takeNewestForUpload (next), 0);
    EXPECT_EQ (textOf (next), "b");
    EXPECT_EQ (textOf (s), "a");                        // the upload's copy outlives the entry's turn
}

TEST (StateCache, HandsOutExactlyTheBytesAddedAndHoldsABankInLittle)
{
    // A bank-like state (a header, then programs that are mostly zeros with a few values and names) and one
    // that does not compress (random bytes); every way out returns them byte for byte.
    juce::MemoryBlock bank (840000, true);
    // One header every 820 bytes. The last one starts at 839680, so the write to i + 1 stays
    // inside the 840000 bytes.
    for (size_t i = 0; i < bank.getSize(); i += 820)
    {
        bank[i] = (char) (i / 820 % 251);
        bank[i + 1] = 'S';
    }
    juce::MemoryBlock noise (300000);
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    juce::Random random (41);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);

    for (const auto* state : { &bank, &noise })
    {
        StateCache cache;
        cache.add (state->getData(), state->getSize());
        cache.add (state->getData(), state->getSize());

        const auto newest = cache.getNewest();
        ASSERT_NE (newest, nullptr);
        EXPECT_EQ (*newest, *state);
        StateCache::State upload;
        EXPECT_GE (cache.takeNewestForUpload (upload), 0);
        ASSERT_NE (upload, nullptr);
        EXPECT_EQ (*upload, *state);
        // This compares addresses, not contents: the two blocks hold equal bytes but must be
        // separate objects.
        EXPECT_NE (upload.get(), newest.get());   // each its own block: no caller shares another's
    }

    StateCache cache;
    for (int i = 0; i < StateCache::maxEntries; ++i)
        cache.add (bank.getData(), bank.getSize());
    // The limit is 84000 bytes for all entries together, a tenth of a single bank, so keeping even
    // one of them uncompressed would fail.
    EXPECT_LT (cache.heldBytes(), bank.getSize() / 10);
}

// One thread adds while this one takes and reports uploads. There is no fixed interleaving to
// expect, so only what must hold at any moment is checked: a state handed out is whole, and the
// size stays within the limit.
TEST (StateCache, ConcurrentAddsAndUploadsKeepItConsistent)
{
    StateCache cache;
    // Written by one thread and read by the other, so it has to be atomic; a plain bool would be a
    // data race.
    std::atomic<bool> stop { false };

    std::thread adder ([&]
    {
        for (int i = 0; i < 20000; ++i)
            cache.add ("xyz", 3);
        stop = true;
    });

    // Each report claims a gap of 1 ms, which is quick, so the resend rule is at work during the
    // race too.
    juce::int64 t = 1;
    while (! stop)
    {
        StateCache::State s;
        const auto serial = cache.takeNewestForUpload (s);
        // Null is a proper answer here: nothing may have been added yet, or the newest entry may
        // be held back.
        if (s != nullptr)
        {
            EXPECT_EQ (s->getSize(), (size_t) 3);
        }
        // Called whatever the take returned, so the cache must accept a negative serial, and also
        // the serial of an entry that newer adds have pushed out meanwhile.
        cache.uploadSucceeded (serial, t + 1, t);
        ++t;
    }

    // A std::thread must be joined before it is destroyed, or the program is terminated. It also
    // ensures that the size is read after the last add.
    adder.join();
    EXPECT_LE (cache.size(), StateCache::maxEntries);
}

//==============================================================================
TEST (SilenceTracker, SleepsAfterEightSecondsOfSilenceAndWakes)
{
    // Each row: blocks of (silent?, samples) at 1000 Hz, and whether it sleeps after the last.
    struct Case { const char* name; std::vector<std::pair<bool, int>> blocks; bool asleep; };
    // At 1000 Hz the limit of 8 s is 8000 samples, and only more than that counts: 4000 + 4000
    // stays awake, 4000 + 4001 sleeps. In the third row 14000 silent samples do not add up,
    // because the 10 samples of sound between them reset the count.
    const Case cases[] = {
        { "exactly 8 s is not yet more than 8 s", { { true, 4000 }, { true, 4000 } },                  false },
        { "one more sample is",                    { { true, 4000 }, { true, 4001 } },                  true },
        { "sound in between restarts the count",   { { true, 7000 }, { false, 10 }, { true, 7000 } },   false },
        { "sound wakes a sleeping engine",         { { true, 9000 }, { false, 10 } },                   false },
        { "a zero-length block changes nothing",   { { true, 8001 }, { true, 0 } },                     true },
    };

    for (auto& c : cases)
    {
        // A new tracker for each row, since the silent count carries over from block to block.
        SilenceTracker t;
        for (auto& [silent, n] : c.blocks)
            t.blockProcessed (silent, n, 1000.0);
        EXPECT_EQ (t.isAsleep(), c.asleep) << c.name;
    }
}

// 100000 blocks of 32767 samples are 3276700000 samples, about 4.7 hours at 192 kHz and more than
// a signed 32-bit integer holds (2147483647). A count that wrapped could turn negative and wake
// the engine in the middle of silence.
TEST (SilenceTracker, HoursOfSilenceNeverWrapTheCount)
{
    SilenceTracker t;
    for (int i = 0; i < 100000; ++i)
        t.blockProcessed (true, 32767, 192000.0);

    EXPECT_TRUE (t.isAsleep());
    EXPECT_GT (t.getSilentSamples(), 0);

    // Waking also clears the count; otherwise the next silent block would put the engine straight
    // back to sleep.
    t.wake();
    EXPECT_FALSE (t.isAsleep());
    EXPECT_EQ (t.getSilentSamples(), 0);
}

//==============================================================================
namespace
{
    /** A processor holding forwarding parameters, recording what they queue for the engine. */
    struct ParameterOwnerFixture : public SilentAudioProcessor, public ShellParameterOwner
    {
        // The processor takes ownership of each parameter. They are added in index order, so a
        // parameter's own index equals its place in getParameters(), which the tests rely on when
        // they look one up.
        ParameterOwnerFixture()
        {
            for (int i = 0; i < MirvoExtParameter::numParameters; ++i)
                addParameter (new MirvoExtParameter (*this, i));
        }

        bool isEngineLinked() const override   { return linked; }
        // Records the change in place of sending it, so a test can check both what would go to the
        // engine and in which order.
        void queueParameterChange (int index, float value) override   { queued.push_back ({ index, value }); }
        juce::String requestParameterText (int) override   { return "text"; }


        // Linked from the start, so a host change is queued unless a test clears this.
        bool linked = true;
        std::vector<std::pair<int, float>> queued;
    };

    /** What the host hears from the parameters, in order. */
    struct HostRecorder : public juce::AudioProcessorListener
    {
        // Index and value go into one text, so a whole sequence of begin, set and end can be
        // compared at once, order included.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            events.push_back ("set " + juce::String (index) + " " + juce::String (value));
        }
        // The listener interface requires this one, but these tests do not look at general
        // processor changes.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
        {
            events.push_back ("begin " + juce::String (index));
        }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
        {
            events.push_back ("end " + juce::String (index));
        }

        std::vector<juce::String> events;
    };
}

TEST (EngineChangeReporting, EachChangeIsOneGestureAndIsNotSentBack)
{
    struct Case { int index; float value; std::vector<juce::String> heard; };
    // 5999 is the last forwarding parameter and 6000 the first index past them. An index out of
    // range must cause no host notification at all, not even an empty gesture.
    const Case cases[] = {
        { 2, 0.25f,    { "begin 2", "set 2 0.25", "end 2" } },
        { 0, 1.0f,     { "begin 0", "set 0 1", "end 0" } },
        { 5999, 0.5f,  { "begin 5999", "set 5999 0.5", "end 5999" } },
        { 6000, 0.5f,  {} },          // beyond the forwarding parameters: ignored, never used as an index
        { 70000, 0.5f, {} },
        { -1, 0.5f,    {} },
    };

    for (auto& c : cases)
    {
        ParameterOwnerFixture owner;
        HostRecorder host;
        owner.addListener (&host);

        MirvoExtParameter::reportEngineChange (owner.getParameters(), c.index, c.value);

        EXPECT_EQ (host.events, c.heard) << c.index;
        // A change that came from the engine must not be queued for it again, or the two sides
        // would echo each other.
        EXPECT_TRUE (owner.queued.empty()) << c.index;
        // Only a valid index has a parameter whose value can be read back.
        if (c.index >= 0 && c.index < 6000)
        {
            EXPECT_EQ (owner.getParameters()[c.index]->getValue(), c.value);
        }

        // The recorder is declared after the owner and so is destroyed first; it has to leave the
        // listener list before that.
        owner.removeListener (&host);
    }
}

// What keeps a reported change from being sent back lasts only for the report itself: both host
// writes after it are queued, in order.
TEST (EngineChangeReporting, HostChangesAfterAnEngineChangeAreQueuedAgain)
{
    ParameterOwnerFixture owner;
    auto* p = owner.getParameters()[7];

    MirvoExtParameter::reportEngineChange (owner.getParameters(), 7, 0.5f);
    p->setValue (0.75f);
    p->setValue (0.8f);

    EXPECT_EQ (owner.queued, (std::vector<std::pair<int, float>> { { 7, 0.75f }, { 7, 0.8f } }));
    EXPECT_EQ (p->getValue(), 0.8f);

    owner.linked = false;        // not linked: remembered, not queued
    p->setValue (0.1f);
    EXPECT_EQ (owner.queued.size(), (size_t) 2);
    EXPECT_EQ (p->getValue(), 0.1f);
}

TEST (EngineChangeReporting, AHostValueThatIsNoNumberIsNeitherKeptNorQueued)
{
    ParameterOwnerFixture owner;
    auto* p = owner.getParameters()[3];
    p->setValue (0.5f);
    // Both are covered because they behave differently: NaN compares unequal to everything, itself
    // included, while infinity compares like an ordinary, very large value.
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        p->setValue (bad);

    EXPECT_EQ (owner.queued, (std::vector<std::pair<int, float>> { { 3, 0.5f } }));
    EXPECT_EQ (p->getValue(), 0.5f);
}

TEST (EngineChangeReporting, AHostWritingBackItsCopyFromBeforeTheRefreshNeverReplacesTheEnginesValue)
{
    ParameterOwnerFixture owner;
    HostRecorder host;
    owner.addListener (&host);
    // The cached value and the host-behind flag belong to the derived class, not to JUCE's
    // parameter base, hence the cast.
    auto* p = dynamic_cast<MirvoExtParameter*> (owner.getParameters()[9]);
    ASSERT_NE (p, nullptr);

    // The host read 0 before the link; the refresh has read the engine's 0.6 but not yet reported it.
    p->setCachedValue (0.6f);
    p->setCachedValue (std::numeric_limits<float>::quiet_NaN());   // never taken
    p->setCachedValue (std::numeric_limits<float>::infinity());
    // The parameter now holds 0.6 while the host still believes 0. Until that is settled, a write
    // of 0 is taken as the host's old copy.
    EXPECT_TRUE (p->isHostBehind());

    p->setValue (0.0f);                                  // the host's stale copy
    EXPECT_TRUE (owner.queued.empty());
    EXPECT_EQ (p->getValue(), 0.6f);

    // Another value is the host's own change, taken at once.
    p->setValue (0.3f);
    // Only the 0.3 is in the queue. Taking it also ends the wait, as the host and the parameter
    // now agree.
    EXPECT_EQ (owner.queued, (std::vector<std::pair<int, float>> { { 9, 0.3f } }));
    EXPECT_FALSE (p->isHostBehind());

    // Reported to the host: from then on any value the host writes is a change, 0 too.
    p->setCachedValue (0.6f);
    MirvoExtParameter::reportEngineChange (owner.getParameters(), 9, p->getValue());
    EXPECT_EQ (host.events, (std::vector<juce::String> { "begin 9", "set 9 0.6", "end 9" }));
    EXPECT_FALSE (p->isHostBehind());
    // The same 0 that was dropped above is now queued, because the host has meanwhile been told
    // 0.6 and so must mean it.
    p->setValue (0.0f);
    EXPECT_EQ (owner.queued, (std::vector<std::pair<int, float>> { { 9, 0.3f }, { 9, 0.0f } }));
    EXPECT_EQ (p->getValue(), 0.0f);

    owner.removeListener (&host);
}

TEST (EngineChangeReporting, AnEngineChangeTheHostHandsBackAfterAStateNeverUndoesIt)
{
    // What the host held before the state, and the first value it writes after: queued or dropped.
    struct Case { const char* what; bool heldFromEngine; float writtenAfter; bool queued; };
    // The first and third rows write the same 0.7 after the same state of 0.2; only where the
    // host's 0.7 came from tells them apart. The last row writes the value already held, and it is
    // queued all the same.
    const Case cases[] = {
        { "the engine's change handed back",        true,  0.7f,  false },
        { "another value after the engine's change", true,  0.4f,  true },
        { "the host's own value set again",          false, 0.7f,  true },
        { "the state's own value",                   true,  0.2f,  true },
    };

    for (auto& c : cases)
    {
        ParameterOwnerFixture owner;
        auto* p = dynamic_cast<MirvoExtParameter*> (owner.getParameters()[11]);
        ASSERT_NE (p, nullptr);

        // Two ways for the host to come to hold 0.7: told so by an engine report, or by setting it
        // itself.
        if (c.heldFromEngine)
            MirvoExtParameter::reportEngineChange (owner.getParameters(), 11, 0.7f);
        else
            p->setValue (0.7f);
        // The host's own 0.7 was queued just now. Clearing it leaves only what is written after
        // the state to be counted.
        owner.queued.clear();

        // The state the host sets holds 0.2.
        p->setCachedValue (0.2f);
        p->setKnownValue (0.2f);

        p->setValue (c.writtenAfter);
        EXPECT_EQ (owner.queued.size(), c.queued ? (size_t) 1 : (size_t) 0) << c.what;
        // A dropped write must also leave the value alone, so the parameter stays at the state's
        // 0.2.
        EXPECT_EQ (p->getValue(), c.queued ? c.writtenAfter : 0.2f) << c.what;

        // Only the first write can be the one handed back: the same value again is the host's change.
        p->setValue (0.7f);
        // This must hold in the first row too, where the same 0.7 was dropped a moment ago.
        EXPECT_EQ (p->getValue(), 0.7f) << c.what;
        EXPECT_EQ (owner.queued.back(), std::make_pair (11, 0.7f)) << c.what;
    }
}

//==============================================================================
TEST (RequestedProgram, TheRequestStandsUntilTheEnginePlaysItOrTheBoundPasses)
{
    // One question to the shell: when it is asked, the program the engine plays then, and the
    // program the host should be told.
    struct Read { juce::int64 atMs; int engine; int reported; };
    struct Case { const char* what; std::vector<Read> reads; };
    constexpr auto bound = RequestedProgram::boundMs;

    // Program 7 is asked for at 1000 ms, while the engine plays 2.
    const Case cases[] = {
        { "engine still on the previous program", { { 1000, 2, 7 }, { 1500, 2, 7 } } },
        { "engine got there",                     { { 1100, 2, 7 }, { 1200, 7, 7 }, { 1300, 7, 7 } } },
        { "engine moved on after playing it",     { { 1200, 7, 7 }, { 1300, 8, 8 } } },
        { "engine never took it",                 { { 1000 + bound - 1, 2, 7 }, { 1000 + bound, 2, 2 } } },
    };

    for (auto& c : cases)
    {
        // The reads of a row share one object and run in order of time, since an earlier answer
        // can end the request for the later ones.
        RequestedProgram program;
        // With no request standing, the engine's own program is passed on.
        EXPECT_EQ (program.reported (2, 0), 2) << c.what;
        program.requested (7, 1000);
        EXPECT_EQ (program.lastKnown(), 7) << c.what;

        for (auto& r : c.reads)
            EXPECT_EQ (program.reported (r.engine, r.atMs), r.reported) << c.what << " at " << r.atMs;
    }

    // A later request replaces an earlier one; what cannot be asked is the request, then the last answer.
    RequestedProgram program;
    EXPECT_EQ (program.lastKnown(), 0);
    program.requested (4, 0);
    program.requested (5, 10);
    // The engine playing 4 does not fulfil anything any more, as the request for 4 was replaced;
    // the host is told 5 until the engine gets there.
    EXPECT_EQ (program.reported (4, 20), 5);
    EXPECT_EQ (program.reported (5, 30), 5);
    EXPECT_EQ (program.reported (9, 40), 9);
    // The answer of 9 has replaced the finished request for 5 as the last thing known.
    EXPECT_EQ (program.lastKnown(), 9);
}
