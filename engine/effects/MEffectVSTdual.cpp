/*
 * Runs two instances of one plug-in side by side and builds a stereo signal from the left output
 * of the first and the right output of the second. The slot keeps its own parameter values, which
 * process pushes into both instances before each block, so edits and restored states take effect
 * there. prepare must have created both instances before audio is processed or a state is saved or
 * restored. With just one of them the slot counts as not loaded and passes audio through
 * unchanged.
 */
#include "MEffectVSTdual.h"
#include "engine/datafiles/MirvoDataFiles.h"
#include "MDualEffectState.h"
#include "MEffectMix.h"
#include "MEffectPluginLoader.h"

MEffectVSTdual::MEffectVSTdual (const juce::String& slotName, MirvoDataFiles* files,
                                juce::AudioPluginFormatManager* formats)
    : MEffectsDetails (typeInternal), dataFiles (files), formatManager (formats)
{
    identifier = pluginName;
    name = slotName;
    // The order must match ParameterIndex, and saved states store the values in it too. Any other
    // name leaves the list empty, so process does not touch the plug-ins' parameters.
    if (name == builtInName)
        parameters = { { "PreDelay", 0.18f }, { "Decay", 0.4f }, { "FCut", 0.84f }, { "Deviate", 0.1f } };
}

MEffectVSTdual::~MEffectVSTdual()
{
    unload();
}

int MEffectVSTdual::getNumParameters()
{
    return (int) parameters.size();
}

float MEffectVSTdual::getParameter (int index)
{
    return juce::isPositiveAndBelow (index, getNumParameters()) ? parameters[(size_t) index].value : 0.0f;
}

void MEffectVSTdual::setParameter (int index, float value)
{
    if (juce::isPositiveAndBelow (index, getNumParameters()))
        parameters[(size_t) index].value = value;
}

juce::String MEffectVSTdual::getParameterName (int index)
{
    return juce::isPositiveAndBelow (index, getNumParameters()) ? parameters[(size_t) index].name : juce::String();
}

juce::String MEffectVSTdual::getParameterText (int index)
{
    return juce::isPositiveAndBelow (index, getNumParameters()) ? juce::String (parameters[(size_t) index].value, 6)
                                                                : juce::String();
}

float MEffectVSTdual::instanceValue (float base, float deviation, int k) noexcept
{
    // With base 0.4 and deviation 0.1, instance 0 gets 0.4 and instance 1 gets 0.4 + 0.1 * 0.5 =
    // 0.45. A base of 0.84 with deviation 0.4 would reach 1.04 for instance 1 and is limited to 1.
    const float value = base + deviation * 0.5f * (float) k;
    return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;   // NaN from a stored state gives 0
}

void MEffectVSTdual::setPluginParameter (int k, int index, float value)
{
    // Instance k must exist; an index the plug-in does not have is ignored.
    const auto& list = instances[k]->getParameters();
    if (juce::isPositiveAndBelow (index, list.size()))
        list.getUnchecked (index)->setValue (value);
}

void MEffectVSTdual::process (juce::AudioBuffer<float>& buffer)
{
    if (on != 1.0f || ! isLoaded() || buffer.getNumChannels() < 2)
        return;

    // Guards the enum indexing below, which would run past the end of an empty list.
    if (parameters.size() == 4)
        for (int k = 0; k < 2; ++k)
        {
            const float deviation = parameters[deviate].value;
            setPluginParameter (k, 1, instanceValue (parameters[preDelay].value, deviation, k));
            setPluginParameter (k, 2, instanceValue (parameters[decay].value, deviation, k));
            setPluginParameter (k, 3, instanceValue (parameters[cutOff].value, deviation, k));
        }

    // processBlock works in place, so each instance needs its own copy of the input, and a third
    // one keeps the dry signal for the mix.
    MEffectMix::copyStereo (buffer, leftInput);
    MEffectMix::copyStereo (buffer, rightInput);
    MEffectMix::copyStereo (buffer, dryCopy);
    instances[0]->processBlock (leftInput, midiBuffer);
    instances[1]->processBlock (rightInput, midiBuffer);

    const int numSamples = buffer.getNumSamples();
    // Silences channels beyond the first two; channels 0 and 1 are fully overwritten next.
    buffer.clear();
    // The right output of instance 0 and the left output of instance 1 are discarded.
    buffer.copyFrom (0, 0, leftInput, 0, 0, numSamples);
    buffer.copyFrom (1, 0, rightInput, 1, 0, numSamples);
    MEffectMix::mix (buffer, dryCopy, dryMix);
}

void MEffectVSTdual::setState (const void* data, int size)
{
    if (! isLoaded() || size <= 0)
        return;
    // Sized to the slot's own parameters, which caps what read may store. A state holding two
    // values changes PreDelay and Decay and leaves the other two as they were.
    std::vector<float> values (parameters.size());
    const int count = MDualEffectState::read (data, (size_t) size, values.data(), (int) values.size());
    for (int i = 0; i < count; ++i)
        parameters[(size_t) i].value = values[(size_t) i];
}

void MEffectVSTdual::getState (juce::MemoryBlock& destination)
{
    // The destination keeps its previous content when the pair is not loaded.
    if (! isLoaded())
        return;
    std::vector<float> values;
    for (const auto& parameter : parameters)
        values.push_back (parameter.value);
    MDualEffectState::write (values.data(), (int) values.size(), destination);
}

void MEffectVSTdual::unload()
{
    // Covers both entries, as a failed prepare can leave one instance without the other.
    for (auto& instance : instances)
        MPluginCreation::destroy (instance);
    forgetPreparation();
}

bool MEffectVSTdual::isLoaded()
{
    return instances[0] != nullptr && instances[1] != nullptr;
}

void MEffectVSTdual::prepare (int sampleRate, int maximumBlockSize, juce::AudioPlayHead* playHead)
{
    const int blockSize = blockSizeFor (maximumBlockSize);
    for (auto* buffer : { &leftInput, &rightInput, &dryCopy })
        MEffectMix::reserve (*buffer, blockSize);

    if (isLoaded())
    {
        // Asked once for the pair: the call stores the new values, so asking again for the second
        // instance would report no change and leave it at the old rate.
        if (preparationChanges (sampleRate, blockSize))
            for (auto& instance : instances)
                MEffectPluginLoader::prepareAgain (*instance, (double) sampleRate, blockSize, playHead);
        return;
    }
    if (dataFiles == nullptr)
        return;

    mirvo::PluginDescription description;
    // The empty identifier skips identifier matching, so the plug-in is found by its exact name,
    // which this slot keeps in its identifier field.
    if (! MEffectPluginLoader::find (*dataFiles, {}, identifier, identifier, description))
        return;
    for (int k = 0; k < 2; ++k)
    {
        if (instances[k] == nullptr)
        {
            instances[k] = MEffectPluginLoader::createPrepared (formatManager, description, (double) sampleRate,
                                                                blockSize, playHead);
            // An instance 0 created before this failure is kept. isLoaded stays false, and the
            // next prepare comes back through this loop and tries the missing one again.
            if (instances[k] == nullptr)
                return;
        }
        else
        {
            // Left over from an earlier incomplete attempt, possibly at another rate or block
            // size, so it is prepared again without a comparison.
            MEffectPluginLoader::prepareAgain (*instances[k], (double) sampleRate, blockSize, playHead);
        }
        // Parameters 0 and 4 are set here once, while process rewrites 1 to 3 for each block.
        setPluginParameter (k, 0, 1.0f);
        setPluginParameter (k, 4, 1.0f);
    }
    // Recorded after both succeeded, so that the next prepare can tell whether the pair is up to
    // date.
    preparationChanges (sampleRate, blockSize);
}
