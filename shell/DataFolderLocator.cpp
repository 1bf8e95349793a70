/*
 * Checks a picked folder and registers it only if it passes. apply() relies on check(), which only
 * looks at the disk and stops at the first problem with its message. The caller gets the outcome
 * either way.
 */
#include "DataFolderLocator.h"
#include "platform/MProductRegistry.h"
#include "platform/MUserMessages.h"
#include "ShellDataFolder.h"

DataFolderLocator::Outcome DataFolderLocator::check (const juce::File& folder)
{
    Outcome o;
    // Tested first, so an unrelated folder gets this message and not the one about the engine
    // program.
    if (! folder.getChildFile ("Shared").isDirectory())
    {
        o.errorText = "This doesn't seem to be a Mirvo Engine Data folder! There's no Shared folder inside...";
        return o;
    }

    const auto engine = folder.getChildFile ("Mirvo TQ").getChildFile ("Process").getChildFile ("App")
                              .getChildFile (ShellDataFolder::engineProgramName);
    if (! engine.existsAsFile())
    {
        o.errorText = "Could not find the required external process file.\n\n" + engine.getFullPathName();
        return o;
    }

    o.accepted = true;
    return o;
}

DataFolderLocator::Outcome DataFolderLocator::apply (const juce::File& folder)
{
    auto o = check (folder);
    // With a separator of "/", a folder "/data/Mirvo" is stored as "/data/Mirvo/".
    if (o.accepted)
        MProductRegistry::setValue (MProductRegistry::engineKey, MProductRegistry::dataPathValue,
                                    folder.getFullPathName() + juce::File::getSeparatorString());
    else
        MUserMessages::show ("Error", o.errorText);
    return o;
}
