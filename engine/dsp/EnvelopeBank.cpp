/*
 * Steps the envelopes of all lanes and decides which lane plays which note. bind() points the bank
 * at its values for a block, noteOn() and noteOff() change lane state and queue messages in
 * pendingEvents, and each sample runs advance() followed by startStolenNotes(). The held keys
 * decide between a fresh phrase and a legato note, and tell a mono or unison voice which key to
 * return to. A stolen lane first fades out, with its new note parked in laneNotes until the level
 * reaches 0.
 */
#include "EnvelopeBank.h"

#include "StepDecode.h"

#include <climits>

namespace
{
    // Unbound values read as 0, so an advance before the first bind() stays finite and silent.
    const float unboundValue = 0.0f;

    const float* boundOrZero (const float* value) noexcept   { return value != nullptr ? value : &unboundValue; }

    constexpr float soundingStart = 1.0e-8f;   // non-zero, so a started lane counts as sounding
    constexpr float fadeSeconds = 0.004f;      // steal and fast-release fade
    constexpr int ageLimit = 2147483200;

    // The change per sample for a falling level. At 44100 Hz a time of 0.5 gives -1 / (0.25 x
    // 44100 x 12) = -1/132300, a full fall in 3 seconds. Time 0 would divide by zero, so it gets
    // -1, the full range in one sample.
    float fallFor (float time, float sampleRate) noexcept
    {
        return time == 0.0f ? -1.0f : -1.0f / (time * time * sampleRate * 12.0f);
    }
}

EnvelopeBank::EnvelopeBank() noexcept
{
    attack = decay = sustainValue = releaseValue = &unboundValue;
    velocitySensitivity = cpValue = cValue = &unboundValue;
    reset();
}

// Leaves every lane at stage 1 with level and loop gain 0, which isLaneFree() accepts in both
// modes. The bound pointers, mode and voice count survive. laneNotes keeps its old notes, but they
// do no harm: releaseLane() ignores lanes already marked as releasing.
void EnvelopeBank::reset() noexcept
{
    for (int i = 0; i < numLanes; ++i)
    {
        level[i] = 0.0f;
        stage[i] = 1.0f;
        attackRate[i] = fallRate[i] = sustain[i] = 0.0f;
        velocityGain[i] = loopGain[i] = loopRate[i] = output[i] = 0.0f;
        started[i] = true;
        releasing[i] = true;
        stealPending[i] = false;
        age[i] = 0;
    }
    for (auto& e : energy)
        e = 0.0f;
    ageCounter = 0;
    anyStealPending = false;
    idle = true;
    pendingEvents.clear();
    heldNotes.clear();
}

void EnvelopeBank::bind (const float* velocitySensitivityIn, const float* cValueIn, const float* cpValueIn,
                         const float* attackIn, const float* decayIn, const float* sustainIn, const float* releaseIn,
                         float sampleRateIn, const float* unisonIn, float modeIn) noexcept
{
    velocitySensitivity = boundOrZero (velocitySensitivityIn);
    cValue = boundOrZero (cValueIn);
    cpValue = boundOrZero (cpValueIn);
    attack = boundOrZero (attackIn);
    decay = boundOrZero (decayIn);
    sustainValue = boundOrZero (sustainIn);
    releaseValue = boundOrZero (releaseIn);
    sampleRate = sampleRateIn;
    unison = unisonIn;

    // Compares the value, not the pointer, so binding again at every block leaves sounding notes
    // alone until the value really changes.
    if (unison != nullptr && *unison != unisonCache)
    {
        unisonCache = *unison;
        reset();
    }
    if (modeIn != mode)
    {
        mode = modeIn;
        reset();
    }
}

void EnvelopeBank::setVoiceMode (float x) noexcept
{
    if (x == voiceModeCache)
        return;

    static constexpr int counts[] = { 1, 4, 8, 16, 24, 32 };
    voiceModeCache = x;
    // The clamp keeps the index inside the table: x = 0 gives index 0 and 1 voice, x = 1 gives
    // index 5 and 32 voices.
    voiceCount = counts[StepDecode::clamp (StepDecode::truncate ((double) x * 5.0), 0, 5)];
    reset();
}

// Attack, decay, sustain and velocity gain are read here once, so later changes to those values
// reach the lane only with its next start. The release value is read when the release begins.
void EnvelopeBank::startNote (int lane, const VoiceEvent& note) noexcept
{
    level[lane] = soundingStart;
    stage[lane] = 0.0f;
    const float a = *attack;
    attackRate[lane] = a == 0.0f ? 1.0f : 1.0f / (a * a * sampleRate * 12.0f);
    fallRate[lane] = fallFor (*decay, sampleRate);
    sustain[lane] = *sustainValue;

    const float v = *velocitySensitivity;
    // Sensitivity v blends between a fixed gain of 1 and the plain velocity ratio: v = 0.5 with
    // velocity 64 gives 0.5 x 64/127 + 0.5, about 0.75.
    velocityGain[lane] = v < 1.0f ? v * (float) note.velocity / 127.0f + (1.0f - v) : (float) note.velocity / 127.0f;

    if (isLooped())
    {
        loopGain[lane] = 1.0f;
        loopRate[lane] = 0.0f;
        // A loop whose low point was exactly 0 could look silent to chooseLane() and
        // releaseLane(), which test the level against 0.
        if (sustain[lane] == 0.0f)
            sustain[lane] = soundingStart;
    }
    releasing[lane] = false;
    started[lane] = true;
}

void EnvelopeBank::release (int lane) noexcept
{
    releaseAt (lane, fallFor (*releaseValue, sampleRate));
}

void EnvelopeBank::fastRelease (int lane) noexcept
{
    releaseAt (lane, -1.0f / (sampleRate * fadeSeconds));
}

// Normal mode has no separate release stage: it reuses the falling stage with a sustain of 0.
// Looped mode leaves the level looping and fades the loop gain instead. Either way a note waiting
// for this lane is dropped.
void EnvelopeBank::releaseAt (int lane, float rate) noexcept
{
    if (isLooped())
    {
        // A loop already fading goes on from where it is; jumping back to full gain would click.
        if (! releasing[lane])
            loopGain[lane] = 1.0f;
        loopRate[lane] = rate;
    }
    else
    {
        stage[lane] = 1.0f;
        fallRate[lane] = rate;
        sustain[lane] = 0.0f;
    }
    releasing[lane] = true;
    stealPending[lane] = false;
}

bool EnvelopeBank::isLaneFree (int lane) const noexcept
{
    // Past its attack and silent: a note that decayed to a sustain of 0 while its key is held is free too
    // (its key-up never marks it releasing, since there is nothing left to release).
    return isLooped() ? loopGain[lane] == 0.0f : (stage[lane] == 1.0f && level[lane] == 0.0f);
}

void EnvelopeBank::addHeldNote (int number) noexcept
{
    int index = 0;
    while (index < heldNotes.size() && heldNotes[index] <= number)
        ++index;
    heldNotes.insert (index, number);
}

void EnvelopeBank::removeHeldNote (int number) noexcept
{
    // Walks downwards because a removal shifts the later entries, which have been checked by then.
    for (int i = heldNotes.size(); --i >= 0;)
        if (heldNotes[i] == number)
            heldNotes.remove (i);
}

// Needs at least one held key. With 48 and 60 held, releasing 72 or 55 returns to 60, the highest,
// while releasing 40 returns to 48, the lowest.
int EnvelopeBank::returnNote (int releasedNote) const noexcept
{
    return releasedNote > heldNotes[0] ? heldNotes[heldNotes.size() - 1] : heldNotes[0];
}

void EnvelopeBank::appendOnLane (const VoiceEvent& note, int lane) noexcept
{
    auto copy = note;
    copy.lane = lane;
    pendingEvents.add (copy);
}

int EnvelopeBank::chooseLane (bool& stealing) const noexcept
{
    stealing = false;
    for (int i = 0; i < voiceCount; ++i)
        if (isLaneFree (i))
            return i;

    // The oldest lane of the kind asked for; "<=" gives equal ages to the highest lane.
    const auto oldest = [this] (bool wantReleasing)
    {
        int best = -1;
        for (int i = 0; i < voiceCount; ++i)
            if (level[i] != 0.0f && releasing[i] == wantReleasing && (best < 0 || age[i] <= age[best]))
                best = i;
        return best;
    };

    // A releasing lane is reused with stealing left false, so noteOn() starts the note at once
    // instead of after a fade. Lanes fading for a steal count as releasing too.
    const int releasingLane = oldest (true);
    if (releasingLane >= 0)
        return releasingLane;

    stealing = true;
    const int soundingLane = oldest (false);
    return soundingLane >= 0 ? soundingLane : 0;
}

int EnvelopeBank::noteOn (const VoiceEvent& note, int lane) noexcept
{
    idle = false;

    if (voiceCount <= 1)
    {
        // Only the first key starts the envelope. Further keys queue a legato marker and the note,
        // and the envelope runs on.
        if (heldNotes.isEmpty())
        {
            pendingEvents.add (VoiceEvent::makeMarker (VoiceEvent::phraseStart));
            laneNotes[0] = note;
            laneNotes[0].lane = 0;
            startNote (0, note);
        }
        else
        {
            pendingEvents.add (VoiceEvent::makeMarker (VoiceEvent::legato));
        }
        appendOnLane (note, 0);
        addHeldNote (note.note);
        return 0;
    }

    if (unisonOn())
    {
        // Has to be read before addHeldNote() below, after which the list is no longer empty.
        const bool phraseStart = heldNotes.isEmpty();
        pendingEvents.add (VoiceEvent::makeMarker (VoiceEvent::unisonSetUp));
        pendingEvents.add (VoiceEvent::makeMarker (phraseStart ? VoiceEvent::phraseStart : VoiceEvent::legato));
        addHeldNote (note.note);
        for (int i = 0; i < voiceCount; ++i)
        {
            if (phraseStart)
            {
                laneNotes[i] = note;
                laneNotes[i].lane = i;
                startNote (i, note);
            }
            appendOnLane (note, i);
        }
        return 0;
    }

    addHeldNote (note.note);
    bool stealing = false;
    // A negative lane asks for a choice, one beyond the last lane falls back to 0, and a lane
    // given by the caller starts without a steal fade.
    if (lane < 0 || lane >= numLanes)
        lane = lane < 0 ? chooseLane (stealing) : 0;

    // Keeps the counter from overflowing: 2147483201 becomes 1, and an age of 2147483190 becomes
    // -10, still older. Ages too low for the subtraction are set to INT_MIN.
    if (++ageCounter > ageLimit)
    {
        ageCounter -= ageLimit;
        for (int i = 0; i < voiceCount; ++i)
            age[i] = age[i] < INT_MIN + ageLimit ? INT_MIN : age[i] - ageLimit;
    }
    age[lane] = ageCounter;
    // Stored even when the lane is being stolen: startStolenNotes() reads the note from here, and
    // a key-up for the new note can cancel it while it waits.
    laneNotes[lane] = note;
    laneNotes[lane].lane = lane;

    if (stealing)
    {
        // Fade the lane out over 4 ms; startStolenNotes() starts the note once it is silent.
        stealPending[lane] = true;
        stage[lane] = 1.0f;
        fallRate[lane] = -1.0f / (sampleRate * fadeSeconds);
        sustain[lane] = 0.0f;
        releasing[lane] = true;
        anyStealPending = true;
        return lane;
    }

    // A lane taken over mid-fade starts this note now; the note it was fading for is dropped with it.
    stealPending[lane] = false;
    // The new key is already in the list, so a size of 1 means that no other key is held.
    pendingEvents.add (VoiceEvent::makeMarker (heldNotes.size() == 1 ? VoiceEvent::phraseStart : VoiceEvent::legato));
    startNote (lane, note);
    appendOnLane (note, lane);
    return lane;
}

void EnvelopeBank::noteOff (const VoiceEvent& note) noexcept
{
    idle = false;
    const int number = note.note;

    if (voiceCount <= 1 || unisonOn())
    {
        const int lanes = voiceCount <= 1 ? 1 : voiceCount;
        if (heldNotes.size() == 1)
            heldNotes.clear();
        else
            removeHeldNote (number);

        // No key left (the last one, a key pressed twice, or no key held at all): the voice ends, with
        // nothing to return to. A lane already fading keeps its own fade.
        if (heldNotes.isEmpty())
        {
            for (int i = 0; i < lanes; ++i)
                if (! releasing[i])
                    release (i);
            return;
        }

        // Back to a key still held: a legato return without a restart.
        if (voiceCount > 1)
            pendingEvents.add (VoiceEvent::makeMarker (VoiceEvent::unisonSetUp));
        // No envelope is started here; the lanes only receive a message with the number of the key
        // returned to.
        const auto next = note.withNote (returnNote (number));
        for (int i = 0; i < lanes; ++i)
            appendOnLane (next, i);
        return;
    }

    if (heldNotes.size() == 1)
        heldNotes.clear();
    else
        removeHeldNote (number);

    // Lanes may still carry this number from a finished note; releaseLane() passes over those that
    // are silent or already releasing.
    for (int i = 0; i < voiceCount; ++i)
        if (laneNotes[i].note == number)
            releaseLane (i);
}

void EnvelopeBank::releaseAll() noexcept
{
    idle = false;
    heldNotes.clear();
    for (int i = 0; i < voiceCount; ++i)
        releaseLane (i);
    anyStealPending = false;
}

// For a waiting note only the flag is cleared; the lane goes on with the fade that is already
// running.
void EnvelopeBank::releaseLane (int lane) noexcept
{
    if (stealPending[lane])
        stealPending[lane] = false;   // released before its lane was free: it never starts
    else if (! releasing[lane] && level[lane] != 0.0f)
        release (lane);
}

// Runs after advance(), which brings the faded level to 0. The note is queued without a phrase or
// legato marker.
void EnvelopeBank::startStolenNotes() noexcept
{
    if (! anyStealPending)
        return;

    bool stillPending = false;
    for (int i = 0; i < voiceCount; ++i)
    {
        if (! stealPending[i])
            continue;
        if (level[i] == 0.0f)
        {
            startNote (i, laneNotes[i]);
            stealPending[i] = false;
            appendOnLane (laneNotes[i], i);
        }
        else
        {
            stillPending = true;
        }
    }
    anyStealPending = stillPending;
    // Overrides what advance() found, so the bank does not count as idle while a note still waits.
    if (stillPending)
        idle = false;
}

void EnvelopeBank::advance (DspCpu::Width width) noexcept
{
    for (auto& e : energy)
        e = 0.0f;

    // Whole groups are stepped, so lanes beyond the voice count can be included: 1 voice steps 8
    // lanes with AVX and 4 otherwise.
    const int count = StepDecode::clamp (DspCpu::roundedLanes (width, voiceCount), 0, numLanes);
    switch (width)
    {
        case DspCpu::Width::avx:    EnvelopeKernels::advanceAvx (*this, count); break;
        case DspCpu::Width::sse2:   EnvelopeKernels::advanceSse2 (*this, count); break;
        case DspCpu::Width::scalar: EnvelopeKernels::advanceScalar (*this, count); break;
    }

    idle = true;
    for (auto e : energy)
        if (e > 0.0f)
            idle = false;
}
