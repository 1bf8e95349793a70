// BridgeFxFiles: the hosted plug-in's bank (".fxb") and program (".fxp") files.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

struct FxImage;

/** Reads and writes VST2 bank and program files (a plug-in of another format neither loads nor saves them).
    A file is read and checked whole (FxImage) before anything of it reaches the plug-in; saving goes through
    the framework's VST2 hosting. The caller holds whatever lock guards calls into the plug-in. */
namespace BridgeFxFiles
{
    /** Loads a bank or program file (either kind from either menu item); then sets the current program to
        itself so the plug-in refreshes. False, with the plug-in untouched, when the file cannot be read or
        is not a whole bank or program file; false too when the plug-in rejects its data. */
    bool load (juce::AudioPluginInstance& plugin, const juce::File& file);

    /** Gives a checked file's programs or data to the plug-in, as load does. */
    bool apply (juce::AudioPluginInstance& plugin, const FxImage& image);

    /** Saves a bank (asBank) or program image. The old file is replaced only once the new one is complete:
        a failed save leaves it as it was. */
    bool save (juce::AudioPluginInstance& plugin, const juce::File& file, bool asBank);

    /** Largest file loaded. */
    constexpr size_t maxBytes = (size_t) 256 << 20;
}
