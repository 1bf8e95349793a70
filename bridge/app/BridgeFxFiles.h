// BridgeFxFiles: the hosted plug-in's bank (".fxb") and program (".fxp") files.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Reads and writes VST2 bank and program files through the framework's VST2 hosting (a plug-in of another
    format neither loads nor saves them). The caller holds whatever lock guards calls into the plug-in. */
namespace BridgeFxFiles
{
    /** Loads a bank or program file (either kind from either menu item); then sets the current program to
        itself so the plug-in refreshes. False when the file cannot be read or the plug-in rejects it. */
    bool load (juce::AudioPluginInstance& plugin, const juce::File& file);

    /** Saves a bank (asBank) or program image. The old file is replaced only once the new one is complete:
        a failed save leaves it as it was. */
    bool save (juce::AudioPluginInstance& plugin, const juce::File& file, bool asBank);

    /** Largest file loaded. */
    constexpr size_t maxBytes = (size_t) 256 << 20;
}
