/*
 * Wraps the Maximizer as a stereo VST effect with threshold, output and link parameters, each held
 * as 0 to 1. Setters don't touch the Maximizer: they store the converted value and then mark the
 * change with a counter or flag. Each processReplacing call first has applyPending pass on what
 * changed, then runs the audio, so the Maximizer is altered between blocks and not within one. The
 * constructor is the exception and sets it up directly.
 */
#include "Pressa.h"

#include "LimiterLookAhead.h"
#include "LimiterSampleRate.h"

#include <cmath>
#include <cstdio>

#if defined(__SSE__)
 #include <xmmintrin.h>
#endif

namespace
{
// Denormals are flushed for the block (a long silence must not slow the limiter down), then the host's
// floating-point mode is restored.
struct ScopedFlushDenormals
{
#if defined(__SSE__)
    // Sets two SSE control bits: 0x8000 flushes denormal results to zero, 0x0040 reads denormal
    // inputs as zero.
    ScopedFlushDenormals() noexcept : saved (_mm_getcsr()) { _mm_setcsr (saved | 0x8040u); }
    ~ScopedFlushDenormals() { _mm_setcsr (saved); }
    unsigned int saved;
#endif
};

float clampNormalised (float value) noexcept
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

const char* const kParameterNames[Pressa::kNumParams] = { "Thresh", "Output", "Fader Link" };
} // namespace

Pressa::Pressa (audioMasterCallback audioMaster)
    : AudioEffectX (audioMaster, 1, kNumParams)
{
    setNumInputs (2);
    setNumOutputs (2);
    setUniqueID (CCONST ('P', 'r', 'S', 'L'));
    canProcessReplacing();
    canDoubleReplacing (false);
    canMono();
    setEffectVersion (getVendorVersion());

    updateSampleRate();
    // The rate must be set before getLatency is read, since it determines the look-ahead: 44100 Hz
    // gives 55 samples.
    maximizer.setSampleRate (getSampleRate());
    setInitialDelay (maximizer.getLatency());
    sampleRateChanged = false;

    // The link goes off first, so that setting the threshold neither moves the output nor notifies
    // the host during construction.
    setParameter (kFaderLink, 0.0f);
    setParameter (kThresh, 1.0f);
    setParameter (kOutput, 1.0f);
    applyPending(); // no audio thread yet: the Maximizer starts with the defaults
    isSynth (false);
}

Pressa::~Pressa() = default;

// Turns 0..1 into tenths of a dB below full scale; the extra 0.5 makes the truncating cast round.
// 1.0 gives 0, 0.5 gives 150 and 0 gives 300.
int16_t Pressa::tenthsFor (float value) noexcept
{
    return (int16_t) (300.5 - (double) (value * 300.0f));
}

void Pressa::setParameter (VstInt32 index, float value)
{
    // A NaN would pass through clampNormalised, as both its comparisons are false, and then reach
    // an integer cast.
    if (std::isnan (value))
        return;
    value = clampNormalised (value);

    switch (index)
    {
        case kOutput:
            outputParam = value;
            // The value is stored before its counter goes up; applyPending reads them in the
            // opposite order, so a change arriving in between is picked up at the next block at
            // the latest.
            ceilingTenths = tenthsFor (value);
            ++ceilingChanges;
            break;

        case kFaderLink:
            faderLinkParam = value;
            break;

        case kThresh:
            if (faderLinkParam >= 0.5f)
            {
                // The output follows the threshold; both stop where the output reaches its end.
                const float output = outputParam;
                float delta = value - thresholdParam;
                // With threshold 0.8 and output 0.9, a request for 1.0 has its delta cut from 0.2
                // to 0.1: output ends at 1.0, threshold at 0.9.
                if (output + delta > 1.0f)
                    delta = 1.0f - output;
                else if (output + delta < 0.0f)
                    delta = -output;
                outputParam = output + delta;
                thresholdParam = thresholdParam + delta;
                // The SDK's call comes back through setParameter, whose kOutput case updates the
                // ceiling, and also tells the host.
                setParameterAutomated (kOutput, outputParam);
                updateDisplay();
            }
            else
            {
                thresholdParam = value;
            }
            thresholdTenths = tenthsFor (thresholdParam);
            ++thresholdChanges;
            break;

        default:
            break;
    }
}

float Pressa::getParameter (VstInt32 index)
{
    switch (index)
    {
        case kThresh:    return thresholdParam;
        case kOutput:    return outputParam;
        case kFaderLink: return faderLinkParam;
        default:         return 0.0f;
    }
}

void Pressa::getParameterName (VstInt32 index, char* text)
{
    // Names whole ("Fader Link"); only display texts keep to the nominal 8 characters.
    copyString (text, index >= 0 && index < kNumParams ? kParameterNames[index] : "", kParamNameChars);
}

void Pressa::getParameterLabel (VstInt32 index, char* label)
{
    copyString (label, index == kThresh || index == kOutput ? "dB" : "", kVstMaxParamStrLen);
}

void Pressa::getParameterDisplay (VstInt32 index, char* text)
{
    char buffer[32] = {};
    if (index == kThresh || index == kOutput)
        std::snprintf (buffer, sizeof (buffer), "%.1f", (double) (getParameter (index) * 30.0f - 30.0f));
    else if (index == kFaderLink)
        std::snprintf (buffer, sizeof (buffer), "%s", faderLinkParam >= 0.5f ? "ON" : "OFF");
    copyString (text, buffer, kVstMaxParamStrLen);
}

void Pressa::setProgramName (char* name)
{
    copyString (programName, name, kVstMaxProgNameLen);
}

void Pressa::getProgramName (char* name)
{
    copyString (name, programName, kVstMaxProgNameLen);
}

void Pressa::setSampleRate (float rate)
{
    rate = (float) LimiterSampleRate::limit (rate); // exact: every rate it gives back is a float
    if (rate == sampleRate)
        return;
    sampleRate = rate;
    // Computed from the rate, because the Maximizer still has the old look-ahead until the next
    // block.
    setInitialDelay (LimiterLookAhead::samplesAt (rate));
    pendingSampleRate = rate;
    sampleRateChanged = true; // the Maximizer follows on the audio thread, at the next block
}

void Pressa::resume()
{
    ++resets;
}

void Pressa::applyPending() noexcept
{
    if (sampleRateChanged.exchange (false))
        maximizer.setSampleRate (pendingSampleRate.load());

    // Counters are compared for inequality, so several requests between two blocks lead to one
    // call with the latest value, and wrapping round does no harm.
    if (const uint32_t r = resets.load(); r != appliedResets)
    {
        appliedResets = r;
        maximizer.reset();
    }
    if (const uint32_t c = thresholdChanges.load(); c != appliedThresholdChanges)
    {
        appliedThresholdChanges = c;
        maximizer.setThreshold (thresholdTenths.load());
    }
    if (const uint32_t c = ceilingChanges.load(); c != appliedCeilingChanges)
    {
        appliedCeilingChanges = c;
        maximizer.setCeiling (ceilingTenths.load());
    }
}

void Pressa::processReplacing (float** inputs, float** outputs, VstInt32 sampleFrames)
{
    ScopedFlushDenormals flush;
    // Runs before the early return, so an empty block still applies waiting changes.
    applyPending();
    if (sampleFrames <= 0 || inputs[0] == nullptr || inputs[1] == nullptr || outputs[0] == nullptr
        || outputs[1] == nullptr)
        return;
    maximizer.process (inputs[0], inputs[1], outputs[0], outputs[1], sampleFrames);
}

bool Pressa::getEffectName (char* name)
{
    copyString (name, sizeof (void*) == 8 ? "PressaLite 64bit" : "PressaLite", kVstMaxEffectNameLen);
    return true;
}

bool Pressa::getProductString (char* text)
{
    copyString (text, "PressaLite", kVstMaxProductStrLen);
    return true;
}

bool Pressa::getVendorString (char* text)
{
    copyString (text, "Limiter Lab", kVstMaxVendorStrLen);
    return true;
}

// The constructor passes this value to setEffectVersion too, which keeps both reported versions
// equal.
VstInt32 Pressa::getVendorVersion()
{
    return 1200;
}
