// The list and size files are written by an installer outside this system: any bytes must read safely, and
// shown in a text box no line may be longer than the box can lay out at once.
// The first byte tells how many of the following bytes form the size record; the rest is the list.
#include "uninstaller/MShownText.h"
#include "uninstaller/MUninstallList.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t recordSize = juce::jmin ((size_t) data[0] % 16, size - 1);
    const auto* record = data + 1;
    const auto* list = reinterpret_cast<const char*> (record + recordSize);
    const size_t listSize = size - 1 - recordSize;

    (void) MUninstallList::sizeRecordMatches (record, recordSize, (juce::int64) listSize);
    const auto lines = MUninstallList::splitLines (list, listSize);
    const auto shown = MShownText::shortenLongLines (lines.joinIntoString ("\n"));
    int count = 0;
    for (auto p = shown.getCharPointer();; ++p)
    {
        if (p.isEmpty() || *p == '\n')
        {
            if (count > MShownText::maxLineLength + 40)   // the start, the end and the note between them
                __builtin_trap();
            if (p.isEmpty())
                break;
            count = 0;
            continue;
        }
        ++count;
    }
    return 0;
}
