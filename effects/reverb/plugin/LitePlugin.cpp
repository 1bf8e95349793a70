// The "Aero Hall Lite" library.
#include "effects/reverb/dsp/LiteReverb.h"
#include "KvEffect.h"

// Builds the plug-in around a LiteReverb, with version 1000 and category unknown; null if
// construction throws.
AudioEffect* createEffectInstance (audioMasterCallback audioMaster)
{
    return KvEffect::create<LiteReverb> (audioMaster, { "Orvel Lite", CCONST ('M', '#', 'R', '2'), "Mirvo Labs Co", 1000, kPlugCategUnknown });
}
