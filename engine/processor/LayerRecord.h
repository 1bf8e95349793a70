#pragma once

#include "StepRecord.h"

#include <juce_audio_basics/juce_audio_basics.h>

struct WaveformRecord;
class VoiceRenderer;

/** One layer of a zone: static (plays step 0) or sequenced (steps through its steps), the storage of its
    layer parameters (normalized) and the runtime state its renderers and step sequencer keep. */
struct alignas (32) LayerRecord
{
    static constexpr int maxSteps = 128;
    static constexpr int numLanes = StepRecord::numLanes;

    juce::uint8 kindFlag = 1;   // 1 static, 0 sequenced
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
    float mode = 0.0f;           // "L.Mode"
    float sync = 1.0f;           // "L.Sync"
    float time1 = 1.0f;          // "L.Time 1"
    float time2 = 1.0f;          // "L.Time 2"
    float mergeType = 0.0f;      // "L.Add": add to or multiply with the previous layer
    float pitchEnvelope = 0.5f;  // "L.PEnv"

    // Runtime state, not saved.
    double sequencerSampleRate = 44100.0;
    double sequencerTempo = 120.0;
    VoiceRenderer* renderers[2] {};   // one for a static layer, two for a sequenced one; not owned
    juce::Random random;
    juce::MidiMessage laneNotes[numLanes];
    WaveformRecord* zoneWaveforms = nullptr;   // the zone's waveform slots

    bool isStatic() const noexcept { return kindFlag == 1; }
};

static_assert (offsetof (LayerRecord, pitchEnvelope) - offsetof (LayerRecord, volume) == 12 * sizeof (float),
               "the layer's parameter floats lie together");
static_assert (offsetof (LayerRecord, steps) % 32 == 0, "steps hold aligned lane arrays");
