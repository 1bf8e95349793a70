#pragma once

#include <cstddef>

/** One step of a layer: the storage of its eight step parameters (normalized), then per-lane runtime state
    of the step sequencer. Plain data; the state format and the renderer rely on the field positions. */
struct alignas (32) StepRecord
{
    static constexpr int numLanes = 32;

    float volume = 1.0f;            // "S.Vol"
    float pan = 0.5f;               // "S.Pan"
    float fine = 0.5f;              // "S.Fine"
    float crossfade = 0.0f;         // "S.XFade"
    float tune = 0.5f;              // "S.Tune"
    float time = 1.0f / 128.0f;     // "S.Time"
    float wave = 0.0f;              // "S.Wave" (and "L.Wave" for step 0)
    float filter = 0.5f;            // "S.Filter"

    alignas (32) int tickCount[numLanes] {};

    float* parameterStorage() noexcept { return &volume; }
};

static_assert (offsetof (StepRecord, volume) == 0 && offsetof (StepRecord, pan) == 4
               && offsetof (StepRecord, fine) == 8 && offsetof (StepRecord, crossfade) == 12
               && offsetof (StepRecord, tune) == 16 && offsetof (StepRecord, time) == 20
               && offsetof (StepRecord, wave) == 24 && offsetof (StepRecord, filter) == 28,
               "the eight step floats lie in this order");
static_assert (offsetof (StepRecord, tickCount) == 32 && sizeof (StepRecord) == 160, "step layout");
