#pragma once

#include "LaneRandom.h"
#include "StepRecord.h"
#include "VoiceEvent.h"

#include <cstddef>

struct WaveformRecord;
struct VoiceRenderer;

/** One layer of a zone: static (plays step 0) or sequenced (steps through its steps), the storage of its
    layer parameters (normalized) and the runtime state its renderers and step sequencer keep. */
struct alignas (32) LayerRecord
{
    static constexpr int maxSteps = 128;
    static constexpr int numLanes = StepRecord::numLanes;
    static constexpr int wavesPerZone = 48;

    LayerRecord() noexcept   { resetVoices(); }

    std::uint8_t kindFlag = 1;   // 1 static, 0 sequenced
    StepRecord steps[maxSteps];
    int stepCount = 1;

    // The thirteen parameter floats, kept together in this order.
    float volume = 1.0f;         // "L.Volume"
    float pan = 0.5f;            // "L.Pan"
    float fine = 0.5f;           // "L.Fine"
    float mute = 1.0f;           // "L.Mute"
    float solo = 1.0f;           // "L.Solo"
    float tune = 0.5f;           // "L.Tune"
    float loopTo = 0.0f;         // "L.Loop To"
    float mode = 0.0f;           // "L.Mode": ">>", "<<", "><", "RND"
    float sync = 1.0f;           // "L.Sync": above 0 the step clock follows the host tempo
    float time1 = 1.0f;          // "L.Time 1"
    float time2 = 1.0f;          // "L.Time 2"
    float mergeType = 0.0f;      // "L.Add": add to or multiply with the previous layer
    float pitchEnvelope = 0.5f;  // "L.PEnv"

    // Runtime state, not saved.
    double sequencerSampleRate = 44100.0;
    double sequencerTempo = 120.0;
    VoiceRenderer* renderers[2] {};   // one for a static layer, two for a sequenced one; not owned
    LaneRandom random;
    VoiceEvent laneNotes[numLanes];   // the note each lane plays, the layer's tune applied
    const WaveformRecord* zoneWaveforms = nullptr;   // the zone's 48 waveforms

    bool unisonActive = false;        // the last note start came from a unison zone
    int loopStep = 0;                 // where the step clock returns at the end ("L.Loop To")
    int modeIndex = 0;                // 0 ">>", 1 "<<", 2 "><", 3 "RND"
    alignas (32) int activeRenderer[numLanes];   // which renderer plays the lane's current step
    alignas (32) int currentStep[numLanes];
    alignas (32) float clockPhase[numLanes];     // a tick when it passes 1
    alignas (32) float clockRate[numLanes];      // clock phase per sample
    alignas (32) float direction[numLanes];      // ping-pong: non-zero forwards
    alignas (32) float laneDetune[numLanes];     // unison values of the lane
    alignas (32) float laneVolume[numLanes];
    alignas (32) float lanePan[numLanes];
    alignas (32) float lanePhase[numLanes];

    bool isStatic() const noexcept { return kindFlag == 1; }

    /** The runtime lane state back to its initial values. */
    void resetVoices() noexcept;

    /** Starts (restart) or retunes (legato) the lane of a note handed over by the zone; the lane is the
        note's `lane`. */
    void startNote (const VoiceEvent& note, float detune, float volume, float pan, float startPhase, bool restart,
                    bool unison, double processorSampleRate) noexcept;
    /** Starts the lane's active renderer on the lane's current step. */
    void startStepVoice (int lane, bool retrigger) noexcept;
    /** The crossfade gains of the lane's two renderers at a step change (or their initial values). */
    void setStepCrossfade (int lane, bool initial) noexcept;
    /** One sample of the step clocks of lanes [0, laneCount), then adds each lane's step filter offset.
        A static layer has no clock and adds nothing. */
    void advanceClock (int laneCount, double hostTempo, float* stepFilterSum) noexcept;

    /** The lane's current step, kept inside the steps in use (the editor may have removed steps since). */
    int laneStep (int lane) const noexcept;
    /** Ticks per second of a restarting lane's clock from "L.Sync", "L.Time 1", "L.Time 2" and the tempo. */
    double ticksPerSecond() const noexcept;

    // Whole-step decoding of the sequencer's normalized values.
    static int decodeMode (float mode) noexcept;            // "L.Mode": 0 to 3
    static int decodeLoopStep (float loopTo) noexcept;      // "L.Loop To" 1 to 128 as a step index 0 to 127
    static int decodeSemitones (float tune) noexcept;       // "L.Tune", "S.Tune": -48 to 48
    static int decodeWaveIndex (float wave) noexcept;       // "S.Wave": 0 to 47
    /** The value that plays waveform index (0 to 47): a little above index / 47, so that the truncating
        decode lands on it (index / 47 as a float is often just below, which would play the one before). */
    static float encodeWaveIndex (int index) noexcept;
    static int decodeStepTicks (float time) noexcept;       // "S.Time": 1 to 128 ticks
    static int decodeTimeDivision (float time) noexcept;    // "L.Time 1/2" in tempo mode: 1 to 128
    static int decodeHertzFactor (float time2) noexcept;    // "L.Time 2" in hertz mode: 1 to 1000

private:
    void changeStep (int lane) noexcept;
};

static_assert (offsetof (LayerRecord, pitchEnvelope) - offsetof (LayerRecord, volume) == 12 * sizeof (float),
               "the layer's parameter floats lie together");
static_assert (offsetof (LayerRecord, steps) % 32 == 0, "steps hold aligned lane arrays");
