/*
 * Adapts a ReverbProcessor to the VST2 calls of a host. Parameter values live in the processor
 * alone, while names are copied here once at construction, and the identity answers the host's
 * questions about name, vendor and version. Audio goes straight to the processor with denormals
 * flushed for the length of the block.
 */
#include "KvEffect.h"

#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace
{
    // Denormal arithmetic in a decaying tail costs many times the normal rate: flush it for the block.
    class ScopedFlushToZero
    {
    public:
        ScopedFlushToZero()
        {
#if defined(__SSE__)
            saved = _mm_getcsr();
            // 0x8040 is bit 15 (flush-to-zero) plus bit 6 (denormals-are-zero); the other control
            // bits stay as the host set them.
            _mm_setcsr (saved | 0x8040u);   // flush-to-zero and denormals-are-zero
#endif
        }
        ~ScopedFlushToZero()
        {
#if defined(__SSE__)
            // The register belongs to the calling thread, so the host's floating-point mode has to
            // come back on every way out.
            _mm_setcsr (saved);
#endif
        }

    private:
        unsigned int saved = 0;
    };

    const char* const pastTheLast = "    ";
}

// The base is initialised before the members, so p is still valid for the count here and is moved
// only afterwards.
KvEffect::KvEffect (audioMasterCallback audioMaster, const KvIdentity& id, std::unique_ptr<ReverbProcessor> p)
    : AudioEffectX (audioMaster, 1, p->getNumParameters()), identity (id), processor (std::move (p))
{
    setNumInputs (2);
    setNumOutputs (2);
    setUniqueID (identity.uniqueId);
    setEffectVersion (identity.vendorVersion);
    canProcessReplacing();

    // Cannot overrun parameterNames: the processor limits its count to maxParameters, the array's
    // size.
    for (int i = 0; i < processor->getNumParameters(); ++i)
        copyString (parameterNames[i], processor->getParameterName (i), kNameChars);
    copyString (programName, "Default", kVstMaxProgNameLen);
}

KvEffect::~KvEffect() = default;

VstIntPtr KvEffect::dispatcher (VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // The tempo arrives in opt; this opcode is handled here and does not reach the base class.
    if (opcode == kEffPrivateTempoOpcode)
    {
        processor->setTempo (opt);
        return 0;
    }
    return AudioEffectX::dispatcher (opcode, index, value, ptr, opt);
}

void KvEffect::setParameter (VstInt32 index, float value)
{
    processor->setParameter (index, value);
}

float KvEffect::getParameter (VstInt32 index)
{
    return processor->getParameter (index);
}

void KvEffect::getParameterName (VstInt32 index, char* text)
{
    copyString (text, index >= 0 && index < numParams ? parameterNames[index] : pastTheLast, kNameChars);
}

void KvEffect::getParameterLabel (VstInt32, char* label)
{
    *label = 0;
}

void KvEffect::getParameterDisplay (VstInt32 index, char* text)
{
    // The range check comes first, so getParameterText sees only valid indices; when it returns
    // false, the stored 0..1 value is shown as a number.
    if (index < 0 || index >= numParams)
        copyString (text, pastTheLast, kNameChars);
    else if (! processor->getParameterText (index, text, kNameChars))
        float2string (processor->getParameter (index), text, kNameChars);
}

void KvEffect::setProgramName (char* name)
{
    copyString (programName, name, kVstMaxProgNameLen);
}

void KvEffect::getProgramName (char* name)
{
    copyString (name, programName, kVstMaxProgNameLen);
}

void KvEffect::setSampleRate (float newSampleRate)
{
    AudioEffectX::setSampleRate (newSampleRate);
    processor->setSampleRate (newSampleRate);
}

void KvEffect::suspend()
{
    processor->reset();
}

void KvEffect::processReplacing (float** inputs, float** outputs, VstInt32 sampleFrames)
{
    // On a missing buffer or an empty block the outputs are left untouched.
    if (inputs == nullptr || outputs == nullptr || sampleFrames <= 0)
        return;
    if (inputs[0] == nullptr || inputs[1] == nullptr || outputs[0] == nullptr || outputs[1] == nullptr)
        return;
    ScopedFlushToZero flush;
    processor->process (inputs[0], inputs[1], outputs[0], outputs[1], sampleFrames);
}

bool KvEffect::getEffectName (char* name)
{
    copyString (name, identity.effectName, kVstMaxEffectNameLen);
    return true;
}

bool KvEffect::getVendorString (char* text)
{
    copyString (text, identity.vendor, kVstMaxVendorStrLen);
    return true;
}

bool KvEffect::getProductString (char* text)
{
    copyString (text, identity.effectName, kVstMaxProductStrLen);
    return true;
}

VstInt32 KvEffect::getVendorVersion()
{
    return identity.vendorVersion;
}

VstPlugCategory KvEffect::getPlugCategory()
{
    return identity.category;
}
