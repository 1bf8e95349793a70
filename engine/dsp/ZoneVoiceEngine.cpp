/*
 * Holds the settings that one zone's renderers share and brings them up to date for each block.
 * Every renderer made here gets a pointer back to this object, through which it can reach them. An
 * update first compares the rate and voice count with the stored ones and resets the renderers on
 * a change, then stores the value pointers and derives the oversampling and glide coefficient.
 */
#include "ZoneVoiceEngine.h"

#include "StepDecode.h"
#include "VoiceRenderer.h"

ZoneVoiceEngine::~ZoneVoiceEngine()
{
    deleteRenderers();
}

VoiceRenderer* ZoneVoiceEngine::addRenderer()
{
    renderers.reserve (renderers.size() + 1);   // so push_back cannot throw and leak the renderer
    auto* renderer = new VoiceRenderer();
    renderer->engine = this;
    renderers.push_back (renderer);
    return renderer;
}

void ZoneVoiceEngine::deleteRenderers() noexcept
{
    for (auto* renderer : renderers)
        delete renderer;
    // Emptied so that the destructor, which calls this again, does not delete the same renderers
    // twice.
    renderers.clear();
}

void ZoneVoiceEngine::update (float newSampleRate, int newVoiceCount, const float* fine, const float* bend,
                              const float* glide, const float* bendCurrent, float quality) noexcept
{
    bool reset = false;
    if (sampleRate != newSampleRate)
    {
        sampleRate = newSampleRate;
        reset = true;
    }
    if (voiceCount != newVoiceCount)
    {
        voiceCount = newVoiceCount;
        reset = true;
    }
    if (reset)
        for (auto* renderer : renderers)
            renderer->resetVoices();

    fineValue = fine;
    bendRange = bend;
    glideValue = glide;
    bendValue = bendCurrent;
    oversampling = oversamplingFor (quality, oversampling);

    // Glide 0 or a null pointer keeps the last coefficient. At 0.5, open is 0.051, fc 20.8 Hz and
    // the coefficient about 0.00296 at 44100 Hz.
    if (glide != nullptr && *glide > 0.0f)
    {
        // A one-pole step of 2 pi fc / rate, fc = 8000 (0.101 - 0.1 g)^2 Hz: 81.6 Hz near 0, 0.008 Hz at 1.
        const double open = 1.0 - (0.1 * (double) *glide + 0.9 - 0.001);
        glideCoefficient = (float) (6.28319 / (double) sampleRate * open * open * 8000.0);
    }
}

int ZoneVoiceEngine::oversamplingFor (float quality, int current) noexcept
{
    if (! (quality > -10.0f && quality < 10.0f))   // also not a number: no choice, and no integer to convert to
        return current;
    // Quality 0 gives 8 and 1 gives 64; a step outside 0 to 3, such as 6 from quality 2, keeps the
    // current factor.
    switch (StepDecode::truncate ((double) quality * 3.0))
    {
        case 0:  return 8;
        case 1:  return 16;
        case 2:  return 32;
        case 3:  return 64;
        default: return current;
    }
}
