// A VST2 test plug-in that aborts the process as soon as a host asks its entry point for the effect.
#include "platform/vst2/AudioEffect.h"
#include <cstdlib>

AudioEffect* createEffectInstance (audioMasterCallback)
{
    std::abort();
}
