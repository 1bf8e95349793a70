#pragma once

#include <vector>

struct VoiceRenderer;

/** What the renderers of one zone share: the sample rate and voice count they were reset for, the
    oversampling ("Quality"), the glide coefficient and the zone's tuning values, and the renderers of the
    zone's layers, which it owns. */
struct ZoneVoiceEngine
{
    ZoneVoiceEngine() = default;
    ~ZoneVoiceEngine();
    ZoneVoiceEngine (const ZoneVoiceEngine&) = delete;
    ZoneVoiceEngine& operator= (const ZoneVoiceEngine&) = delete;

    float sampleRate = 44100.0f;
    const float* fineValue = nullptr;     // "M.Fine"
    const float* bendRange = nullptr;     // "Pitch Bend"
    const float* bendValue = nullptr;     // the smoothed pitch wheel, -1 to 1
    const float* glideValue = nullptr;    // "Glide"
    float glideCoefficient = 0.0f;
    std::vector<VoiceRenderer*> renderers;
    int oversampling = 8;
    int voiceCount = 32;

    /** A new renderer owned by the engine, its lanes at rest (allocated off the audio thread). */
    VoiceRenderer* addRenderer();
    void deleteRenderers() noexcept;
    bool isActive() const noexcept   { return ! renderers.empty(); }

    /** Per block: resets the renderers when the rate or voice count changed, points at the zone values and
        takes the oversampling from "Quality" and the glide coefficient from "Glide". */
    void update (float newSampleRate, int newVoiceCount, const float* fine, const float* bend, const float* glide,
                 const float* bendCurrent, float quality) noexcept;

    /** Sub-samples per sample for a normalized "Quality" value (8, 16, 32, 64), or the current one. */
    static int oversamplingFor (float quality, int current) noexcept;
};
