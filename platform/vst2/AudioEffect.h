// AudioEffect: the base of our VST2 effect plug-ins, on the binary interface of <pluginterfaces/vst2.x/aeffect.h>
// (FST plus the real values, see compat/). No JUCE here: an effect library links mirvo_effect_base alone.
//
// How a plug-in uses it
//   - Derive from AudioEffectX (AudioEffectX.h), call its constructor with the host callback, the number of
//     programs and parameters, then the set-up calls (setNumInputs, setNumOutputs, setUniqueID,
//     canProcessReplacing, canMono, setInitialDelay, ...), and override what the plug-in does.
//   - Define the factory the entry point calls, once per library:
//         AudioEffect* createEffectInstance (audioMasterCallback audioMaster);
//     It returns `new MyEffect (audioMaster)`; the host owns the object through its AEffect and the layer
//     deletes it on effClose (after close()).
//   - The layer defines the entry point VSTPluginMain (exported also as "main", at the same address).
//   - Build the library with the CMake function in platform/vst2/MirvoVst2Effect.cmake:
//         mirvo_add_vst2_effect (<target> OUTPUT_NAME <name> OUTPUT_DIR <dir> SOURCES <files...>)
//     which makes "<dir>/<name>.so" (no "lib" prefix), exporting only VSTPluginMain and main.
//
// What the layer guarantees to hosts
//   - Texts the interface bounds are cut to their limit and terminated: parameter label and display
//     8 characters, parameter name kParamNameChars (hosts give room for more than the nominal 8; a plug-in
//     that wants 8 cuts its own names), program names 24, effect name 32, vendor and product 64 (each plus
//     the terminator).
//   - Interface defaults: category unknown (0) unless the effect is a synth, effIdentify answers 'NvEf',
//     effClose answers 1.
//     The plug-in's virtual writes into a scratch buffer of kScratchTextSize bytes, never into the host's.
//   - setParameter / getParameter from the host with an index outside 0..numParams-1 are ignored / give 0.
//     Name, label and display requests pass every index on, so a plug-in chooses its own text for them.
//   - Opcodes the layer does not know go to the plug-in's dispatcher override first (see AudioEffectX.h for
//     the private tempo opcode): override dispatcher, handle yours, pass the rest to the base class.
#pragma once

#include <pluginterfaces/vst2.x/aeffectx.h>

class AudioEffect
{
public:
    AudioEffect (audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
    virtual ~AudioEffect();

    AudioEffect (const AudioEffect&) = delete;
    AudioEffect& operator= (const AudioEffect&) = delete;

    // The record the host sees; its `object` points back at this.
    AEffect* getAeffect() noexcept { return &cEffect; }

    // Every host call arrives here (opcode, index, integer value, pointer, float value).
    virtual VstIntPtr dispatcher (VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    // Life cycle.
    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setSampleRate (float newSampleRate) { sampleRate = newSampleRate; }
    virtual void setBlockSize (VstInt32 newBlockSize) { blockSize = newBlockSize; }

    // Processing (replacing: outputs are overwritten; inputs and outputs may be the same buffers).
    virtual void processReplacing (float** inputs, float** outputs, VstInt32 sampleFrames) = 0;
    virtual void processDoubleReplacing (double** inputs, double** outputs, VstInt32 sampleFrames);

    // Parameters: normalised 0..1. Texts are written into a buffer of at least kScratchTextSize bytes.
    virtual void setParameter (VstInt32 index, float value) {}
    virtual float getParameter (VstInt32 index) { return 0.0f; }
    virtual void getParameterLabel (VstInt32 index, char* label) { *label = 0; }
    virtual void getParameterDisplay (VstInt32 index, char* text) { *text = 0; }
    virtual void getParameterName (VstInt32 index, char* text) { *text = 0; }

    // Programs.
    virtual void setProgram (VstInt32 program) { curProgram = program; }
    virtual VstInt32 getProgram() { return curProgram; }
    virtual void setProgramName (char* name) {}
    virtual void getProgramName (char* name) { *name = 0; }

    // Chunks (state as opaque bytes); only asked for when programsAreChunks() was set.
    virtual VstInt32 getChunk (void** data, bool isPreset = false) { return 0; }
    virtual VstInt32 setChunk (void* data, VstInt32 byteSize, bool isPreset = false) { return 0; }

    // Set-up, normally from the constructor.
    virtual void setUniqueID (VstInt32 id) { cEffect.uniqueID = id; }
    virtual void setNumInputs (VstInt32 inputs) { cEffect.numInputs = inputs; }
    virtual void setNumOutputs (VstInt32 outputs) { cEffect.numOutputs = outputs; }
    virtual void canProcessReplacing (bool state = true) { setFlag (effFlagsCanReplacing, state); }
    virtual void canDoubleReplacing (bool state = true) { setFlag (effFlagsCanDoubleReplacing, state); }
    virtual void programsAreChunks (bool state = true) { setFlag (effFlagsProgramChunks, state); }
    virtual void setInitialDelay (VstInt32 delay) { cEffect.initialDelay = delay; }
    virtual void setEffectVersion (VstInt32 version) { cEffect.version = version; }

    // What the plug-in knows of its host.
    virtual float getSampleRate() { return sampleRate; }
    virtual VstInt32 getBlockSize() { return blockSize; }
    virtual VstInt32 getMasterVersion();
    virtual VstInt32 getCurrentUniqueId();
    virtual void masterIdle();

    // Sets the parameter and tells the host it changed (so it records automation and redraws).
    virtual void setParameterAutomated (VstInt32 index, float value);

    // Display helpers: each writes at most maxLen characters plus the terminator into text.
    virtual void dB2string (float value, char* text, VstInt32 maxLen);      // linear gain as dB, "-oo" for 0
    virtual void Hz2string (float samples, char* text, VstInt32 maxLen);    // a period in samples as Hz
    virtual void ms2string (float samples, char* text, VstInt32 maxLen);    // samples as milliseconds
    virtual void float2string (float value, char* text, VstInt32 maxLen);   // "%.3f"-style, fitted to maxLen
    virtual void int2string (VstInt32 value, char* text, VstInt32 maxLen);  // decimal

    // Copies at most maxChars characters of src and terminates: dst needs maxChars + 1 bytes.
    static void copyString (char* dst, const char* src, VstInt32 maxChars) noexcept;

    // Size of the scratch buffer the plug-in's text virtuals write into.
    static constexpr int kScratchTextSize = 256;
    // Longest parameter name handed to a host: the interface's extended parameter-name length.
    static constexpr int kParamNameChars = 32;

protected:
    void setFlag (VstIntPtr flag, bool state) noexcept;
    VstIntPtr callHost (VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                        float opt = 0.0f);

    float sampleRate = 44100.0f;
    VstInt32 blockSize = 1024;
    VstInt32 numPrograms = 0;
    VstInt32 numParams = 0;
    VstInt32 curProgram = 0;
    audioMasterCallback audioMaster = nullptr;

    // The record hosts read and write, followed by the reserved tail of the published record: FST's
    // declaration stops before it, and some hosts clear or copy the whole published size.
    AEffect cEffect {};
    char cEffectReserved[56] {};

private:
    static VstIntPtr dispatchEffectClass (AEffect*, int opcode, int index, VstIntPtr value, void* ptr, float opt);
    static void processClass (AEffect*, float** inputs, float** outputs, int sampleFrames);
    static void processReplacingClass (AEffect*, float** inputs, float** outputs, int sampleFrames);
    static void processDoubleReplacingClass (AEffect*, double** inputs, double** outputs, int sampleFrames);
    static void setParameterClass (AEffect*, int index, float value);
    static float getParameterClass (AEffect*, int index);
};

// Defined by each plug-in library: creates the effect the entry point hands to the host.
AudioEffect* createEffectInstance (audioMasterCallback audioMaster);
