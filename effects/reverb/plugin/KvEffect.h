// KvEffect: the VST2 effect class every reverb plug-in is an instance of.
#pragma once

#include "effects/reverb/dsp/ReverbProcessor.h"
#include "platform/vst2/AudioEffectX.h"

#include <memory>

// What a reverb plug-in tells its host about itself.
struct KvIdentity
{
    const char* effectName;   // also the product string
    VstInt32 uniqueId;
    const char* vendor;
    VstInt32 vendorVersion;
    VstPlugCategory category;
};

// A reverb plug-in: one program, stereo in and out, replacing processing, parameters and signal
// processing from its ReverbProcessor.
class KvEffect : public AudioEffectX
{
public:
    KvEffect (audioMasterCallback audioMaster, const KvIdentity& identity, std::unique_ptr<ReverbProcessor> processor);
    ~KvEffect() override;

    // For a library's createEffectInstance: null when the effect cannot be built (out of memory).
    template <typename Processor>
    static AudioEffect* create (audioMasterCallback audioMaster, const KvIdentity& identity) noexcept
    {
        try
        {
            return new KvEffect (audioMaster, identity, std::make_unique<Processor>());
        }
        catch (...)
        {
            return nullptr;
        }
    }

    VstIntPtr dispatcher (VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

    void setParameter (VstInt32 index, float value) override;
    float getParameter (VstInt32 index) override;
    void getParameterName (VstInt32 index, char* text) override;
    void getParameterLabel (VstInt32 index, char* label) override;
    void getParameterDisplay (VstInt32 index, char* text) override;

    void setProgramName (char* name) override;
    void getProgramName (char* name) override;

    void setSampleRate (float newSampleRate) override;
    void suspend() override;
    void processReplacing (float** inputs, float** outputs, VstInt32 sampleFrames) override;

    bool getEffectName (char* name) override;
    bool getVendorString (char* text) override;
    bool getProductString (char* text) override;
    VstInt32 getVendorVersion() override;
    VstPlugCategory getPlugCategory() override;

    static constexpr int kNameChars = 8;

private:
    KvIdentity identity;
    std::unique_ptr<ReverbProcessor> processor;
    char parameterNames[ReverbProcessor::maxParameters][kNameChars + 1] {};
    char programName[kVstMaxProgNameLen + 1] {};
};
