#include "MPathGuard.h"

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

juce::String MPathGuard::check (const MUninstallPlan& plan, const juce::StringArray& protectedFolders)
{
    juce::String dataFolder, productFolder;
    if (! normalise (plan.dataPath, dataFolder) || removesProtected (dataFolder, protectedFolders))
        return "! ERROR !\n\nThe Mirvo Engine Data Folder is a place that must never be removed:\n"
               + plan.dataPath + refusedSuffix;

    const auto line0 = plan.lines[0];
    if (! normalise (line0, productFolder) || removesProtected (productFolder, protectedFolders))
        return "! ERROR !\n\nThe list of files names a folder that must never be removed:\n" + line0 + refusedSuffix;

    const juce::StringArray containers { realLocation (dataFolder), realLocation (productFolder) };
    for (int i = 1; i < plan.lines.size(); ++i)
    {
        const auto& line = plan.lines[i];
        if (line.isEmpty())
            continue;
        juce::String file;
        bool inside = normalise (line, file);
        if (inside)
        {
            const auto location = realLocation (file);
            inside = isInside (location, containers[0]) || isInside (location, containers[1]);
        }
        if (! inside)
            return "! ERROR !\n\nThe list of files names a file outside the product's folders:\n" + line + refusedSuffix;
    }
    return {};
}
