// Pressa: the limiter plug-in. Three parameters (Thresh, Output, Fader Link) around a Maximizer; one
// program, no editor; its initial delay is the Maximizer's look-ahead.
//
// Threads: the host may set parameters, the sample rate and resume from its own threads while audio runs.
// Those calls only record what changed (atomics); processReplacing applies it to the Maximizer at the start
// of the next block, so the Maximizer is touched by the audio thread alone and never reallocates.
#pragma once

#include "Maximizer.h"
#include "platform/vst2/AudioEffectX.h"

#include <atomic>
#include <cstdint>

class Pressa : public AudioEffectX
{
public:
    enum Parameter { kThresh = 0, kOutput = 1, kFaderLink = 2, kNumParams = 3 };

    explicit Pressa (audioMasterCallback audioMaster);
    ~Pressa() override;

    void setParameter (VstInt32 index, float value) override;
    float getParameter (VstInt32 index) override;
    void getParameterName (VstInt32 index, char* text) override;
    void getParameterLabel (VstInt32 index, char* label) override;
    void getParameterDisplay (VstInt32 index, char* text) override;

    void setProgramName (char* name) override;
    void getProgramName (char* name) override;

    void setSampleRate (float rate) override;
    void resume() override;
    void processReplacing (float** inputs, float** outputs, VstInt32 sampleFrames) override;

    bool getEffectName (char* name) override;
    bool getProductString (char* text) override;
    bool getVendorString (char* text) override;
    VstInt32 getVendorVersion() override;

    // What was last handed (or is about to be handed) to the Maximizer.
    int16_t getThresholdTenths() const noexcept { return thresholdTenths.load(); }
    int16_t getCeilingTenths() const noexcept { return ceilingTenths.load(); }

    // Tenths of a dB below full scale for a normalised value.
    static int16_t tenthsFor (float value) noexcept;

private:
    void applyPending() noexcept;

    Maximizer maximizer;

    std::atomic<float> thresholdParam { 1.0f }, outputParam { 1.0f }, faderLinkParam { 0.0f };
    std::atomic<int16_t> thresholdTenths { 0 }, ceilingTenths { 0 };
    char programName[kVstMaxProgNameLen + 1] = "Default";

    // Changes waiting for the audio thread. Each counter moves on every host call, so a value set twice
    // is applied again, as the Maximizer's own state expects.
    std::atomic<uint32_t> thresholdChanges { 0 }, ceilingChanges { 0 }, resets { 0 };
    uint32_t appliedThresholdChanges = 0, appliedCeilingChanges = 0, appliedResets = 0;
    std::atomic<float> pendingSampleRate { 44100.0f };
    std::atomic<bool> sampleRateChanged { false };
};
