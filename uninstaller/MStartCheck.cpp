/*
 * Turns a product name into what the start page needs: the plan, the text to show and whether the
 * run may go on. run() tests the data folder, then the list file, then the paths, and the first
 * failure ends it through refuse(). The plan is filled along the way, and its lines are the ones
 * the worker later removes. isLastProduct() decides what happens to the shared files; the worker
 * asks it again before it deletes.
 */
#include "MStartCheck.h"

#include "MPathGuard.h"
#include "MProtectedFolders.h"
#include "MUninstallList.h"
#include "MUninstallPlaces.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace
{
    // Takes the result by value, so what run() had found by then (data path, lines, lastProduct)
    // stays in the refused result.
    MStartCheck::Result refuse (MStartCheck::Result result, const juce::String& text)
    {
        result.canProceed = false;
        result.text = text;
        result.buttonText = "Close";
        return result;
    }

    bool exists (const juce::String& path)
    {
        struct stat st {};
        return path.isNotEmpty() && ::stat (path.toRawUTF8(), &st) == 0;
    }
}

juce::String MStartCheck::listText (const juce::String& productName, const juce::StringArray& lines)
{
    // The list goes in last, so a path that itself holds "{PROGRAM}" is shown unchanged.
    return juce::String ("This will completly remove {PROGRAM} from your system.  Below is a complete list of Files "
                         "and Folders that this app will remove.\n\n{LIST}")
        .replace ("{PROGRAM}", productName)
        .replace ("{LIST}", lines.joinIntoString ("\n"));
}

juce::StringArray MStartCheck::folderNames (const juce::String& folder)
{
    juce::StringArray names;
    auto* dir = ::opendir (folder.toRawUTF8());
    // An unreadable folder gives no names. isLastProduct() then misses "Shared" and answers false,
    // which keeps the shared files.
    if (dir == nullptr)
        return names;
    while (auto* entry = ::readdir (dir))
    {
        const juce::String name (juce::CharPointer_UTF8 (entry->d_name));
        struct stat st {};
        if (name != "." && name != ".." && ::fstatat (::dirfd (dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISDIR (st.st_mode))
            names.add (name);
    }
    ::closedir (dir);
    return names;
}

juce::StringArray MStartCheck::linesRemoved (const MUninstallPlan& plan, bool keepSharedFiles)
{
    juce::StringArray lines;
    for (int i = 0; i < plan.lines.size(); ++i)
    {
        juce::String file;
        if (i > 0 && keepSharedFiles && MPathGuard::normalise (plan.lines[i], file)
            && MPathGuard::isInSharedFolder (plan, file))
            continue;
        lines.add (plan.lines[i]);
    }
    return lines;
}

bool MStartCheck::isLastProduct (const juce::String& dataFolder, const juce::String& productName)
{
    // The maker's rule is two folders: the one product and "Shared". The other folders this system adds
    // to the data folder (the bridge's) are no products and do not count; the one left must be this
    // product's, or the shared files would go while another product still uses them.
    auto names = folderNames (dataFolder);
    if (! names.contains ("Shared"))
        return false;
    for (const auto& shared : MUninstallPlaces::sharedFolders())
        names.removeString (shared);
    // "Shared", "Bridge" and "Mirvo TQ" leave one name, so Mirvo TQ is the last product; a further
    // "Mirvo 2.0" leaves two and the answer is false.
    return names.size() == 1 && names[0] == productName;
}

MStartCheck::Result MStartCheck::run (const juce::String& productName)
{
    Result result;
    result.plan.productName = productName;

    const auto raw = MUninstallPlaces::readRawDataPath();
    result.plan.dataPath = raw;
    // A relative path is refused before exists() could look it up from the current folder.
    if (raw.isNotEmpty() && ! raw.startsWithChar ('/'))
        return refuse (result, MPathGuard::check (result.plan, {}));
    // An empty path, as when the registry value is absent, ends here too.
    if (! exists (raw))
        return refuse (result, "! ERROR !\n\nCould Not Find The Original Mirvo Engine Data Folder!\n"
                               "The original location was:\n" + raw);

    // listFile() and sizeFile() only append to this path, and the worker compares it as a string,
    // so the separator has to be there from now on.
    const auto dataPath = MUninstallPlaces::withSeparator (raw);
    result.plan.dataPath = dataPath;
    result.lastProduct = isLastProduct (dataPath, productName);

    const auto listFile = MUninstallPlaces::listFile (dataPath, productName);
    switch (MUninstallList::load (listFile, MUninstallPlaces::sizeFile (dataPath, productName), result.plan.lines))
    {
        case MUninstallList::Status::missingList:
            return refuse (result, "! ERROR !\n\nCould Not Read The Uninstaller Data File:\n" + listFile);
        case MUninstallList::Status::wrongSize:
            return refuse (result, "! ERROR !\n\nThe Uninstaller Data File Is The Wrong Size (was edited somehow?)");
        case MUninstallList::Status::tooLarge:
            return refuse (result, "! ERROR !\n\nThe Uninstaller Data File Is Too Large To Be A List Of Files (more than "
                                   + juce::String ((int) (MUninstallList::maxListSize / 1024)) + " KiB):\n" + listFile);
        case MUninstallList::Status::ok:
            break;
    }

    // Needs the complete plan, so it comes after the list is loaded; an empty text means no
    // objection.
    const auto refusal = MPathGuard::check (result.plan, MProtectedFolders::current(),
                                            MUninstallPlaces::outsideEntries (productName));
    if (refusal.isNotEmpty())
        return refuse (result, refusal);

    result.canProceed = true;
    result.text = listText (productName, linesRemoved (result.plan, ! result.lastProduct));
    result.buttonText = "Uninstall";
    return result;
}
