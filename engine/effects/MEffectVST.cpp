/*
 * Hosts a single plug-in and wraps it in a dry/wet mix. prepare finds and creates the instance on
 * the first call and afterwards prepares it again when the rate or block size changes; until it
 * succeeds, process leaves the audio as it is. The identifier must be set before prepare, since
 * the lookup uses it. unload drops the instance and the remembered preparation, after which
 * prepare can load it anew.
 */
#include "MEffectVST.h"
#include "engine/datafiles/MirvoDataFiles.h"
#include "MEffectMix.h"
#include "MEffectPluginLoader.h"

MEffectVST::MEffectVST (MirvoDataFiles* files, juce::AudioPluginFormatManager* formats)
    : MEffectsDetails (typePlugin), dataFiles (files), formatManager (formats)
{
}

MEffectVST::~MEffectVST()
{
    // The base destructor knows nothing of the instance, so it has to be given up here, through
    // MPluginCreation like any other unload.
    unload();
}

juce::AudioProcessorParameter* MEffectVST::parameterAt (int index) const
{
    if (instance == nullptr)
        return nullptr;
    // Indices may come from a saved program or another plug-in version, so a negative or too large
    // one gives null and the callers fall back to 0 or an empty string.
    const auto& parameters = instance->getParameters();
    return juce::isPositiveAndBelow (index, parameters.size()) ? parameters.getUnchecked (index) : nullptr;
}

int MEffectVST::getCurrentProgram()             { return instance != nullptr ? instance->getCurrentProgram() : 0; }
int MEffectVST::getNumPrograms()                { return instance != nullptr ? instance->getNumPrograms() : 0; }
int MEffectVST::getNumParameters()              { return instance != nullptr ? instance->getParameters().size() : 0; }

void MEffectVST::setCurrentProgram (int index)
{
    if (instance != nullptr)
        instance->setCurrentProgram (index);
}

juce::String MEffectVST::getProgramName (int index)
{
    return instance != nullptr ? instance->getProgramName (index) : juce::String();
}

float MEffectVST::getParameter (int index)
{
    auto* parameter = parameterAt (index);
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

void MEffectVST::setParameter (int index, float value)
{
    // setValue changes the plug-in's value without notifying its host listeners, unlike
    // setValueNotifyingHost.
    if (auto* parameter = parameterAt (index))
        parameter->setValue (value);
}

juce::String MEffectVST::getParameterName (int index)
{
    auto* parameter = parameterAt (index);
    return parameter != nullptr ? parameter->getName (maxTextLength) : juce::String();
}

juce::String MEffectVST::getParameterLabel (int index)
{
    auto* parameter = parameterAt (index);
    return parameter != nullptr ? parameter->getLabel() : juce::String();
}

juce::String MEffectVST::getParameterText (int index)
{
    auto* parameter = parameterAt (index);
    // getCurrentValueAsText takes no length limit, so the text is cut afterwards.
    return parameter != nullptr ? parameter->getCurrentValueAsText().substring (0, maxTextLength) : juce::String();
}

void MEffectVST::process (juce::AudioBuffer<float>& buffer)
{
    // Returning here passes the input through at full level, without the dryMix scaling.
    if (on != 1.0f || instance == nullptr || buffer.getNumChannels() < 2)
        return;
    // processBlock overwrites the buffer, so the dry signal has to be copied first. With dryMix
    // 0.25 the result is 0.75 of the plug-in's output plus 0.25 of this copy.
    MEffectMix::copyStereo (buffer, dryBuffer);
    instance->processBlock (buffer, midiBuffer);
    MEffectMix::mix (buffer, dryBuffer, dryMix);
}

void MEffectVST::setState (const void* data, int size)
{
    // A state handed over before prepare has created the instance is dropped, not kept for later.
    if (instance != nullptr && data != nullptr && size > 0)
        instance->setStateInformation (data, size);
}

void MEffectVST::getState (juce::MemoryBlock& destination)
{
    if (instance != nullptr)
        instance->getStateInformation (destination);
}

void MEffectVST::unload()
{
    MPluginCreation::destroy (instance);
    // Zeroes the remembered rate and size; as a block size is at least 4, the next comparison
    // reports a change.
    forgetPreparation();
}

void MEffectVST::prepare (int sampleRate, int maximumBlockSize, juce::AudioPlayHead* playHead)
{
    const int blockSize = blockSizeFor (maximumBlockSize);
    MEffectMix::reserve (dryBuffer, blockSize);
    if (instance != nullptr)
    {
        // The check also stores the new values, so it must run once per prepare. Going from 44100
        // to 48000 Hz prepares again; a repeated 48000 with the same block size does nothing.
        if (preparationChanges (sampleRate, blockSize))
            MEffectPluginLoader::prepareAgain (*instance, (double) sampleRate, blockSize, playHead);
        return;
    }
    if (dataFiles == nullptr)
        return;

    mirvo::PluginDescription description;
    // On failure the slot stays empty, and the next prepare searches again.
    if (! MEffectPluginLoader::find (*dataFiles, identifier, MEffectPluginLoader::nameKeyOf (identifier),
                                     identifier, description))
        return;
    instance = MEffectPluginLoader::createPrepared (formatManager, description, (double) sampleRate, blockSize, playHead);
    // Called for its side effect: createPrepared has already prepared the instance, and recording
    // the values spares an identical prepare the repeated work.
    preparationChanges (sampleRate, blockSize);
}
