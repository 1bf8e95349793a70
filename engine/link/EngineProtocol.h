#pragma once

#include <cstdint>

/** Constants of the shell–engine link: both ends include this one definition. */
namespace EngineProtocol
{
    /** The handshake byte the engine writes on the control pipe once it is ready. */
    constexpr uint8_t version = 72;
    /** A handshake byte above this and not equal to version is a version mismatch; at or below, a failed start. */
    constexpr uint8_t lowestMismatchByte = 40;

    // Pipe names: the link identifier followed by these.
    constexpr const char* controlPipeSuffix = "MM";
    constexpr const char* statePipeSuffix   = "MGS";
    constexpr const char* audioPipeSuffix   = "MP";
    constexpr const char* imagePipeSuffix   = "ED";
    constexpr const char* inputPipeSuffix   = "M";

    constexpr const char* handOffPrefix = "RD";
    constexpr const char* handOffSuffix = ".dat";

    /** Longest text an EngineString carries. */
    constexpr int maxStringBytes = 1024;

    /** Largest state block either end accepts, and largest block message or reply. Counts above these are
        outside the format: the receiver breaks the link instead of trying to allocate them. */
    constexpr size_t maxStateBytes = (size_t) 256 << 20;
    constexpr size_t maxBlockBytes = (size_t) 64 << 20;

    /** Sized blocks: each slice waits this long, and a block takes at most this many calls. */
    constexpr int sliceTimeOutMs = 400;
    constexpr int maxSliceCalls = 100;

    // Audio pipe message bytes (shell to engine); 12 is also the marker of the block reply.
    constexpr uint8_t blockMessage  = 12;
    constexpr uint8_t prepareMessage = 13;
    constexpr uint8_t stateUpload   = 14;

    /** The state poll byte on the state pipe. */
    constexpr uint8_t statePoll = 24;
    /** The frame request byte on the image pipe. */
    constexpr uint8_t frameRequest = 0;
    /** The byte in front of every input event on the input pipe. */
    constexpr uint8_t inputEventMarker = 1;

    /** "No window position requested" in a block message. */
    constexpr int16_t noWindowRequest = -1;
}

/** One byte on the control pipe, sent by the shell. */
enum class EngineCommand : uint8_t
{
    getParameterValue = 12,
    getParameterName  = 13,
    getParameterLabel = 14,
    getParameterText  = 15,
    setState          = 16,
    getState          = 17,
    ping              = 18,
    getProgramName    = 19,
    getCurrentProgram = 20,
    setCurrentProgram = 21,
    openEditor        = 22,
    quit              = 23,
    closeEditor       = 24,
    filesDropped      = 25
};

/** Bits of the int16 flags in a block reply. */
namespace EngineReplyFlags
{
    constexpr int16_t restartEngine     = 2;
    constexpr int16_t updateHostDisplay = 4;
    constexpr int16_t quitApplication   = 8;
    constexpr int16_t showAudioSettings = 0x10;
}
