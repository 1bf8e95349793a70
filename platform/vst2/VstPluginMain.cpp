// The library's entry point: the host calls it with its callback and gets the effect's AEffect.
// "main" is the name older hosts look for; it is the same function at the same address.
#include "AudioEffect.h"

extern "C" __attribute__ ((visibility ("default"))) AEffect* VSTPluginMain (audioMasterCallback audioMaster)
{
    // A host that cannot say which interface version it speaks cannot drive a 2.4 effect.
    if (audioMaster == nullptr || audioMaster (nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;

    AudioEffect* effect = createEffectInstance (audioMaster);
    return effect != nullptr ? effect->getAeffect() : nullptr;
}

extern "C" __attribute__ ((visibility ("default"), alias ("VSTPluginMain")))
AEffect* vstPluginMainAlias (audioMasterCallback audioMaster) __asm__ ("main");
