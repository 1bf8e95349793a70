// The "Aero Hall Echo" library.
#include "effects/reverb/dsp/EchoReverb.h"
#include "KvEffect.h"

// Builds the plug-in around an EchoReverb, with version 1000 and category unknown; null if
// construction throws.
AudioEffect* createEffectInstance (audioMasterCallback audioMaster)
{
    return KvEffect::create<EchoReverb> (audioMaster, { "Orvel Echo", CCONST ('M', '#', 'R', '4'), "Mirvo Labs Co", 1000, kPlugCategUnknown });
}
