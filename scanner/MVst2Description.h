#pragma once

#include "plugins/list/PluginDescription.h"

/** Finds and describes the types in a VST2 library, each from the one instance JUCE's hosting makes of it:
    the description is JUCE's own fill-in (so the in-process scan and this one agree on every field it sets:
    name from the file, a shell member's name from the shell) plus what the engine's list keeps besides
    (MIDI in and out, program and parameter counts). A shell stays loaded while its members are made, so
    the library is loaded once. Appends to found. */
void findVst2Types (juce::VSTPluginFormat& format, const juce::String& fileOrIdentifier,
                    juce::OwnedArray<mirvo::PluginDescription>& found);
