// The list and size files are written by an installer outside this system: any bytes must read safely.
// The first byte tells how many of the following bytes form the size record; the rest is the list.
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
    size_t total = 0;
    for (const auto& line : lines)
        total += line.getNumBytesAsUTF8();
    (void) total;
    return 0;
}
