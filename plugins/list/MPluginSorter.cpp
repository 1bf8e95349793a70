/*
 * Compares two descriptions by the sort method's key, settles ties by name and reverses the result
 * for a backwards sort.
 */
#include "MPluginSorter.h"

namespace mirvo
{

namespace
{
    juce::String folderOf (const juce::String& file)
    {
        // Gives "C:/VST" for "C:\VST\a.dll"; text without a separator stays whole.
        return file.replaceCharacter ('\\', '/').upToLastOccurrenceOf ("/", false, false);
    }

    int sign (int v) noexcept { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
}

int PluginSorter::compare (const PluginDescription& a, const PluginDescription& b) const
{
    int diff = 0;

    switch (method)
    {
        case 2:  diff = a.category.compareNatural (b.category, false); break;
        case 3:  diff = a.manufacturerName.compareNatural (b.manufacturerName, false); break;
        case 4:  diff = a.pluginFormatName.compare (b.pluginFormatName); break;
        case 5:  diff = folderOf (a.fileOrIdentifier).compare (folderOf (b.fileOrIdentifier)); break;
        case 6:
        {
            auto ta = a.lastInfoUpdateTime.toMilliseconds(), tb = b.lastInfoUpdateTime.toMilliseconds();
            // Compared rather than subtracted, as a 64-bit difference may not fit in an int.
            diff = ta < tb ? -1 : (ta > tb ? 1 : 0);
            break;
        }
        default: break;
    }

    if (diff == 0)
        diff = a.name.compareNatural (b.name, false);

    // Reduced to -1, 0 or 1 before the direction is applied.
    return sign (diff) * direction;
}

} // namespace mirvo
