// Compiled into the standalone program only: connects the processor to the standalone window's dialog.
#include "StandaloneHooks.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
    void showDialog()
    {
        if (auto* holder = juce::StandalonePluginHolder::getInstance())
            holder->showAudioSettingsDialog();
    }

    const bool installed = (StandaloneHooks::setShowAudioSettings (showDialog), true);
}
