#pragma once

#include "MSharedRing.h"

#include <juce_core/juce_core.h>

class MChildProcess;

/** A two-way pipe between two processes of one user over shared memory: one file both map, with a byte ring
    for each direction and futex wake-ups, so a message costs a copy in and a copy out, and a system call only
    when the other end sleeps.

    The same face as MNamedPipe: a pipe named N is the file "N_ring" in the pipe directory
    (MNamedPipe::getPipeDirectory), mode 0600, made by the creator and removed by it when it closes; reads and
    writes carry time-outs and report the bytes they moved. A sleeping end wakes at least every
    peerCheckMs to look at its peer: the creator at the process it watches (setPeerProcess), else each end
    at the other's process id in the file; and at the other end's close, which the file records. */
class MSharedPipe
{
public:
    MSharedPipe();
    ~MSharedPipe();

    /** The file's first page. Only 32-bit words at fixed offsets: one layout in 32- and 64-bit builds. */
    struct Header
    {
        uint32_t magic, layoutVersion, headerBytes, ringBytes;
        uint32_t creatorPid;
        std::atomic<uint32_t> openerPid;
        std::atomic<uint32_t> closedBy;   // closedByCreator | closedByOpener
        uint32_t reserved;
        MSharedRing::Control toOpener, toCreator;
    };

    static constexpr uint32_t magicValue = 0x3150534d;   // "MSP1"
    static constexpr uint32_t currentLayout = 1;
    static constexpr uint32_t headerBytes = 4096;
    /** Each direction's ring: the largest block message of a stereo block (32767 samples, every parameter
        change and the MIDI a message holds) goes in one piece. Only the pages the messages touch are ever
        taken (MSharedRing starts each message afresh), so the rest costs nothing. */
    static constexpr uint32_t ringBytes = 1u << 20;
    static constexpr uint32_t fileBytes = headerBytes + 2 * ringBytes;
    static constexpr uint32_t closedByCreator = 1, closedByOpener = 2;
    /** Longest sleep before an end looks at its peer again. */
    static constexpr int peerCheckMs = 25;

    /** True when a header (of a file of fileSize bytes) is one this build can use. */
    static bool isUsableHeader (const Header&, int64_t fileSize) noexcept;

    /** Makes the file anew; a stale file of this user under the name is replaced. Fails when the directory
        is unusable, the name is refused (as MNamedPipe refuses it), or the name is taken by anything else. */
    bool createNewPipe (const juce::String& name);

    /** Opens a pipe that another process created. Fails when its file is missing, is not a regular file of
        this user with no access for others, or its header is not one this build can use. */
    bool openExisting (const juce::String& name);

    bool isOpen() const;

    /** Closes the pipe and tells the peer; the creator also removes the file. Wakes a read or write in
        progress. */
    void close();

    /** As MNamedPipe::read: maxBytes within timeOutMs (< 0: no limit); the bytes read, or -1 once the pipe
        is closed, broken or the peer has gone (after what it sent first). */
    int read (void* dest, int maxBytes, int timeOutMs);
    /** Returns as soon as some bytes have arrived, with all that has (up to maxBytes). */
    int readSome (void* dest, int maxBytes, int timeOutMs);
    /** Writes numBytes within timeOutMs; the bytes written (fewer when the ring stayed full), or -1 when the
        pipe is closed, broken or the peer has closed. A peer process that has ended shows in a write only
        while it waits for room (the ring takes bytes as a socket's buffer does); the next read sees it. */
    int write (const void* source, int numBytes, int timeOutMs);

    juce::String getName() const;

    /** The creator's child at the other end: once it has ended, waits end with -1 (after what it sent). */
    void setPeerProcess (MChildProcess*);

    /** The file of a pipe name in the pipe directory (empty when the name is refused or the folder unusable). */
    static juce::File fileFor (const juce::String& name);

private:
    int receive (void* dest, int maxBytes, int timeOutMs, bool whole);

    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (MSharedPipe)
};
