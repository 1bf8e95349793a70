#pragma once

#include <cstddef>
#include <cstdint>

/** Constants of the proxy–bridge link (a proxy plug-in instance in the engine and one bridge process that
    hosts the real plug-in): both ends include this one definition. */
namespace BridgeProtocol
{
    // The three pipes are the link identifier followed by these suffixes: stream (blocks, handshake),
    // command (command frames), ping (keep-alive).
    constexpr const char* streamSuffix = "";
    constexpr const char* commandSuffix = "XT";
    constexpr const char* pingSuffix = "P";

    // Stream pipe message types (engine to bridge).
    constexpr uint8_t blockMessage = 'M';
    constexpr uint8_t prepareMessage = 'N';
    /** What the bridge's stream thread writes last, when it ends. */
    constexpr uint8_t exitByte = 0;

    // Command pipe.
    constexpr uint8_t commandStart = '*';
    constexpr uint8_t acknowledgement = '0';

    // Ping pipe.
    constexpr uint8_t pingByte = 'X';
    /** The byte after a ping that announces a program-names refresh. */
    constexpr uint8_t programNamesRefresh = 1;

    // Handshake capability bits.
    constexpr uint8_t hasEditorBit = 1;
    constexpr uint8_t acceptsMidiBit = 2;
    constexpr uint8_t producesMidiBit = 4;

    /** The counts the engine presets before the handshake: a count that never arrives stays this. */
    constexpr int countPreset = 9999;

    /** "ZIP" in front of a compressed state blob, "{V4}" in front of the versioned state inside it. */
    constexpr const char* stateMagic = "ZIP";
    constexpr const char* versionTag = "{V4}";

    /** The title suffix the engine sends, and the bridge's own when none is given. */
    constexpr const char* titleSuffixBridged = "Bridged";
    constexpr const char* titleSuffixDefault = "Bridge";

    /** The bridge takes this many launch arguments after the program name. */
    constexpr int numLaunchArguments = 8;

    /** Largest state blob, name block and inflated name or state data either end accepts: a count above it is
        outside the format, and the reader gives up instead of trying to allocate it. */
    constexpr size_t maxStateBytes = (size_t) 256 << 20;
    constexpr size_t maxNameBlockBytes = (size_t) 16 << 20;
}

/** Time-outs of the link in ms; each names the end that waits and what for. */
namespace BridgeTimeOuts
{
    // Handshake (bridge writes, engine reads). The engine waits for its first byte while the bridge runs,
    // up to handshakeWaitMs (a plug-in may take a while to load), in reads of engineHandshakeFieldMs.
    constexpr int bridgeHandshakeFieldMs = 10000;
    constexpr int bridgeNameBlockMs = 4000;
    constexpr int engineHandshakeFieldMs = 2000;
    constexpr int engineNameBlockMs = 12000;
    constexpr int engineHandshakeWaitMs = 120000;

    // Stream pipe.
    constexpr int streamFieldMs = 1000;          // 'N', 'M' (both ends), the engine's reading of the reply
    constexpr int bridgeReplyWriteMs = 2000;
    constexpr int bridgeTypeByteMs = 1000;       // waiting for the next message; a time-out only waits again
    constexpr int bridgeExitByteMs = 100;

    // Command pipe.
    constexpr int engineStartMs = 12000;         // '*'
    constexpr int engineLetterMs = 2000;
    constexpr int engineStateLetterMs = 8000;    // the letters ':' and ';'
    constexpr int engineAckByteMs = 12000;       // each byte while waiting for '0'
    constexpr int bridgeStartWaitMs = 1000;      // waiting for '*'; a time-out only waits again
    constexpr int bridgeLetterMs = 2000;
    constexpr int bridgeAckMs = 2000;
    constexpr int commandValueMs = 2000;         // an int16 or int32 argument or result written or read
    constexpr int bridgeArgumentMs = 1000;       // the bridge reading an int16 argument
    constexpr int stateMs = 8000;                // lengths and bytes of ':' and ';' (both ends)
    constexpr int textMs = 1000;                 // '<': the engine's reads of the count and of the bytes

    // Engine-side waits for the command pipe another thread holds.
    constexpr int engineBusyPollMs = 10;
    constexpr int engineBusyPolls = 1000;

    // Ping pipe.
    constexpr int enginePingPauseMs = 400;
    constexpr int enginePingWriteMs = 400;
    constexpr int enginePingReplyMs = 2000;
    constexpr int engineRefreshSizeMs = 4000;
    constexpr int engineRefreshBlockMs = 12000;
    constexpr int bridgePingReadMs = 400;
    constexpr int bridgePingSleepMs = 200;
    /** The bridge quits when no ping came for longer than this. */
    constexpr int bridgeNoPingQuitMs = 8000;
}
