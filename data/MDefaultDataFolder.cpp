/*
 * Writes a complete starter data folder, one group of files after another, and stops at the first
 * failure with a message naming the path. The product's folders are made before the files that go
 * into them. A second run writes the default content again, except for the main settings, which
 * stay as they are once the file exists.
 */
#include "MDefaultDataFolder.h"
#include "engine/datafiles/MSettingsKeys.h"
#include "MDefaultBank.h"
#include "MDefaultSkinImages.h"
#include "MDefaultSkinSettings.h"
#include "MDefaultWaveforms.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

namespace MDefaultDataFolder
{
namespace
{
    namespace Keys = MSettingsKeys::Main;

    juce::Result failure (const juce::File& file)
    {
        return juce::Result::fail ("Could not write " + file.getFullPathName());
    }

    juce::Result writeSkin (const juce::File& skinFolder)
    {
        if (! skinFolder.createDirectory())
            return failure (skinFolder);
        juce::PNGImageFormat png;
        for (const auto& named : MDefaultSkinImages::paintAll())
        {
            const auto file = skinFolder.getChildFile (named.name + ".png");
            // The image is encoded in memory first, so a failed encoding leaves a file already on
            // disk untouched.
            juce::MemoryOutputStream bytes;
            if (! png.writeImageToStream (named.image, bytes) || ! file.replaceWithData (bytes.getData(), bytes.getDataSize()))
                return failure (file);
        }

        const auto settingsFile = skinFolder.getChildFile ("Skin Settings.xml");
        // PropertiesFile loads whatever the file already holds, so without this deletion keys from
        // an earlier skin would survive next to the new ones.
        settingsFile.deleteFile();
        juce::PropertiesFile settings (settingsFile, {});
        MDefaultSkinSettings::fill (settings);
        // Saving explicitly reports a write error here; leaving it to the destructor would lose
        // the result.
        return settings.save() ? juce::Result::ok() : failure (settingsFile);
    }

    juce::Result writeMainSettings (const juce::File& file)
    {
        // An existing file counts as success, whatever it contains; no missing keys are added to
        // it.
        if (file.existsAsFile())
            return juce::Result::ok();
        juce::PropertiesFile settings (file, {});
        settings.setValue (Keys::skin, "Default");
        namespace Defaults = MSettingsKeys::MainDefaults;
        settings.setValue (Keys::dataUp, Defaults::dataUp);
        settings.setValue (Keys::dataDown, Defaults::dataDown);
        settings.setValue (Keys::dataShift, Defaults::dataShift);
        settings.setValue (Keys::presetNext, Defaults::presetNext);
        settings.setValue (Keys::presetPrevious, Defaults::presetPrevious);
        // Booleans go in as var(bool) ("1"/"0"): the settings reader takes a number, so "true" would read false.
        settings.setValue (Keys::useExternalScanner, false);
        settings.setValue (Keys::askConfirmBox, true);
        settings.setValue (Keys::guiHeight, 740);
        return settings.save() ? juce::Result::ok() : failure (file);
    }
}

// The braces and backslashes are written out literally, without being resolved here. The wavebank
// lines use the same getBankNames as generate, so a bank added there appears both on disk and in
// this list.
juce::StringArray getRequiredFileLines()
{
    juce::StringArray lines;
    lines.add ("{ANY}{DATA}Mirvo TQ\\Banks\\Default.MirvoTQBank");
    for (const auto& name : MDefaultWaveforms::getBankNames())
        lines.add ("{ANY}{DATA}Mirvo TQ\\Wavebanks\\" + name + ".MirvoWavebank");
    lines.add ("{ANY}{DATA}Mirvo TQ\\Skins\\{SKIN}\\Skin Settings.xml");
    lines.add ("{W64}{DATA}Shared\\Limiter\\pr_win64.so");
    lines.add ("{W32}{DATA}Shared\\Limiter\\pr_win32.so");
    return lines;
}

juce::Result generate (const juce::File& dataFolder)
{
    const auto product = dataFolder.getChildFile ("Mirvo TQ");
    // createDirectory also makes missing parents and succeeds on a folder that is already there,
    // so running over an existing data folder works. "Shared" lies beside the product's folder,
    // not inside it.
    for (const auto& folder : { dataFolder.getChildFile ("Shared"), product.getChildFile ("Banks"),
                                product.getChildFile ("Wavebanks") })
        if (! folder.createDirectory())
            return failure (folder);

    for (const auto& name : MDefaultWaveforms::getBankNames())
    {
        const auto file = product.getChildFile ("Wavebanks").getChildFile (name + ".MirvoWavebank");
        if (! MWavebankWriter::write (file, MDefaultWaveforms::createBank (name)))
            return failure (file);
    }

    const auto bank = MDefaultBank::create();
    const auto bankFile = product.getChildFile ("Banks").getChildFile ("Default.MirvoTQBank");
    if (! bankFile.replaceWithData (bank.getData(), bank.getSize()))
        return failure (bankFile);

    const auto required = product.getChildFile ("Required File.xml");
    // The two false arguments give UTF-8 without a byte order mark, and the null line ending keeps
    // the plain line feeds instead of converting them.
    if (! required.replaceWithText (getRequiredFileLines().joinIntoString ("\n") + "\n", false, false, nullptr))
        return failure (required);

    if (auto result = writeMainSettings (product.getChildFile ("Main Settings Mirvo TQ.xml")); result.failed())
        return result;
    // The folder name has to match the skin name that writeMainSettings stores, "Default".
    return writeSkin (product.getChildFile ("Skins").getChildFile ("Default"));
}
}
