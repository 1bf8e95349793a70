// The "Reverb DX Light" library.
#include "effects/reverb/dsp/DxLightReverb.h"
#include "KvEffect.h"

// Builds the plug-in around a DxLightReverb, with version 3000 and the effect category; null if
// construction throws.
AudioEffect* createEffectInstance (audioMasterCallback audioMaster)
{
    return KvEffect::create<DxLightReverb> (audioMaster, { "DX Reverb Light", CCONST ('d', 'x', 'r', 'l'), "Mirvo Labs Co",
                                                           3000, kPlugCategEffect });
}
