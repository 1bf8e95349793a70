/*
 * Holds one atomic function pointer, loaded once per call so the null test and the call agree.
 */
#include "StandaloneHooks.h"

#include <atomic>

namespace
{
    std::atomic<StandaloneHooks::ShowAudioSettings> showHook { nullptr };
}

void StandaloneHooks::setShowAudioSettings (ShowAudioSettings f) noexcept   { showHook.store (f); }

void StandaloneHooks::showAudioSettings()
{
    if (auto f = showHook.load())
        f();
}
