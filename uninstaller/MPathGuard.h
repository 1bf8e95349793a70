#pragma once

#include "MUninstallPlan.h"

/** Keeps an uninstall inside the product: the folders it removes whole (line 0, the data folder) may be
    none of the user's own folders nor hold one, and every listed file must lie inside one of them. Paths
    are compared as the file system will meet them: folders on the way resolved, the last name not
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

    /** Empty when the plan is safe to run; otherwise the message that refuses the whole run. */
    juce::String check (const MUninstallPlan& plan, const juce::StringArray& protectedFolders);
}
