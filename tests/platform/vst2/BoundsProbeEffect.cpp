// A test effect that answers every text request with more than the interface allows, remembers the tempo
// sent with the private opcode and doubles its input, so tests can see what the layer does with it.
#include "platform/vst2/AudioEffectX.h"

#include <cstring>

namespace
{
// 88 characters, so each copy of it takes 89 bytes with the closing NUL.
const char* const kTooLong = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

class BoundsProbeEffect : public AudioEffectX
{
public:
    // The two parameters match the two slots of values, and the two channels match the fixed loop
    // in processReplacing.
    explicit BoundsProbeEffect (audioMasterCallback master) : AudioEffectX (master, 2, 2)
    {
        setNumInputs (2);
        setNumOutputs (2);
        setUniqueID (CCONST ('M', 't', 'B', 'P'));
        canProcessReplacing();
        // The program name is too long from the start, so getProgramName gives an overlong answer
        // until setProgramName replaces it.
        std::strcpy (programName, kTooLong);
    }

    VstIntPtr dispatcher (VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override
    {
        // Caught before the base class sees it; every other opcode takes the normal path through
        // AudioEffectX.
        if (opcode == kEffPrivateTempoOpcode)
        {
            // The tempo travels in the float argument; index, value and ptr are ignored.
            tempo = opt;
            return 1;
        }
        return AudioEffectX::dispatcher (opcode, index, value, ptr, opt);
    }

    void setParameter (VstInt32 index, float value) override { values[index] = value; }
    // Parameter 1 is the window onto the stored tempo: after a tempo of 120 it reads 0.12. A value
    // set for parameter 1 is stored but not read back here.
    float getParameter (VstInt32 index) override { return index == 1 ? tempo / 1000.0f : values[index]; }
    void getParameterName (VstInt32, char* text) override { std::strcpy (text, kTooLong); }
    void getParameterLabel (VstInt32, char* text) override { std::strcpy (text, kTooLong); }
    void getParameterDisplay (VstInt32, char* text) override { std::strcpy (text, kTooLong); }
    void setProgramName (char* name) override { std::strcpy (programName, name); }
    void getProgramName (char* name) override { std::strcpy (name, programName); }
    bool getProgramNameIndexed (VstInt32, VstInt32, char* text) override { std::strcpy (text, kTooLong); return true; }
    bool getEffectName (char* name) override { std::strcpy (name, kTooLong); return true; }
    bool getVendorString (char* text) override { std::strcpy (text, kTooLong); return true; }
    bool getProductString (char* text) override { std::strcpy (text, kTooLong); return true; }

    void processReplacing (float** inputs, float** outputs, VstInt32 frames) override
    {
        // Doubling makes processed audio easy to tell from a plain copy or from silence: 0.25
        // comes out as 0.5.
        for (int ch = 0; ch < 2; ++ch)
            for (VstInt32 i = 0; i < frames; ++i)
                outputs[ch][i] = 2.0f * inputs[ch][i];
    }

private:
    float values[2] = {};
    float tempo = 0.0f;
    char programName[kScratchTextSize] = {};
};
} // namespace

// Each call makes a new effect, and nothing here deletes it.
AudioEffect* createEffectInstance (audioMasterCallback audioMaster)
{
    return new BoundsProbeEffect (audioMaster);
}
