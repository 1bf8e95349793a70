#pragma once

/** Limits of the sized transfers both links make over an EngineChannel; the engine link's protocol names
    them too (EngineProtocol). */
namespace LinkLimits
{
    /** Longest text an EngineString carries. */
    constexpr int maxStringBytes = 1024;

    /** Sized blocks: each slice waits this long, and a block takes at most this many calls. */
    constexpr int sliceTimeOutMs = 400;
    constexpr int maxSliceCalls = 100;
}
