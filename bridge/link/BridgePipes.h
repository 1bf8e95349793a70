#pragma once

#include "wire/EngineChannel.h"

class MChildProcess;

/** The three pipes of one proxy–bridge link, named by the link identifier: the stream pipe (the identifier
    itself: handshake, blocks, the exit byte), the command pipe (+ "XT": command frames) and the ping pipe
    (+ "P": keep-alive). Each is a channel of the project's pipe layer, private to the user. The engine's
    proxy creates them, the bridge opens them. */
struct BridgePipes
{
    EngineChannel stream, command, ping;

    enum class Which { none = -1, stream, command, ping };

    /** The engine's end: creates all three (closing any made when one fails). */
    bool create (const juce::String& linkId);
    /** The bridge's end: opens them in order; returns the first that failed, or Which::none. */
    Which open (const juce::String& linkId);
    void close();

    /** Every wait of the three pipes also watches the bridge process (nullptr stops watching). */
    void setPeerProcess (MChildProcess*);

    static juce::String nameOf (const juce::String& linkId, Which);

private:
    EngineChannel& channel (Which);
};
