#pragma once

#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

/** The newest processor states the shell has seen (from the host, from the engine's answers and polls),
    kept across engine restarts so a restarted engine gets its sound back and the host always gets a state.

    Used by the host's threads, the audio thread and the state poll at once: every operation takes a short
    lock, and entries are immutable blocks shared by pointer, so an upload never copies under the lock.

    A state is most of a megabyte (every program of the bank) and mostly zeros and repeats: the entries are
    held compressed, and each one handed out is unpacked, outside the lock, into a block of its own. The
    bytes handed out are always exactly those added. */
class StateCache
{
public:
    static constexpr int maxEntries = 5;
    /** An entry uploaded more than this many times, each within this time of the previous upload, is held
        back: it is no longer uploaded (it may be what crashes the engine) but is kept and still returned, since an
        engine killed from outside looks the same and the host must not lose its sound. */
    static constexpr int maxQuickResends = 4;
    static constexpr juce::int64 quickResendMs = 20000;

    using State = std::shared_ptr<const juce::MemoryBlock>;

    /** Adds a state as the newest entry, dropping the oldest beyond maxEntries. Empty data is ignored. */
    void add (const void* data, size_t numBytes);

    int size() const;
    bool isEmpty() const   { return size() == 0; }

    /** The newest entry (held back or not), or nullptr. */
    State getNewest() const;

    /** True when the newest entry is held back: the engine runs without it, so it is what the host gets. */
    bool isNewestHeldBack() const;

    /** Takes the newest entry for an upload to the engine; returns its serial (-1, and nullptr, when the
        cache is empty or its newest entry is held back). */
    juce::int64 takeNewestForUpload (State& state) const;

    /** What the entries hold, in bytes: far less than the states they stand for. */
    size_t heldBytes() const;

    /** After a successful upload of the entry with that serial: counts it, and holds it back when it was
        uploaded too often in quick succession.
        lastUploadMs is the time of the previous upload (0: none). */
    void uploadSucceeded (juce::int64 serial, juce::int64 nowMs, juce::int64 lastUploadMs);

private:
    /** One state as held: compressed when that made it smaller, else as it came. */
    struct Packed
    {
        juce::MemoryBlock bytes;
        size_t originalSize = 0;
        bool compressed = false;
    };

    static std::shared_ptr<const Packed> pack (const void* data, size_t numBytes);
    static State unpack (const std::shared_ptr<const Packed>& packed);

    struct Entry
    {
        std::shared_ptr<const Packed> state;
        juce::int64 serial;
        int resendCount = 0;
        bool heldBack = false;
    };

    mutable juce::SpinLock lock;
    std::vector<Entry> entries;   // oldest first
    juce::int64 nextSerial = 1;
};
