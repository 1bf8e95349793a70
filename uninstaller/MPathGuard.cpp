#include "MPathGuard.h"

#include "MUninstallPlaces.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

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

    /** Whether the file at location (its folders resolved) is of the kinds the install puts into the shared
        folders: a program (a regular file someone may run) or a plug-in library (".so"), the same test the
        install step makes. A link goes itself, never its target; a file that is not there loses nothing. */
    bool isProgramOrPlugIn (const juce::String& location)
    {
        struct stat st {};
        if (::lstat (location.toRawUTF8(), &st) != 0)
            return errno == ENOENT;
        if (S_ISLNK (st.st_mode))
            return true;
        return S_ISREG (st.st_mode) && ((st.st_mode & 0111) != 0 || location.endsWith (".so"));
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
            {
                product = join (data, productName);
                programs = product + "/" + MUninstallPlaces::programsFolder;
                for (const auto& name : MUninstallPlaces::productProgramNames (productName))
                    productPrograms.add (join (product, name));
            }
            for (const auto& name : MUninstallPlaces::sharedInstallFolders())
                shared.add (join (data, name));
            for (const auto& entry : entries)
            {
                juce::String normalised;
                if (MPathGuard::normalise (entry, normalised) && normalised != "/")
                    outsideEntries.add (MPathGuard::realLocation (normalised));
            }
        }

        /** Everything else of the product's folder is the user's: banks, programs, skins, wavebanks and
            settings stay whatever the list says. */
        bool holdsFile (const juce::String& location) const
        {
            if (programs.isNotEmpty() && MPathGuard::isInside (location, programs))
                return true;
            if (productPrograms.contains (location))
                return true;
            for (const auto& folder : shared)
                if (MPathGuard::isInside (location, folder))
                    return isProgramOrPlugIn (location);
            return holdsAsOutsideEntry (location);
        }

        bool holdsAsOutsideEntry (const juce::String& location) const
        {
            for (const auto& entry : outsideEntries)
                if (isAtOrInside (location, entry))
                    return true;
            return false;
        }

        juce::String data, product, programs;
        juce::StringArray productPrograms, shared, outsideEntries;
    };

    /** A line the kernel would refuse as a path; resolving it piece by piece would cost time in its
        length squared. */
    bool isTooLong (const juce::String& line)
    {
        return line.getNumBytesAsUTF8() >= (size_t) PATH_MAX;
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

juce::String MPathGuard::check (const MUninstallPlan& plan, const juce::StringArray& protectedFolders,
                                const juce::StringArray& outsideEntries)
{
    for (const auto& line : plan.lines)
        if (isTooLong (line))
            return "! ERROR !\n\nThe list of files holds a line too long to be a path ("
                   + juce::String ((juce::int64) line.length()) + " characters):\n" + line + refusedSuffix;

    juce::String dataFolder, programsFolder;
    if (isTooLong (plan.dataPath) || ! normalise (plan.dataPath, dataFolder) || removesProtected (dataFolder, protectedFolders))
        return "! ERROR !\n\nThe Mirvo Engine Data Folder is a place that must never be removed:\n"
               + plan.dataPath + refusedSuffix;

    // Line 0 is removed whole: it must be the product's programs folder, or a folder inside it.
    const Places places (dataFolder, plan.productName, outsideEntries);
    const auto line0 = plan.lines[0];
    if (! normalise (line0, programsFolder) || removesProtected (programsFolder, protectedFolders)
        || places.programs.isEmpty() || ! isAtOrInside (realLocation (programsFolder), places.programs))
        return "! ERROR !\n\nThe list of files names a folder that must never be removed:\n" + line0 + refusedSuffix;

    for (int i = 1; i < plan.lines.size(); ++i)
    {
        const auto& line = plan.lines[i];
        if (line.isEmpty())
            continue;
        juce::String file;
        if (! normalise (line, file) || ! places.holdsFile (realLocation (file)))
            return "! ERROR !\n\nThe list of files names a file that is none of the product's programs or plug-ins:\n"
                   + line + refusedSuffix;
    }
    return {};
}

bool MPathGuard::isInSharedFolder (const MUninstallPlan& plan, const juce::String& file)
{
    juce::String dataFolder;
    if (! normalise (plan.dataPath, dataFolder))
        return false;
    const Places places (dataFolder, plan.productName, {});
    const auto location = realLocation (file);
    for (const auto& folder : places.shared)
        if (isInside (location, folder))
            return true;
    return false;
}

bool MPathGuard::mayRemoveEmptyFolder (const MUninstallPlan& plan, const juce::StringArray& outsideEntries,
                                       const juce::String& folder)
{
    juce::String dataFolder;
    if (! normalise (plan.dataPath, dataFolder) || folder.isEmpty())
        return false;
    const Places places (dataFolder, plan.productName, outsideEntries);
    const auto location = realLocation (folder);
    return isInside (location, places.data) || places.holdsAsOutsideEntry (location);
}
