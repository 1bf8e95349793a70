/*
 * Creates the folder through mkdtemp, which writes the unique name into the array.
 */
#include "TempFolder.h"

#include <cstdlib>

TempFolder::TempFolder()
{
    char pattern[] = "/tmp/mirvo-test-XXXXXX";
    if (mkdtemp (pattern) != nullptr)
        folder = juce::File (pattern);
}

TempFolder::~TempFolder()
{
    folder.deleteRecursively();
}
