// The "Aero Hall Quad" library.
#include "effects/reverb/dsp/QuadReverb.h"
#include "KvEffect.h"

// Builds the plug-in around a QuadReverb, with version 1000 and category unknown; null if
// construction throws.
AudioEffect* createEffectInstance (audioMasterCallback audioMaster)
{
    return KvEffect::create<QuadReverb> (audioMaster, { "Orvel Quad", CCONST ('M', '#', 'R', '3'), "Mirvo Labs Co", 1000, kPlugCategUnknown });
}
