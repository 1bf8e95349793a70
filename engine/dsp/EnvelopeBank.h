#pragma once

#include "DspCpu.h"
#include "FixedList.h"
#include "VoiceEvent.h"

/** One envelope of a zone for all 32 lanes: attack, decay, sustain and release in "Normal" mode, or a level
    looping between the sustain level and 1 in "Looped" mode, shaped by the ".Cp" and ".C" values and scaled
    by velocity. A zone has three: amplitude, filter and pitch. The amplitude bank also allocates the zone's
    voices (lanes): it keeps the held keys, chooses and steals lanes and queues the note messages the layers
    start from (`pendingEvents`). The filter and pitch banks follow the lanes the amplitude bank chose.

    Times: a normalized time x takes 12 x^2 seconds for a full 0-to-1 swing. */
struct alignas (32) EnvelopeBank
{
    static constexpr int numLanes = 32;
    static constexpr int pendingCapacity = 1024;   // markers and lane notes queued within one sample
    static constexpr int heldCapacity = 256;       // held keys, duplicates kept

    EnvelopeBank() noexcept;

    // Envelope state, one entry per lane.
    alignas (32) float level[numLanes];
    alignas (32) float stage[numLanes];          // 0 attack (Looped: rising); 1 decay, sustain, release (falling)
    alignas (32) float attackRate[numLanes];
    alignas (32) float fallRate[numLanes];
    alignas (32) float sustain[numLanes];
    alignas (32) float velocityGain[numLanes];
    alignas (32) float loopGain[numLanes];
    alignas (32) float loopRate[numLanes];
    alignas (32) float output[numLanes];
    alignas (32) float energy[8];                // shaped levels of this sample, lane groups adding into it
    bool started[numLanes];                      // a note started; the filter clears the lane's state once
    bool releasing[numLanes];

    // The zone values this bank reads (normalized), pointed at every block by bind().
    const float* attack = nullptr;
    const float* decay = nullptr;
    const float* sustainValue = nullptr;
    const float* releaseValue = nullptr;         // ".R"
    const float* velocitySensitivity = nullptr;
    const float* cpValue = nullptr;
    const float* cValue = nullptr;
    const float* unison = nullptr;
    float mode = 0.0f;                           // ".Mode": 0 "Normal", 1 "Looped"
    float sampleRate = 44100.0f;
    float unisonCache = 0.0f;
    bool idle = true;                            // no lane gave output in the last sample

    // Voice allocation (used on the amplitude bank; the other two follow its lanes).
    int voiceCount = 32;
    float voiceModeCache = 5.0f;                 // 5 is no voice mode value, so the first one always applies
    VoiceEvent laneNotes[numLanes];
    FixedList<VoiceEvent, pendingCapacity> pendingEvents;
    FixedList<int, heldCapacity> heldNotes;      // ascending
    bool stealPending[numLanes];
    bool anyStealPending = false;
    int age[numLanes];
    int ageCounter = 0;

    /** Every lane free and silent, the held keys and the pending list emptied. */
    void reset() noexcept;

    /** Points the bank at its zone values for this block; a changed "Unison" value or mode resets it. */
    void bind (const float* velocitySensitivity, const float* cValue, const float* cpValue, const float* attack,
               const float* decay, const float* sustainValue, const float* release, float sampleRate,
               const float* unison, float mode) noexcept;

    /** "M.Mode": 1, 4, 8, 16, 24 or 32 voices from the normalized value; a change resets the bank. */
    void setVoiceMode (float x) noexcept;

    /** Starts a lane's envelope for a note. */
    void startNote (int lane, const VoiceEvent& note) noexcept;
    /** Starts the lane's release at the ".R" rate; fastRelease releases over 4 ms. */
    void release (int lane) noexcept;
    void fastRelease (int lane) noexcept;

    /** Looped mode is any mode value of at least 1 ("Normal" below). */
    bool isLooped() const noexcept   { return mode >= 1.0f; }
    /** Free: a Normal lane at rest with level 0, a Looped lane with its loop gain at 0. */
    bool isLaneFree (int lane) const noexcept;
    /** After the advance: the lane gave no output in this sample and can give none before a note starts it
        again (free, with nothing left that could raise its level or loop gain). Asked per lane and sample. */
    bool isLaneDormant (int lane) const noexcept
    {
        // A Looped lane's output of this sample took the loop gain from before its step, hence the output
        // too. The rate and sustain tests leave out what damaged values could still move (a rising or
        // undefined rate, a sustain other than 0, which a free Normal lane can only have been given from
        // outside).
        if (output[lane] != 0.0f)
            return false;
        if (isLooped())
            return loopGain[lane] == 0.0f && loopRate[lane] <= 0.0f;
        return stage[lane] == 1.0f && level[lane] == 0.0f && sustain[lane] == 0.0f && fallRate[lane] <= 0.0f;
    }

    /** Note-on in poly, mono or unison play; lane -1 lets the bank choose (and steal). Returns the lane. */
    int noteOn (const VoiceEvent& note, int lane) noexcept;
    /** Poly: releases the lanes of the note. Mono and unison: returns to a key still held, or, when no key
        is left, releases the voice. */
    void noteOff (const VoiceEvent& note) noexcept;
    /** All notes off: every key up and every sounding lane released; a note waiting for its stolen lane
        never starts. */
    void releaseAll() noexcept;
    /** Starts the notes whose stolen lanes have faded; every sample after the advance. */
    void startStolenNotes() noexcept;

    /** One sample for every lane below the voice count, at the given width; sets `idle`. */
    void advance (DspCpu::Width width) noexcept;

    bool unisonOn() const noexcept   { return unison != nullptr && *unison > 0.0f; }

private:
    void releaseAt (int lane, float rate) noexcept;
    void addHeldNote (int number) noexcept;      // after equal values
    void removeHeldNote (int number) noexcept;   // every entry equal to it
    /** The held key a mono or unison voice returns to when releasedNote goes up (some key is held). */
    int returnNote (int releasedNote) const noexcept;
    /** Releases a sounding lane that is not releasing yet, or drops the note waiting for the lane's fade. */
    void releaseLane (int lane) noexcept;
    void appendOnLane (const VoiceEvent& note, int lane) noexcept;
    /** A free lane, else the oldest releasing one, else (stealing) the oldest sounding one, else lane 0. */
    int chooseLane (bool& stealing) const noexcept;
};

/** The per-sample advance kernels of lanes [0, laneCount): the plain reference and the vector forms,
    which compute the same values (laneCount a multiple of 4, or of 8 for AVX). */
namespace EnvelopeKernels
{
    void advanceScalar (EnvelopeBank& bank, int laneCount) noexcept;
    void advanceSse2 (EnvelopeBank& bank, int laneCount) noexcept;
    void advanceAvx (EnvelopeBank& bank, int laneCount) noexcept;
}
