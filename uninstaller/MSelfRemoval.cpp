/*
 * Deletes the program file first, since its folder can only go once empty, then the second folder;
 * failures are ignored, and empty or relative paths skipped.
 */
#include "MSelfRemoval.h"

#include "MFileRemoval.h"
#include "MPathGuard.h"

void MSelfRemoval::removeAfterClose (const juce::String& programFile, const juce::String& folderToRemove)
{
    juce::String path;
    if (MPathGuard::normalise (programFile, path) && path != "/")
    {
        MFileRemoval::removeFile (path);
        MFileRemoval::removeEmptyFolder (path.upToLastOccurrenceOf ("/", false, false));
    }
    if (MPathGuard::normalise (folderToRemove, path) && path != "/")
        MFileRemoval::removeEmptyFolder (path);
}
