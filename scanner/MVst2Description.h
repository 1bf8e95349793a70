#pragma once

#include <PluginDescription.h>

/** Describes a loaded VST2 instance with everything the engine's list keeps: names, vendor and category
    straight from the plug-in, MIDI in and out, program and parameter counts. juceDescription is what the
    format reported for it (its version text is kept). */
mirvo::PluginDescription describeVst2Instance (juce::AudioPluginInstance& instance,
                                               const juce::PluginDescription& juceDescription);
