#pragma once

#include "DspCpu.h"
#include "VoiceEvent.h"

namespace VoiceRendererKernels
{
    struct RenderArgs;
}

struct EnvelopeBank;
struct ZoneVoiceEngine;

/** Plays single-cycle waveforms for the 32 lanes of one layer at the zone's oversampled rate: every output
    sample is `oversampling` sub-samples (8 to 64) read with 4-point Hermite interpolation. A static layer
    owns one renderer; a sequenced layer owns two and crossfades between them at step changes. The first
    renderer of a zone also keeps the zone's decimation low-pass (three Butterworth sections at 22 kHz). */
struct alignas (32) VoiceRenderer
{
    static constexpr int numLanes = 32;
    static constexpr int maxOversampling = 64;
    static constexpr float cycleLength = 1200.0f;   // a waveform cycle in read positions

    VoiceRenderer() noexcept;

    alignas (32) float crossfadeGain[numLanes];
    alignas (32) float crossfadeStep[numLanes];
    alignas (32) float currentIncrement[numLanes];   // read positions per sub-sample
    alignas (32) float targetIncrement[numLanes];    // currentIncrement glides to it
    alignas (32) float voiceGain[numLanes];
    alignas (32) float subLeft[maxOversampling][numLanes];
    alignas (32) float subRight[maxOversampling][numLanes];
    alignas (32) float leftGain[numLanes];
    alignas (32) float rightGain[numLanes];
    alignas (32) float phase[numLanes];              // 0 to cycleLength: reads n + 3 stay within 1203
    alignas (32) float phaseCarry[numLanes];         // rounding the float phase lost, added back next sub-sample
    alignas (32) float fineA[numLanes];              // layer and step fine value, 0.5 none
    alignas (32) float fineB[numLanes];              // unison detune, 0.5 none
    alignas (32) float frequency[numLanes];          // Hz, last computed
    alignas (32) float pitchEnvelopeValue[numLanes];
    int note[numLanes];
    const float* wave[numLanes];                     // the samples each lane reads
    const float* pitchEnvelopeAmount = nullptr;      // the layer's "L.PEnv"
    const float* aFrequency = nullptr;               // tuning reference, 440 Hz by default
    ZoneVoiceEngine* engine = nullptr;
    int pitchCounter = 0;                            // samples since the last frequency update, 0 to 100
    bool crossfadeActive = false;
    bool addMode = true;                             // false: multiplies the layers before it (ring modulation)
    float boost = 1.0f;

    // The zone's decimation low-pass (used on the zone's first renderer): three sections, two state values
    // each, per channel and lane; coefficients a0, a1, a2, b1, b2; the rate they were made for.
    alignas (32) float decimationState[2][3][2][numLanes];
    float decimationCoefficients[5] {};
    float decimationRate = 0.0f;

    /** Every lane back to rest: no phase, no increment, note 60, cleared sub-samples and decimation state. */
    void resetVoices() noexcept;

    /** On the zone's first renderer: the lane's decimation low-pass back to rest, so a note restarting the
        lane does not begin with the ringing of what the lane played before. */
    void clearDecimation (int lane) noexcept;

    /** Sets one lane up for a note; a retriggered note restarts its phase, a legato one continues it. */
    void startVoice (int lane, const VoiceEvent& note, float gain, float pan, const float* wave, float fineA,
                     float startPhase, bool retrigger, float fineB) noexcept;

    /** Decodes the layer's merge type ("L.Add") into addMode and boost. */
    void setMergeType (float mergeType) noexcept;

    /** Before each sample: every 101 samples recomputes the frequencies and increments of the lanes below
        the voice count from the pitch bank's outputs. */
    void updateFrequencies (const EnvelopeBank& pitchBank) noexcept;
    /** The same from the pitch envelope outputs of the 32 lanes. */
    void updateFrequencies (const float* pitchOutputs) noexcept;
    /** The lane's frequency in Hz from its note, the tuning reference, the fine values, the pitch bend and the
        pitch envelope. */
    double computeFrequency (int lane) const noexcept;
    /** The lane's target increment (and current one without glide) from its frequency. */
    void updateIncrement (int lane) noexcept;

    /** Sub-samples per sample of the zone (8 without an engine), within 1 to maxOversampling. */
    int subSampleCount() const noexcept;

    /** Renders one sample's sub-samples of lanes [firstLane, firstLane + laneCount) into subLeft and subRight.
        firstLane starts a kernel group (a multiple of 8 serves every width). */
    void render (DspCpu::Width width, int laneCount, int firstLane = 0) noexcept;

    /** render() and mergeInto() of a layer with this renderer alone, in one pass: the sub-samples go into the
        taps as they are written. firstLayer: no layer was merged into the taps yet, so they need not have been
        cleared (a multiplying first layer clears them, as it multiplies silence). */
    void renderInto (float (*tapLeft)[numLanes], float (*tapRight)[numLanes], bool firstLayer, DspCpu::Width width,
                     int laneCount, int firstLane = 0) noexcept;

    /** What a render does to lanes it leaves out, which are silent until a note restarts them: their glide
        moves on, as the note the restart brings glides from where it has got to. */
    void skipLanes (int laneCount, int firstLane) noexcept;

    /** Adds (or multiplies) this layer's output, with the second renderer of a sequenced layer summed in,
        into the zone's taps. */
    void mergeInto (float (*tapLeft)[numLanes], float (*tapRight)[numLanes], const VoiceRenderer* second,
                    DspCpu::Width width, int laneCount, int firstLane = 0) const noexcept;

    /** The taps of sub-samples [0, subSamples) and lanes [firstLane, firstLane + laneCount) back to 0, before
        the first layer. */
    static void clearTaps (float (*tapLeft)[numLanes], float (*tapRight)[numLanes], int subSamples, int laneCount,
                           int firstLane = 0) noexcept;

    /** On the zone's first renderer: low-passes every lane's taps in place and keeps the last sub-sample of
        each lane in laneLeft and laneRight. Redesigns the low-pass when the oversampled rate changed. */
    void decimate (float (*tapLeft)[numLanes], float (*tapRight)[numLanes], float* laneLeft, float* laneRight,
                   DspCpu::Width width, int laneCount, int firstLane = 0) noexcept;

private:
    VoiceRendererKernels::RenderArgs renderArgs (DspCpu::Width width, int laneCount, int firstLane) const noexcept;
    bool glides() const noexcept;
    void runRender (DspCpu::Width width, const VoiceRendererKernels::RenderArgs& args) noexcept;
};

/** The renderer's per-lane kernels: the plain reference and the vector forms, which compute the same values
    for lanes [firstLane, firstLane + laneCount) (both multiples of 4, or of 8 for AVX). */
namespace VoiceRendererKernels
{
    /** What a render does with the taps as it writes each sub-sample s of a lane (the merge of one layer):
        nothing; tap = 0 + s x boost (the first adding layer, taps not cleared); tap += s x boost; or
        tap = tap x s x boost. Every width takes these operations in this order, so all give the same taps
        for the same sub-samples. */
    enum class Merge { none, assign, add, multiply };

    struct RenderArgs
    {
        int laneCount;
        int oversampling;
        float glideCoefficient;
        bool glide;
        Merge merge = Merge::none;
        float boost = 1.0f;
        float (*tapLeft)[32] = nullptr;
        float (*tapRight)[32] = nullptr;
        int firstLane = 0;
    };
    struct MergeArgs
    {
        int laneCount;
        int subSamples;
        Merge merge;
        float boost;
        int firstLane = 0;
    };
    struct DecimateArgs
    {
        int laneCount;
        int oversampling;
        int firstLane = 0;
    };

    void renderScalar (VoiceRenderer&, const RenderArgs&) noexcept;
    void renderSse2 (VoiceRenderer&, const RenderArgs&) noexcept;
    void renderAvx (VoiceRenderer&, const RenderArgs&) noexcept;

    /** Merges a layer's sub-samples (first, plus second for a sequenced layer) into the taps. */
    void mergeScalar (float (*tap)[32], const float (*first)[32], const float (*second)[32], const MergeArgs&) noexcept;

    void decimateScalar (VoiceRenderer&, float (*tapLeft)[32], float (*tapRight)[32], const DecimateArgs&) noexcept;
    void decimateSse2 (VoiceRenderer&, float (*tapLeft)[32], float (*tapRight)[32], const DecimateArgs&) noexcept;
    void decimateAvx (VoiceRenderer&, float (*tapLeft)[32], float (*tapRight)[32], const DecimateArgs&) noexcept;
}
