#pragma once

#include "EngineCommands.h"
#include "wire/LinkLimits.h"

#include <cstddef>
#include <cstdint>

/** Constants of the shell–engine link: both ends include this one definition. */
namespace EngineProtocol
{
    /** The handshake byte the engine writes on the control pipe once it is ready. */
    constexpr uint8_t version = 72;
    /** A handshake byte above this and not equal to version is a version mismatch; at or below, a failed start. */
    constexpr uint8_t lowestMismatchByte = 40;

    // The five pipes' names are the link identifier followed by a suffix: EnginePipes.h.

    constexpr const char* handOffPrefix = "RD";
    constexpr const char* handOffSuffix = ".dat";

    /** Longest text an EngineString carries. */
    constexpr int maxStringBytes = LinkLimits::maxStringBytes;

    /** Largest state block either end accepts, and largest block message or reply. Counts above these are
        outside the format: the receiver breaks the link instead of trying to allocate them. */
    constexpr size_t maxStateBytes = (size_t) 256 << 20;
    constexpr size_t maxBlockBytes = (size_t) 64 << 20;

    /** Sized blocks: each slice waits this long, and a block takes at most this many calls. */
    constexpr int sliceTimeOutMs = LinkLimits::sliceTimeOutMs;
    constexpr int maxSliceCalls = LinkLimits::maxSliceCalls;

    // Audio pipe message bytes (shell to engine); 12 is also the marker of the block reply.
    constexpr uint8_t blockMessage  = 12;
    constexpr uint8_t prepareMessage = 13;
    /** No shell sends it: states go on the control pipe (EngineCommand::setState), and the engine ends the
        link when it meets this byte on the audio pipe. */
    constexpr uint8_t stateUpload   = 14;

    /** The state poll byte on the state pipe. */
    constexpr uint8_t statePoll = 24;
    /** The frame request byte on the image pipe. */
    constexpr uint8_t frameRequest = 0;
    /** The byte in front of every input event on the input pipe. */
    constexpr uint8_t inputEventMarker = 1;

    /** "No window position requested" in a block message. */
    constexpr int16_t noWindowRequest = -1;

    /** The engine's handshake write after start-up. */
    constexpr int handshakeTimeOutMs = 10000;
}

/** Time-outs of the audio, state, image and input pipes (the control pipe's: EngineCommands.h). Each names
    the end that waits and what it waits for. */
namespace EngineTimeOuts
{
    // Audio pipe, engine end.
    // Waiting for the next message: without a time-out, which would only wait again. The wait sleeps on the
    // pipe's futex (MSharedPipe), looking at the shell between sleeps; closing the pipe ends it.
    constexpr int engineMessageWaitMs = -1;
    constexpr int enginePrepareFieldMs = 1000;
    constexpr int engineBlockCountMs = 400;    // count of a block message
    constexpr int engineReplyMarkerMs = 500;
    constexpr int engineReplyCountMs = 100;

    // Audio pipe, shell end.
    constexpr int shellBlockFieldMs = 100;     // the marker, the count, the prepare message
    // An offline render's wait for a block reply. In real time the host's audio thread waits only about the
    // block's own duration and the reply is then owed; the shell's watchdog replaces an engine that owes
    // one for as long as this wait.
    constexpr int shellReplyMarkerReadMs = 100;
    constexpr int shellReplyMarkerReads = 41;  // the engine may take a while over a large block
    constexpr int shellReplyCountMs = 400;

    // State pipe.
    constexpr int shellPollMs = 1000;          // the poll byte and the reply count
    constexpr int enginePollWaitMs = 1000;
    constexpr int enginePollCountMs = 100;

    // Image pipe.
    constexpr int engineFrameRequestWaitMs = 1000;
    constexpr int engineLoadingReplyMs = 6000;
    constexpr int engineFrameWidthMs = 2000;
    constexpr int engineFrameRowMs = 8000;     // a frame with rows, written at once
    constexpr int shellFrameMs = 1000;         // each int16 of a frame reply
    constexpr int shellFrameTitleMs = 2000;    // the title's count and bytes

    // Input pipe.
    constexpr int engineInputMarkerWaitMs = 100;
    constexpr int engineInputEventMs = 1000;
}

// The control pipe's commands, with their request fields, replies and time-outs: EngineCommands.h.

/** Bits of the int16 flags in a block reply. */
namespace EngineReplyFlags
{
    constexpr int16_t restartEngine     = 2;
    constexpr int16_t updateHostDisplay = 4;
    constexpr int16_t quitApplication   = 8;
    constexpr int16_t showAudioSettings = 0x10;
}
