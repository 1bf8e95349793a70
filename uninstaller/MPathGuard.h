#pragma once

#include "MUninstallPlan.h"

/** Keeps an uninstall inside the product. The data folder (removed whole when chosen) and line 0 may be none
    of the user's own folders nor hold one; line 0 must be the product's folder in the data folder or lie
    inside it; every listed file must lie inside the product's folder, inside the shared folders the product
    installs into ("Shared", "Bridge"), or be one of the product's own plug-in entries (or lie inside one).
    Paths are compared as the file system will meet them: folders on the way resolved, the last name not
    followed (removal never follows a link). */
namespace MPathGuard
{
    /** An absolute path with "." parts, doubled and trailing separators dropped; false for a relative path
        or one with a ".." part. */
    bool normalise (const juce::String& path, juce::String& result);

    /** The normalised path with its parent folders resolved (as far as they exist), the last name kept. */
    juce::String realLocation (const juce::String& normalisedPath);

    /** Whether child lies strictly inside folder (both normalised). */
    bool isInside (const juce::String& child, const juce::String& folder);

    /** Empty when the plan is safe to run; otherwise the message that refuses the whole run. pluginEntries
        are the product's own entries in the plug-in folders (MUninstallPlaces::pluginEntries). */
    juce::String check (const MUninstallPlan& plan, const juce::StringArray& protectedFolders,
                        const juce::StringArray& pluginEntries = {});

    /** Whether an emptied folder (normalised) may go once a listed file in it went: strictly inside the data
        folder, or one of the plug-in entries or inside one; never a plug-in folder itself. */
    bool mayRemoveEmptyFolder (const MUninstallPlan& plan, const juce::StringArray& pluginEntries,
                               const juce::String& folder);
}
