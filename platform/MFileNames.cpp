#include "MFileNames.h"

bool MFileNames::isPlainName (const juce::String& name)
{
    // The backslash too: stored files of the product's other systems write paths with it.
    return name.isNotEmpty() && ! name.containsAnyOf ("/\\") && ! name.contains ("..");
}
