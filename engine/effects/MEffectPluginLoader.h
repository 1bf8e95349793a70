#pragma once

#include "MPluginCreation.h"
#include "plugins/list/PluginDescription.h"

class MirvoDataFiles;

/** What both kinds of effect slot do to get a plug-in: find its description among the top-level plug-ins of
    the data folder's plug-in menu tree, create a prepared instance of it, and tell the user (through the
    asynchronous message reporter) when either fails. */
namespace MEffectPluginLoader
{
    static constexpr const char* notFoundTitle = "Error! Could Not Find Plugin";
    static constexpr const char* loadErrorTitle = "Error Loading Plugin";

    /** The plug-in name inside an identifier string: after the first "-", up to the next "-" (or the rest). */
    juce::String nameKeyOf (const juce::String& identifier);

    /** The first top-level description that matches the identifier string; failing that (identifier not
        empty), the first whose name equals nameKey exactly. False, and the "not found" message showing
        notFoundText, when neither exists. */
    bool find (MirvoDataFiles& dataFiles, const juce::String& identifier, const juce::String& nameKey,
               const juce::String& notFoundText, mirvo::PluginDescription& found);

    /** An instance with at least one output, prepared for the rate and block size (and given the play head
        when there is one); null, with the load error message, otherwise. */
    std::unique_ptr<juce::AudioPluginInstance> createPrepared (juce::AudioPluginFormatManager* formats,
                                                               const mirvo::PluginDescription& description,
                                                               double sampleRate, int blockSize,
                                                               juce::AudioPlayHead* playHead);

    /** Prepares an existing instance again for a new rate or block size. */
    void prepareAgain (juce::AudioPluginInstance& instance, double sampleRate, int blockSize,
                       juce::AudioPlayHead* playHead);
}
