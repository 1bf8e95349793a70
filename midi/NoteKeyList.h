#pragma once

#include "MidiWriter.h"

#include <cstdint>
#include <vector>

/** NoteKey: a note a processor let through or made and must later release: note number, then channel (1-16). */
struct NoteKey
{
    uint8_t note;
    uint8_t channel;

    bool operator== (const NoteKey& other) const noexcept { return note == other.note && channel == other.channel; }
};

/** Held notes in the order they started. Bounded to maxEntries (the oldest goes first) so a stream of note-ons
    without note-offs cannot grow memory without end; the storage is reserved up front, off the audio path. */
class NoteKeyList
{
public:
    static constexpr size_t maxEntries = 4096;

    NoteKeyList();

    void append (int note, int channel);
    bool contains (int note, int channel) const noexcept;
    /** Removes the first entry equal to (note, channel); false when there is none. */
    bool removeFirst (int note, int channel);
    /** A note-off at position for every entry, in list order; then the list is empty. */
    void releaseAll (MidiWriter& out, int position);

    /** Raises the release-pending flag: the next flushPendingRelease releases everything. */
    void requestRelease() noexcept { releasePending = true; }
    /** Where a block starts: when a release is pending, releaseAll at position 0 and clear the flag; true if so. */
    bool flushPendingRelease (MidiWriter& out);

    size_t size() const noexcept                  { return keys.size(); }
    const NoteKey& operator[] (size_t i) const    { return keys[i]; }

private:
    std::vector<NoteKey> keys;
    bool releasePending = false;
};
