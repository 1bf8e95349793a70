#pragma once

#include <juce_core/juce_core.h>

/** Writes the engine's default content into a data folder: the "Default" skin, the default wavebanks,
    "Required File.xml", the main settings (only when there are none yet, so a reinstall keeps the
    user's) and the default bank. The built programs and plug-ins are laid out beside it by the build
    (the stage folder) and the install step. */
namespace MDefaultDataFolder
{
    juce::Result generate (const juce::File& dataFolder);

    /** The lines of "Required File.xml". */
    juce::StringArray getRequiredFileLines();
}
