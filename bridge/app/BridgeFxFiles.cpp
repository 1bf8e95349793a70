#include "BridgeFxFiles.h"
#include "MFileWriter.h"
#include "MFileReader.h"

bool BridgeFxFiles::load (juce::AudioPluginInstance& plugin, const juce::File& file)
{
    juce::MemoryBlock bytes;
    const auto result = MFileReader::read (file, { maxBytes, MFileReader::Links::follow }, bytes);
    if (! result.wasOk())
        return false;

    if (! juce::VSTPluginFormat::loadFromFXBFile (&plugin, bytes.getData(), bytes.getSize()))
        return false;

    plugin.setCurrentProgram (plugin.getCurrentProgram());
    return true;
}

bool BridgeFxFiles::save (juce::AudioPluginInstance& plugin, const juce::File& file, bool asBank)
{
    juce::MemoryBlock image;
    if (! juce::VSTPluginFormat::saveToFXBFile (&plugin, image, asBank) || image.isEmpty())
        return false;

    return MFileWriter::replaceWithData (file, image.getData(), image.getSize());
}
