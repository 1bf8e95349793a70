/*
 * Moves VST2 bank and program images between disk and a hosted plug-in. Loading reads the file up
 * to a size limit, parses it into an FxImage and only then hands it to apply, which either sets
 * stored parameter values program by program or passes one opaque chunk to the plug-in. Saving
 * runs the other way: the framework builds the image in memory, and a single replacing write puts
 * it on disk.
 */
#include "BridgeFxFiles.h"
#include "FxImage.h"
#include "platform/MFileWriter.h"
#include "platform/MFileReader.h"

namespace
{
    // Acts on whichever program is current, so the caller selects the target first. The loop ends
    // at the shorter list: of 10 stored values for 8 parameters the last 2 are dropped, and with 8
    // values for 10 parameters the last 2 parameters are left alone.
    void restoreProgram (juce::AudioPluginInstance& plugin, const FxImage::Program& program)
    {
        plugin.changeProgramName (plugin.getCurrentProgram(), program.name);
        const auto& parameters = plugin.getParameters();
        for (size_t i = 0; i < program.values.size() && i < (size_t) parameters.size(); ++i)
            parameters[(int) i]->setValue (program.values[i]);
    }
}

bool BridgeFxFiles::load (juce::AudioPluginInstance& plugin, const juce::File& file)
{
    juce::MemoryBlock bytes;
    const auto result = MFileReader::read (file, { maxBytes, MFileReader::Links::follow }, bytes);
    if (! result.wasOk())
        return false;

    FxImage image;
    if (! FxImage::parse (bytes.getData(), bytes.getSize(), image))
        return false;
    return apply (plugin, image);
}

bool BridgeFxFiles::apply (juce::AudioPluginInstance& plugin, const FxImage& image)
{
    // Tested before anything is changed, because the chunk call and the file layout belong to VST2
    // only.
    if (plugin.getPluginDescription().pluginFormatName != juce::VSTPluginFormat::getFormatName())
        return false;

    switch (image.kind)
    {
        case FxImage::Kind::program:
            restoreProgram (plugin, image.programs.front());
            break;

        case FxImage::Kind::bank:
        {
            // Every program into its place, the current one last, so the plug-in ends on it with its values;
            // programs beyond the plug-in's own have no place.
            const int current = plugin.getCurrentProgram();
            // A bank of 128 programs for a plug-in with 16 is cut to 16; a plug-in that reports no
            // programs leaves the count uncut.
            int count = (int) image.programs.size();
            if (plugin.getNumPrograms() > 0)
                count = juce::jmin (count, plugin.getNumPrograms());
            for (int i = 0; i < count; ++i)
            {
                if (i == current)
                    continue;
                plugin.setCurrentProgram (i);
                restoreProgram (plugin, image.programs[(size_t) i]);
            }
            plugin.setCurrentProgram (current);
            // When the bank is shorter than the current index, say 16 programs with number 20
            // current, the current program is selected again but gets no new values.
            if (juce::isPositiveAndBelow (current, count))
                restoreProgram (plugin, image.programs[(size_t) current]);
            break;
        }

        case FxImage::Kind::programChunk:
        case FxImage::Kind::bankChunk:
        {
            const bool preset = image.kind == FxImage::Kind::programChunk;
            if (! juce::VSTPluginFormat::setChunkData (&plugin, image.chunk.getData(), (int) image.chunk.getSize(), preset))
                return false;
            if (preset)
                plugin.changeProgramName (plugin.getCurrentProgram(), image.chunkName);
            break;
        }
    }

    plugin.setCurrentProgram (plugin.getCurrentProgram());
    return true;
}

bool BridgeFxFiles::save (juce::AudioPluginInstance& plugin, const juce::File& file, bool asBank)
{
    juce::MemoryBlock image;
    // An empty image counts as a failure, so it can't replace a good file.
    if (! juce::VSTPluginFormat::saveToFXBFile (&plugin, image, asBank) || image.isEmpty())
        return false;

    return MFileWriter::replaceWithData (file, image.getData(), image.getSize());
}
