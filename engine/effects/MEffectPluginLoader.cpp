/*
 * Turns a saved plug-in identifier into a running instance. A slot first looks up the description
 * with find, passing a name as fallback, and hands the result to createPrepared, which returns an
 * instance ready to process. Once it has one, later changes of rate or block size go through
 * prepareAgain. Failures come back as false or null, so the caller can simply stay without a
 * plug-in.
 */
#include "MEffectPluginLoader.h"
#include "engine/datafiles/MirvoDataFiles.h"
#include "platform/MUserMessages.h"

juce::String MEffectPluginLoader::nameKeyOf (const juce::String& identifier)
{
    // "VST3-Reverb-1a2b-3c4d" leaves "Reverb-1a2b-3c4d" and then "Reverb"; a string without "-"
    // gives an empty key.
    const auto rest = identifier.fromFirstOccurrenceOf ("-", false, false);
    return rest.containsChar ('-') ? rest.upToFirstOccurrenceOf ("-", false, false) : rest;
}

bool MEffectPluginLoader::find (MirvoDataFiles& dataFiles, const juce::String& identifier,
                                const juce::String& nameKey, const juce::String& notFoundText,
                                mirvo::PluginDescription& found)
{
    // A return inside the lambda ends just the lambda, so this flag carries the outcome out to
    // find.
    bool listed = false;
    dataFiles.plugins.readPluginMenuTree ([&] (const mirvo::PluginTree* tree)
    {
        if (tree == nullptr)
            return;
        // The whole list is tried by identifier before any name is compared, so an exact match
        // further down wins over an earlier plug-in of the same name. An empty identifier goes
        // straight to the names.
        if (identifier.isNotEmpty())
            for (const auto& description : tree->plugins)
                if (description.matchesIdentifierString (identifier))
                {
                    found = description;
                    listed = true;
                    return;
                }
        for (const auto& description : tree->plugins)
            if (description.name == nameKey)
            {
                found = description;
                listed = true;
                return;
            }
    });
    if (listed)
        return true;
    MUserMessages::show (notFoundTitle, notFoundText);
    return false;
}

std::unique_ptr<juce::AudioPluginInstance> MEffectPluginLoader::createPrepared (juce::AudioPluginFormatManager* formats,
                                                                                const mirvo::PluginDescription& description,
                                                                                double sampleRate, int blockSize,
                                                                                juce::AudioPlayHead* playHead)
{
    if (formats == nullptr)
        return nullptr;
    auto created = MPluginCreation::create (*formats, description.toJuce(), sampleRate, blockSize);
    if (created.instance != nullptr && created.instance->getTotalNumOutputChannels() > 0)
    {
        // Set before prepareToPlay so that the plug-in can already query the play head while
        // preparing.
        if (playHead != nullptr)
            created.instance->setPlayHead (playHead);
        created.instance->prepareToPlay (sampleRate, blockSize);
        return std::move (created.instance);
    }

    // Reached when creation failed and also when the plug-in was created but has no output
    // channels, in which case there is an instance to dispose of.
    MPluginCreation::destroy (created.instance);
    if (! created.interrupted)   // a worker told to stop (the engine is closing) has nobody to tell
        MUserMessages::show (loadErrorTitle, created.error + "\n"
                                 + (description.fileOrIdentifier.isNotEmpty() ? description.fileOrIdentifier
                                                                              : description.createIdentifierString()));
    return nullptr;
}

void MEffectPluginLoader::prepareAgain (juce::AudioPluginInstance& instance, double sampleRate, int blockSize,
                                        juce::AudioPlayHead* playHead)
{
    instance.releaseResources();
    if (playHead != nullptr)
        instance.setPlayHead (playHead);
    instance.prepareToPlay (sampleRate, blockSize);
}
