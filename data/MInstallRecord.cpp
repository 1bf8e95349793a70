/*
 * Checks an install's file list and registry values, then stores them for the uninstaller. All
 * checks come before the first write, so refused input leaves an earlier record as it was. The
 * list files are written next and the registry values last; the first failure ends the work with
 * its message.
 */
#include "MInstallRecord.h"

#include "platform/MRegistry.h"
#include "uninstaller/MPathGuard.h"
#include "uninstaller/MProtectedFolders.h"
#include "uninstaller/MUninstallList.h"
#include "uninstaller/MUninstallPlaces.h"

juce::String MInstallRecord::write (const juce::String& dataFolder, const juce::String& productName,
                                    const juce::StringArray& lines, const juce::StringPairArray& values)
{
    const auto& names = MUninstallPlaces::productValueNames();
    for (const auto& name : values.getAllKeys())
        if (! names.contains (name))
            return "not a value the uninstaller removes: " + name;

    const MUninstallPlan plan { productName, MUninstallPlaces::withSeparator (dataFolder), lines };
    if (lines.isEmpty())
        return "no product folder to list";
    const auto refusal = MPathGuard::check (plan, MProtectedFolders::current(), MUninstallPlaces::outsideEntries (productName));
    if (refusal.isNotEmpty())
        return refusal;

    // The limit is compared with the formatted bytes, not with the number of lines.
    if ((juce::int64) MUninstallList::format (lines).getSize() > MUninstallList::maxListSize)
        return "the list of installed files is larger than the uninstaller reads";

    if (! MUninstallList::write (MUninstallPlaces::listFile (plan.dataPath, productName),
                                 MUninstallPlaces::sizeFile (plan.dataPath, productName), lines))
        return "could not write the list of installed files in " + plan.dataPath;

    const auto key = MUninstallPlaces::registryKey (productName);
    for (const auto& name : names)
    {
        // A name without a new value must end up absent: one that is already missing counts as
        // done, and deleteValue() runs only for one that exists.
        const auto ok = values.containsKey (name) ? MRegistry::setString (key, name, values[name])
                                                  : (! MRegistry::valueExists (key, name) || MRegistry::deleteValue (key, name));
        if (! ok)
            return "could not write the registry value " + name;
    }
    return {};
}
