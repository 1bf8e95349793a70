// A test effect that, like many plug-ins, sizes its scratch buffer for the block size the host announces and
// uses it for every block. Built with AddressSanitizer: a host that announces less than it sends overruns it.
#include "platform/vst2/AudioEffectX.h"

#include <cstddef>
#include <memory>

namespace
{
class ScratchProbeEffect : public AudioEffectX
{
public:
    explicit ScratchProbeEffect (audioMasterCallback master) : AudioEffectX (master, 1, 0)
    {
        setNumInputs (2);
        setNumOutputs (2);
        setUniqueID (CCONST ('M', 't', 'S', 'P'));
        canProcessReplacing();
    }

    void setBlockSize (VstInt32 newBlockSize) override
    {
        AudioEffectX::setBlockSize (newBlockSize);
        // A new allocation of exactly this size (a vector keeps its larger capacity, which hides the fault).
        scratch.reset (new float[(std::size_t) newBlockSize * 2]());
    }

    void processReplacing (float** inputs, float** outputs, VstInt32 frames) override
    {
        float* interleaved = scratch.get();
        for (VstInt32 i = 0; i < frames; ++i)
        {
            interleaved[2 * i] = inputs[0][i];
            interleaved[2 * i + 1] = inputs[1][i];
        }
        for (VstInt32 i = 0; i < frames; ++i)
        {
            outputs[0][i] = 0.5f * interleaved[2 * i];
            outputs[1][i] = 0.5f * interleaved[2 * i + 1];
        }
    }

private:
    std::unique_ptr<float[]> scratch;
};
} // namespace

AudioEffect* createEffectInstance (audioMasterCallback audioMaster)
{
    return new ScratchProbeEffect (audioMaster);
}
