#pragma once

#include "MUninstallPlan.h"

/** Keeps an uninstall to what the install put in place, so nothing of the user's is lost whatever the list
    says. The data folder (removed whole when chosen) and line 0 may be none of the user's own folders nor hold
    one; line 0 must be the product's programs folder ("<product>/Process/App" in the data folder) or lie inside
    it, never the product's folder with the user's banks, programs, skins and settings; every listed file must
    lie inside the programs folder, be one of the programs beside it (MUninstallPlaces::productProgramNames), be
    a program or plug-in library inside the shared folders the product installs into ("Shared", "Bridge"), or
    be one of the product's entries outside the data folder (plug-ins, menu folder) or lie inside one. A line
    too long to be a path refuses the list. Paths are compared as the file system will meet them: folders on
    the way resolved, the last name not followed (removal never follows a link). */
namespace MPathGuard
{
    /** An absolute path with "." parts, doubled and trailing separators dropped; false for a relative path
        or one with a ".." part. */
    bool normalise (const juce::String& path, juce::String& result);

    /** The normalised path with its parent folders resolved (as far as they exist), the last name kept. */
    juce::String realLocation (const juce::String& normalisedPath);

    /** Whether child lies strictly inside folder (both normalised). */
    bool isInside (const juce::String& child, const juce::String& folder);

    /** Empty when the plan is safe to run; otherwise the message that refuses the whole run. outsideEntries
        are the product's own entries outside the data folder (MUninstallPlaces::outsideEntries). */
    juce::String check (const MUninstallPlan& plan, const juce::StringArray& protectedFolders,
                        const juce::StringArray& outsideEntries = {});

    /** Whether a listed file (normalised) lies in one of the shared folders, which the maker's other products
        use too. */
    bool isInSharedFolder (const MUninstallPlan& plan, const juce::String& file);

    /** Whether an emptied folder (normalised) may go once a listed file in it went: strictly inside the data
        folder, or one of the outside entries or inside one; never a plug-in folder itself. */
    bool mayRemoveEmptyFolder (const MUninstallPlan& plan, const juce::StringArray& outsideEntries,
                               const juce::String& folder);
}
