/*
 * Pings the bridge from a thread of its own and takes in new program names. Each round pauses,
 * writes one byte and waits a limited time for an answer; without a refresh code it goes on to the
 * next round. Fresh names go into the owner's list under namesLock and raise a flag.
 */
#include "PipedPingThread.h"
#include "bridge/link/BridgeFieldReader.h"
#include "bridge/link/BridgeProtocol.h"
#include "bridge/link/BridgeNameTexts.h"

PipedPluginInstance::PingThread::PingThread (PipedPluginInstance& o)
    : juce::Thread ("MirvoPipe"), owner (o)
{
}

PipedPluginInstance::PingThread::~PingThread()
{
    stopThread (4000);
}

void PipedPluginInstance::PingThread::run()
{
    auto& pipe = owner.pipes.ping;
    BridgeFieldReader::FromChannel fields (pipe);

    while (! threadShouldExit())
    {
        if (wait (BridgeTimeOuts::enginePingPauseMs) && threadShouldExit())
            break;

        const uint8_t ping = BridgeProtocol::pingByte;
        if (! pipe.write (&ping, 1, BridgeTimeOuts::enginePingWriteMs))
        {
            // A failed write on a pipe that is still open is tried again next round; a closed pipe
            // ends the thread.
            if (! pipe.pipe.isOpen())
                break;
            continue;
        }

        uint8_t answer = 0;
        if (fields.readUint8 (answer, BridgeTimeOuts::enginePingReplyMs) && answer == BridgeProtocol::programNamesRefresh)
        {
            wait (BridgeTimeOuts::enginePingPauseMs);
            if (readProgramNames())
                owner.programNamesUpdatedFlag = true;
        }
    }
}

bool PipedPluginInstance::PingThread::readProgramNames()
{
    BridgeFieldReader::FromChannel fields (owner.pipes.ping);
    juce::StringArray names;
    if (! BridgeNameTexts::receiveRefresh (fields, owner.numPrograms.load(), names))
        return false;

    const juce::ScopedLock sl (owner.namesLock);
    for (int i = 0; i < names.size(); ++i)
    {
        // Names are replaced by position, so entries past the end of a shorter refresh stay.
        if (i < owner.programNames.size())
            owner.programNames.set (i, names[i]);
        else
            owner.programNames.add (names[i]);
    }
    return true;
}
