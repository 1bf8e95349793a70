// AudioEffectX: AudioEffect with the VST 2.x extensions our effects use (identity strings, canDo, category,
// pins, speaker arrangement, tail, bypass, host queries). See AudioEffect.h for how a plug-in is made.
//
// Private tempo opcode: hosts of this product send kEffPrivateTempoOpcode (999) with the tempo in beats per
// minute in the float argument. The layer answers 0 for it; an effect that follows the tempo overrides
//     VstIntPtr dispatcher (VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override
// handles that opcode and passes every other one to AudioEffectX::dispatcher.
#pragma once

#include "AudioEffect.h"

constexpr VstInt32 kEffPrivateTempoOpcode = 999;

class AudioEffectX : public AudioEffect
{
public:
    AudioEffectX (audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
    ~AudioEffectX() override;

    VstIntPtr dispatcher (VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

    // Identity: text buffers hold at least kScratchTextSize bytes; the layer cuts the result to
    // kVstMaxEffectNameLen / kVstMaxVendorStrLen / kVstMaxProductStrLen characters. Return true when written.
    virtual bool getEffectName (char* name) { return false; }
    virtual bool getVendorString (char* text) { return false; }
    virtual bool getProductString (char* text) { return false; }
    virtual VstInt32 getVendorVersion() { return 0; }
    virtual VstInt32 getVstVersion() { return kVstVersion; }
    virtual VstPlugCategory getPlugCategory();

    // 1 = can do, -1 = cannot, 0 = don't know.
    virtual VstInt32 canDo (char* text) { return 0; }

    virtual bool getProgramNameIndexed (VstInt32 category, VstInt32 index, char* text) { return false; }
    virtual bool canParameterBeAutomated (VstInt32 index) { return true; }
    virtual bool string2parameter (VstInt32 index, char* text) { return false; }
    virtual bool getInputProperties (VstInt32 index, VstPinProperties* properties) { return false; }
    virtual bool getOutputProperties (VstInt32 index, VstPinProperties* properties) { return false; }
    virtual bool setSpeakerArrangement (VstSpeakerArrangement* input, VstSpeakerArrangement* output) { return false; }
    virtual bool getSpeakerArrangement (VstSpeakerArrangement** input, VstSpeakerArrangement** output);
    virtual bool setBypass (bool onOff) { return false; }
    virtual bool setProcessPrecision (VstInt32 precision) { return false; }
    virtual VstInt32 getGetTailSize() { return 0; }
    virtual VstInt32 processEvents (VstEvents* events) { return 0; }
    virtual VstInt32 startProcess() { return 0; }
    virtual VstInt32 stopProcess() { return 0; }
    virtual VstIntPtr vendorSpecific (VstInt32 index, VstIntPtr value, void* ptr, float opt) { return 0; }

    // Set-up.
    virtual void isSynth (bool state = true) { setFlag (effFlagsIsSynth, state); }
    virtual void noTail (bool state = true) { setFlag (effFlagsNoSoundInStop, state); }
    virtual void canMono (bool state = true) { setFlag (effFlagsCanMono, state); }

    // Host queries and notifications.
    virtual double updateSampleRate();      // asks the host; keeps and returns its rate (or the old one)
    virtual VstInt32 updateBlockSize();     // likewise for the block size
    virtual bool updateDisplay();           // the host re-reads names and values
    virtual bool ioChanged();               // the host re-reads pins and initial delay
    virtual bool beginEdit (VstInt32 index);
    virtual bool endEdit (VstInt32 index);
    virtual VstInt32 canHostDo (char* text);
    virtual VstTimeInfo* getTimeInfo (VstInt32 filter);
    virtual bool getHostVendorString (char* text);   // text: kVstMaxVendorStrLen + 1 bytes
    virtual bool getHostProductString (char* text);  // text: kVstMaxProductStrLen + 1 bytes
    virtual VstInt32 getHostVendorVersion();
};
