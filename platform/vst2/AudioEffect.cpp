/*
 * Fills the C record a host drives and turns the host's calls on it into virtual calls on the
 * effect object. The static functions at the end are what the record points to: they recover the
 * object from the record, drop calls with unusable arguments and pass the rest on. General
 * requests go through dispatcher, which picks a virtual by opcode, while audio and parameter
 * values have entries of their own. Calls the other way, from effect to host, go through callHost.
 * Closing also ends the object's life, so it has to be the host's last call.
 */
#include "AudioEffect.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// Gives nullptr for a null record and for one whose object was cleared on closing, so callers need
// one test for both.
AudioEffect* effectOf (AEffect* e) noexcept
{
    return e != nullptr ? static_cast<AudioEffect*> (e->object) : nullptr;
}

// Asks `write` for a text in a zeroed scratch buffer, then hands the host at most maxChars of it.
template <typename Write>
void answerText (void* hostBuffer, VstInt32 maxChars, Write&& write)
{
    // Without a buffer the plug-in's virtual is not called at all.
    if (hostBuffer == nullptr)
        return;
    // The zero fill means a virtual that writes nothing still yields an empty text.
    char scratch[AudioEffect::kScratchTextSize] = {};
    write (scratch);
    // Ends the text even if the virtual filled all 256 bytes, because the copy below looks for a
    // terminator.
    scratch[AudioEffect::kScratchTextSize - 1] = 0;
    AudioEffect::copyString (static_cast<char*> (hostBuffer), scratch, maxChars);
}
} // namespace

// The two counts are kept twice: the members serve the range checks here, the record's fields are
// what the host reads.
AudioEffect::AudioEffect (audioMasterCallback master, VstInt32 programs, VstInt32 params)
    : numPrograms (programs), numParams (params), audioMaster (master)
{
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = &AudioEffect::dispatchEffectClass;
    cEffect.process = &AudioEffect::processClass;
    cEffect.setParameter = &AudioEffect::setParameterClass;
    cEffect.getParameter = &AudioEffect::getParameterClass;
    cEffect.numPrograms = programs;
    cEffect.numParams = params;
    // One input, two outputs and the ID below are starting values, which a derived constructor
    // replaces through the set-up calls.
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    // Starts with no capabilities announced; canProcessReplacing and its like add their bits
    // through setFlag.
    cEffect.flags = 0;
    cEffect.initialDelay = 0;
    cEffect.float1 = 1.0f; // input/output sample ratio
    // The way back from record to object. It holds this object's own address, which is why the
    // class cannot be copied.
    cEffect.object = this;
    cEffect.uniqueID = CCONST ('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = &AudioEffect::processReplacingClass;
    cEffect.processDoubleReplacing = &AudioEffect::processDoubleReplacingClass;
}

AudioEffect::~AudioEffect() = default;

// Changes only the bits in flag, so set-up calls can come in any order without undoing each other.
void AudioEffect::setFlag (VstIntPtr flag, bool state) noexcept
{
    if (state)
        cEffect.flags |= flag;
    else
        cEffect.flags &= ~flag;
}

// Without a callback the answer is 0, which callers here treat as no answer. The record goes along
// so the host can tell which effect is asking.
VstIntPtr AudioEffect::callHost (VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return audioMaster != nullptr ? audioMaster (&cEffect, opcode, index, value, ptr, opt) : 0;
}

// The last stop for opcodes: AudioEffectX passes on what it does not handle, and what is unknown
// here too answers 0.
VstIntPtr AudioEffect::dispatcher (VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    switch (opcode)
    {
        case effOpen:  open();  return 0;
        case effClose: close(); return 1;
        case effIdentify: return CCONST ('N', 'v', 'E', 'f'); // what 1.0 hosts expect of any effect

        case effSetProgram:
            // A program outside 0..numPrograms-1 is ignored and the current one stays; with 0
            // programs none is accepted.
            if (value >= 0 && value < numPrograms)
                setProgram ((VstInt32) value);
            return 0;
        case effGetProgram:
            return getProgram();
        case effSetProgramName:
            if (ptr != nullptr)
            {
                // The plug-in gets its own terminated copy, cut to the limit, so it may change the
                // text without touching the host's memory.
                char name[kScratchTextSize] = {};
                copyString (name, static_cast<const char*> (ptr), kVstMaxProgNameLen);
                setProgramName (name);
            }
            return 0;
        case effGetProgramName:
            answerText (ptr, kVstMaxProgNameLen, [this] (char* t) { getProgramName (t); });
            return 0;

        case effGetParamLabel:
            answerText (ptr, kVstMaxParamStrLen, [this, index] (char* t) { getParameterLabel (index, t); });
            return 0;
        case effGetParamDisplay:
            answerText (ptr, kVstMaxParamStrLen, [this, index] (char* t) { getParameterDisplay (index, t); });
            return 0;
        case effGetParamName:
            answerText (ptr, kParamNameChars, [this, index] (char* t) { getParameterName (index, t); });
            return 0;

        case effSetSampleRate:
            setSampleRate (opt);
            return 0;
        case effSetBlockSize:
            setBlockSize ((VstInt32) value);
            return 0;
        case effMainsChanged:
            if (value != 0)
                resume();
            else
                suspend();
            return 0;

        case effGetChunk:
            // A non-zero index asks for one program (isPreset), zero for the whole bank. The
            // result is passed to the host unchanged.
            return ptr != nullptr ? getChunk (static_cast<void**> (ptr), index != 0) : 0;
        case effSetChunk:
            return ptr != nullptr ? setChunk (ptr, (VstInt32) value, index != 0) : 0;

        default:
            return 0;
    }
}

void AudioEffect::processDoubleReplacing (double**, double** outputs, VstInt32 sampleFrames)
{
    // Only reached when a host ignores the missing canDoubleReplacing flag: answer silence.
    if (outputs == nullptr || sampleFrames <= 0)
        return;
    // The channel count comes from the record, so it follows setNumOutputs. Zero bytes read as 0.0
    // in a double.
    for (VstInt32 ch = 0; ch < cEffect.numOutputs; ++ch)
        if (outputs[ch] != nullptr)
            std::memset (outputs[ch], 0, sizeof (double) * (size_t) sampleFrames);
}

VstInt32 AudioEffect::getMasterVersion()
{
    const auto version = (VstInt32) callHost (audioMasterVersion);
    return version != 0 ? version : 1; // a host that doesn't answer is a 1.0 host
}

VstInt32 AudioEffect::getCurrentUniqueId()
{
    return (VstInt32) callHost (audioMasterCurrentId);
}

void AudioEffect::masterIdle()
{
    callHost (audioMasterIdle);
}

void AudioEffect::setParameterAutomated (VstInt32 index, float value)
{
    // The value is set before the host is told, so a host that reads the parameter back during the
    // callback finds the new one. The index is not checked on this path.
    setParameter (index, value);
    callHost (audioMasterAutomate, index, 0, nullptr, value);
}

//==============================================================================
void AudioEffect::copyString (char* dst, const char* src, VstInt32 maxChars) noexcept
{
    if (dst == nullptr || maxChars < 0)
        return;
    // strnlen stops at maxChars, so src needs no terminator within that length. A null src gives
    // an empty text.
    const size_t n = src != nullptr ? strnlen (src, (size_t) maxChars) : 0;
    if (n > 0)
        std::memcpy (dst, src, n);
    dst[n] = 0;
}

void AudioEffect::float2string (float value, char* text, VstInt32 maxLen)
{
    // As many decimals as fit (at most six), so a normalised value reads "0.500000" in eight characters.
    if (! std::isfinite (value))
    {
        copyString (text, std::isnan (value) ? "NaN" : (value > 0 ? "+oo" : "-oo"), maxLen);
        return;
    }
    // The largest float has 39 digits before the point, so sign, point and six decimals still fit
    // well within this buffer.
    char buffer[kScratchTextSize];
    // Drops one decimal at a time until the text fits. With maxLen 8, 1234.5 needs 11 characters
    // at six decimals and fits at three as "1234.500"; 1e9 needs ten even with none and ends as
    // "Huge!".
    for (int decimals = 6; decimals >= 0; --decimals)
    {
        const int n = std::snprintf (buffer, sizeof (buffer), "%.*f", decimals, (double) value);
        if (n >= 0 && n <= maxLen)
        {
            copyString (text, buffer, maxLen);
            return;
        }
    }
    copyString (text, "Huge!", maxLen);
}

void AudioEffect::int2string (VstInt32 value, char* text, VstInt32 maxLen)
{
    char buffer[32];
    const int n = std::snprintf (buffer, sizeof (buffer), "%d", (int) value);
    // A number too long is replaced, not cut, since cut digits would read as a different value:
    // 123456789 with maxLen 8 gives "Huge!".
    copyString (text, n <= maxLen ? buffer : "Huge!", maxLen);
}

// A gain of 0.5 is about -6.0206 dB and reads "-6.02060" in eight characters. Zero and negative
// gains have no logarithm and read "-oo".
void AudioEffect::dB2string (float value, char* text, VstInt32 maxLen)
{
    if (value <= 0.0f)
        copyString (text, "-oo", maxLen);
    else
        float2string ((float) (20.0 * std::log10 ((double) value)), text, maxLen);
}

// A period of 100 samples at 44100 gives 441 Hz. Zero is answered as 0 to avoid the division.
void AudioEffect::Hz2string (float samples, char* text, VstInt32 maxLen)
{
    if (samples == 0.0f)
        float2string (0.0f, text, maxLen);
    else
        float2string (sampleRate / samples, text, maxLen);
}

// 441 samples at 44100 give 10 ms; a sample rate that is not positive gives 0.
void AudioEffect::ms2string (float samples, char* text, VstInt32 maxLen)
{
    float2string (sampleRate > 0.0f ? samples * 1000.0f / sampleRate : 0.0f, text, maxLen);
}

//==============================================================================
VstIntPtr AudioEffect::dispatchEffectClass (AEffect* e, int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    auto* effect = effectOf (e);
    if (effect == nullptr)
        return 0;
    const VstIntPtr result = effect->dispatcher (opcode, index, value, ptr, opt);
    // Deletion follows the dispatcher, which has run close() by then unless an override kept the
    // opcode to itself.
    if (opcode == effClose)
    {
        // Must come before the delete: the record is a member of the effect, so e points into
        // freed memory afterwards. The result was saved above for the same reason.
        e->object = nullptr;
        delete effect;
    }
    return result;
}

void AudioEffect::processClass (AEffect* e, float** inputs, float** outputs, int sampleFrames)
{
    // The accumulating call of 1.0 hosts: answered with replacing output (2.4 hosts use processReplacing).
    processReplacingClass (e, inputs, outputs, sampleFrames);
}

void AudioEffect::processReplacingClass (AEffect* e, float** inputs, float** outputs, int sampleFrames)
{
    // Empty blocks and null channel arrays stop here, so a plug-in's processReplacing can rely on
    // at least one frame. Single channel pointers are not checked.
    if (auto* effect = effectOf (e); effect != nullptr && inputs != nullptr && outputs != nullptr && sampleFrames > 0)
        effect->processReplacing (inputs, outputs, sampleFrames);
}

void AudioEffect::processDoubleReplacingClass (AEffect* e, double** inputs, double** outputs, int sampleFrames)
{
    if (auto* effect = effectOf (e); effect != nullptr && inputs != nullptr && outputs != nullptr && sampleFrames > 0)
        effect->processDoubleReplacing (inputs, outputs, sampleFrames);
}

void AudioEffect::setParameterClass (AEffect* e, int index, float value)
{
    // With three parameters, indexes 0 to 2 pass. Plug-in code that calls setParameter directly
    // skips this check.
    if (auto* effect = effectOf (e); effect != nullptr && index >= 0 && index < effect->numParams)
        effect->setParameter (index, value);
}

float AudioEffect::getParameterClass (AEffect* e, int index)
{
    if (auto* effect = effectOf (e); effect != nullptr && index >= 0 && index < effect->numParams)
        return effect->getParameter (index);
    return 0.0f;
}
