/*
 * Keeps note and channel pairs in order of arrival, duplicates included, so that their note-offs
 * can be written later, either at once or, when a release is pending, at position 0 on the next
 * flush.
 */
#include "NoteKeyList.h"

#include <algorithm>

NoteKeyList::NoteKeyList()
{
    keys.reserve (maxEntries);
}

void NoteKeyList::append (int note, int channel)
{
    // At the limit the oldest entry is forgotten to make room, so the list never outgrows the
    // storage reserved in the constructor.
    if (keys.size() >= maxEntries)
        keys.erase (keys.begin());
    keys.push_back ({ (uint8_t) note, (uint8_t) channel });
}

bool NoteKeyList::contains (int note, int channel) const noexcept
{
    return std::find (keys.begin(), keys.end(), NoteKey { (uint8_t) note, (uint8_t) channel }) != keys.end();
}

bool NoteKeyList::removeFirst (int note, int channel)
{
    auto it = std::find (keys.begin(), keys.end(), NoteKey { (uint8_t) note, (uint8_t) channel });
    if (it == keys.end())
        return false;
    keys.erase (it);
    return true;
}

void NoteKeyList::releaseAll (MidiWriter& out, int position)
{
    for (auto& k : keys)
        out.noteOff (k.channel, k.note, position);
    keys.clear();
}

bool NoteKeyList::flushPendingRelease (MidiWriter& out)
{
    if (! releasePending)
        return false;
    // The release clears the list, and dropping the flag afterwards keeps later blocks from
    // releasing newly added notes.
    releaseAll (out, 0);
    releasePending = false;
    return true;
}
