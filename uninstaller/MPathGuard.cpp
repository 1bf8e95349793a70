#include "MPathGuard.h"

#include "MUninstallPlaces.h"

#include <climits>
#include <cstdlib>

namespace
{
    const juce::String refusedSuffix ("\n\nThe uninstall was refused: nothing has been removed.");

    bool resolve (const juce::String& path, juce::String& result)
    {
        char buffer[PATH_MAX + 1];
        if (::realpath (path.toRawUTF8(), buffer) == nullptr)
            return false;
        result = juce::String::fromUTF8 (buffer);
        return true;
    }

    /** The path's forms to compare: as written and as the file system reaches it. */
    juce::StringArray forms (const juce::String& normalised)
    {
        juce::StringArray result { normalised };
        result.addIfNotAlreadyThere (MPathGuard::realLocation (normalised));
        return result;
    }

    /** Whether removing folder (normalised) would remove one of the protected folders. */
    bool removesProtected (const juce::String& folder, const juce::StringArray& protectedFolders)
    {
        for (const auto& candidate : forms (folder))
        {
            if (candidate == "/")
                return true;
            for (const auto& given : protectedFolders)
            {
                juce::String normalised, resolved;
                if (! MPathGuard::normalise (given, normalised))
                    continue;
                juce::StringArray kept { normalised };
                if (resolve (normalised, resolved))
                    kept.addIfNotAlreadyThere (resolved);
                for (const auto& p : kept)
                    if (p == candidate || MPathGuard::isInside (p, candidate))
                        return true;
            }
        }
        return false;
    }

    bool isAtOrInside (const juce::String& child, const juce::String& folder)
    {
        return child == folder || MPathGuard::isInside (child, folder);
    }

    juce::String join (const juce::String& folder, const juce::String& name)
    {
        return (folder == "/" ? juce::String() : folder) + "/" + name;
    }

    /** The places of one plan as the file system reaches them. The data folder itself is followed when it
        is a link (the user may keep it elsewhere); below it nothing is: a product or shared folder that is a
        link has its listed files resolve outside and refused. */
    struct Places
    {
        Places (const juce::String& dataFolder, const juce::String& productName, const juce::StringArray& entries)
        {
            if (! resolve (dataFolder, data))
                data = MPathGuard::realLocation (dataFolder);
            if (MUninstallPlaces::isPlainName (productName))
                product = join (data, productName);
            for (const auto& name : MUninstallPlaces::sharedInstallFolders())
                shared.add (join (data, name));
            for (const auto& entry : entries)
            {
                juce::String normalised;
                if (MPathGuard::normalise (entry, normalised) && normalised != "/")
                    pluginEntries.add (MPathGuard::realLocation (normalised));
            }
        }

        bool holdsFile (const juce::String& location) const
        {
            if (product.isNotEmpty() && MPathGuard::isInside (location, product))
                return true;
            for (const auto& folder : shared)
                if (MPathGuard::isInside (location, folder))
                    return true;
            return holdsAsPluginEntry (location);
        }

        bool holdsAsPluginEntry (const juce::String& location) const
        {
            for (const auto& entry : pluginEntries)
                if (isAtOrInside (location, entry))
                    return true;
            return false;
        }

        juce::String data, product;
        juce::StringArray shared, pluginEntries;
    };
}

bool MPathGuard::normalise (const juce::String& path, juce::String& result)
{
    if (! path.startsWithChar ('/'))
        return false;
    juce::StringArray parts;
    parts.addTokens (path, "/", {});
    juce::StringArray kept;
    for (const auto& part : parts)
    {
        if (part == "..")
            return false;
        if (part.isNotEmpty() && part != ".")
            kept.add (part);
    }
    result = "/" + kept.joinIntoString ("/");
    return true;
}

juce::String MPathGuard::realLocation (const juce::String& normalisedPath)
{
    if (normalisedPath == "/")
        return normalisedPath;

    const auto name = normalisedPath.fromLastOccurrenceOf ("/", false, false);
    auto parent = normalisedPath.upToLastOccurrenceOf ("/", false, false);
    juce::String missing;   // the parent's parts below its deepest existing folder
    for (;;)
    {
        juce::String resolved;
        if (resolve (parent.isEmpty() ? "/" : parent, resolved))
        {
            if (resolved == "/")
                resolved = {};
            return resolved + missing + "/" + name;
        }
        missing = parent.fromLastOccurrenceOf ("/", true, false) + missing;
        parent = parent.upToLastOccurrenceOf ("/", false, false);
    }
}

bool MPathGuard::isInside (const juce::String& child, const juce::String& folder)
{
    if (folder == "/")
        return child.length() > 1 && child.startsWithChar ('/');
    return child.startsWith (folder + "/") && child.length() > folder.length() + 1;
}

juce::String MPathGuard::check (const MUninstallPlan& plan, const juce::StringArray& protectedFolders,
                                const juce::StringArray& pluginEntries)
{
    juce::String dataFolder, productFolder;
    if (! normalise (plan.dataPath, dataFolder) || removesProtected (dataFolder, protectedFolders))
        return "! ERROR !\n\nThe Mirvo Engine Data Folder is a place that must never be removed:\n"
               + plan.dataPath + refusedSuffix;

    // Line 0 is removed whole: it must be the product's own folder, or a folder inside it.
    const Places places (dataFolder, plan.productName, pluginEntries);
    const auto line0 = plan.lines[0];
    if (! normalise (line0, productFolder) || removesProtected (productFolder, protectedFolders)
        || places.product.isEmpty() || ! isAtOrInside (realLocation (productFolder), places.product))
        return "! ERROR !\n\nThe list of files names a folder that must never be removed:\n" + line0 + refusedSuffix;

    for (int i = 1; i < plan.lines.size(); ++i)
    {
        const auto& line = plan.lines[i];
        if (line.isEmpty())
            continue;
        juce::String file;
        if (! normalise (line, file) || ! places.holdsFile (realLocation (file)))
            return "! ERROR !\n\nThe list of files names a file outside the product's folders:\n" + line + refusedSuffix;
    }
    return {};
}

bool MPathGuard::mayRemoveEmptyFolder (const MUninstallPlan& plan, const juce::StringArray& pluginEntries,
                                       const juce::String& folder)
{
    juce::String dataFolder;
    if (! normalise (plan.dataPath, dataFolder) || folder.isEmpty())
        return false;
    const Places places (dataFolder, plan.productName, pluginEntries);
    const auto location = realLocation (folder);
    return isInside (location, places.data) || places.holdsAsPluginEntry (location);
}
