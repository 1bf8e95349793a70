#include "MThread2.h"
#include "BridgeCommandFrame.h"
#include "BridgeFieldReader.h"
#include "BridgeProtocol.h"
#include "BridgeState.h"
#include "LinkBytes.h"
#include "MCrashExit.h"

using namespace BridgeTimeOuts;

MThread2::MThread2 (BridgeSession& s, EngineChannel& c, BridgeThreadOwner& o)
    : juce::Thread ("MirvoBridge2"), session (s), channel (c), owner (o)
{
}

bool MThread2::readInt16 (int16_t& value)
{
    BridgeFieldReader::FromChannel reader (channel);
    return reader.readInt16 (value, bridgeArgumentMs);
}

bool MThread2::sendOut (int timeOutMs)
{
    return channel.write (out.data(), out.size(), timeOutMs);
}

bool MThread2::acknowledge()
{
    return channel.writeByte (BridgeProtocol::acknowledgement, bridgeAckMs);
}

juce::MemoryBlock MThread2::makeState (BridgeSession& session)
{
    BridgeState state;
    for (const auto& e : session.learn.getEntries())
        state.learnList.push_back ({ e.ccNumber, e.parameterIndex });

    state.oversamplingFactor = session.host.getOversamplingFactor();
    session.host.withPlugin ([&] (juce::AudioPluginInstance& p)
    {
        p.getStateInformation (state.pluginState);
        state.currentProgram = p.getCurrentProgram();
    });

    return state.toBlob();
}

void MThread2::applyState (BridgeSession& session, const juce::MemoryBlock& bytes)
{
    if (bytes.isEmpty())
        return;

    const auto state = BridgeState::accept (bytes.getData(), bytes.getSize());
    if (state.kind == BridgeState::Kind::broken)
    {
        session.inform (stateErrorTitle, stateErrorText);
        return;
    }

    if (state.kind == BridgeState::Kind::versioned)
    {
        std::vector<MidiLearnEntry> entries;
        for (const auto& [cc, parameter] : state.learnList)
            entries.push_back ({ parameter, cc });
        session.learn.replace (entries);
    }

    const bool loaded = session.host.withPlugin ([&] (juce::AudioPluginInstance& p)
    {
        if (state.kind == BridgeState::Kind::versioned && state.hasFactorAndProgram
              && juce::isPositiveAndBelow (state.currentProgram, (juce::int64) p.getNumPrograms()))
            p.setCurrentProgram ((int) state.currentProgram);

        if (! state.pluginState.isEmpty())
            p.setStateInformation (state.pluginState.getData(), (int) state.pluginState.getSize());
    });

    if (state.kind != BridgeState::Kind::versioned || ! loaded)
        return;

    session.oversampling.offerStateFactor (state.hasFactorAndProgram ? state.oversamplingFactor : 1.0, loaded);
}

bool MThread2::serve (BridgeCommand letter)
{
    auto& s = session;
    auto& host = s.host;
    LinkWriter w (out);

    switch (letter)
    {
        case BridgeCommand::showEditor:       s.openEditorRequest = true; break;
        case BridgeCommand::reset:            host.withPlugin ([] (juce::AudioPluginInstance& p) { p.reset(); }); break;
        case BridgeCommand::releaseResources: host.withPlugin ([] (juce::AudioPluginInstance& p) { p.releaseResources(); }); break;

        case BridgeCommand::getParameter:
        {
            int16_t index = 0;
            if (! readInt16 (index))
                return false;
            float value = 0;
            host.withPlugin ([&] (juce::AudioPluginInstance& p)
            {
                const int i = (uint16_t) index;
                if (i < p.getParameters().size())
                    value = p.getParameters()[i]->getValue();
            });
            w.writeFloat32 (value);
            if (! sendOut (commandValueMs))
                return false;
            break;
        }

        case BridgeCommand::getCurrentProgram:
        {
            int program = 0;
            host.withPlugin ([&] (juce::AudioPluginInstance& p) { program = p.getCurrentProgram(); });
            w.writeInt16 ((int16_t) program);
            if (! sendOut (commandValueMs))
                return false;
            break;
        }

        case BridgeCommand::setCurrentProgram:
        {
            int16_t program = 0;
            if (! readInt16 (program))
                return false;
            host.withPlugin ([&] (juce::AudioPluginInstance& p)
            {
                if (juce::isPositiveAndBelow ((int) program, p.getNumPrograms()))
                    p.setCurrentProgram (program);
            });
            break;
        }

        case BridgeCommand::getState:
        {
            const auto blob = makeState (s);
            BridgeCommandFrame::writeState (w, blob.getData(), blob.getSize());
            if (! sendOut (stateMs))
                return false;
            break;
        }

        case BridgeCommand::setState:
        {
            juce::MemoryBlock bytes;
            BridgeFieldReader::FromChannel reader (channel);
            if (! BridgeCommandFrame::receiveState (reader, bytes, stateMs))
                return false;
            applyState (s, bytes);
            break;
        }

        case BridgeCommand::getParameterText:
        {
            int16_t index = 0;
            if (! readInt16 (index))
                return false;
            juce::String text;
            host.withPlugin ([&] (juce::AudioPluginInstance& p)
            {
                if (juce::isPositiveAndBelow ((int) index, p.getParameters().size()))
                    text = p.getParameters()[index]->getCurrentValueAsText();
            });
            BridgeCommandFrame::writeText (w, text);
            if (! sendOut (commandValueMs))
                return false;
            break;
        }

        case BridgeCommand::followEngineWindow: s.followEngineWindow = true; break;
        case BridgeCommand::closeEditor:        s.closeEditorRequest = true; break;

        case BridgeCommand::isEditorOpen:
            w.writeInt16 (s.windowExists ? 1 : 0);
            if (! sendOut (commandValueMs))
                return false;
            break;

        case BridgeCommand::setWindowX:
        case BridgeCommand::setWindowY:
        {
            int16_t value = 0;
            if (! readInt16 (value))
                return false;
            if (! acknowledge())
                return false;

            (letter == BridgeCommand::setWindowX ? s.windowX : s.windowY) = value;
            if (letter == BridgeCommand::setWindowY)
                s.windowYFromEngine = true;
            if (s.followEngineWindow)
                owner.moveWindow();
            return true;
        }

        case BridgeCommand::getWindowX:
        case BridgeCommand::getWindowY:
        {
            const bool x = letter == BridgeCommand::getWindowX;
            auto& remembered = x ? s.windowX : s.windowY;
            if (s.windowExists)
            {
                remembered = (x ? s.windowLeft : s.windowTop).load();
                if (! x)
                    s.windowYFromEngine = false;
            }
            w.writeInt16 ((int16_t) remembered.load());
            if (! sendOut (commandValueMs))
                return false;
            break;
        }

        case BridgeCommand::getWindowWidth:
        case BridgeCommand::getWindowHeight:
        {
            const auto& size = letter == BridgeCommand::getWindowWidth ? s.windowWidth : s.windowHeight;
            w.writeInt16 ((int16_t) (s.windowExists ? size.load() : 200));
            if (! sendOut (commandValueMs))
                return false;
            break;
        }

        case BridgeCommand::saveFxp:
        case BridgeCommand::saveFxb:
        case BridgeCommand::loadFxp:
        case BridgeCommand::loadFxb:
        {
            if (! acknowledge())
                return false;
            const bool bank = letter == BridgeCommand::saveFxb || letter == BridgeCommand::loadFxb;
            const bool save = letter == BridgeCommand::saveFxp || letter == BridgeCommand::saveFxb;
            owner.onMessageThread ([&s, bank, save] { save ? s.saveFxFile (bank) : s.loadFxFile (bank); });
            return true;
        }

        case BridgeCommand::setOversampling:
        {
            int16_t factor = 0;
            if (! readInt16 (factor))
                return false;
            s.oversampling.request ((double) factor);
            break;
        }

        case BridgeCommand::getWindowHandle:
            w.writeInt32 (s.editorExists && s.windowExists ? s.editorHandle.load() : 0);
            if (! sendOut (commandValueMs))
                return false;
            break;
    }

    return acknowledge();
}

void MThread2::run()
{
    MCrashExit::prepareThread();

    while (! threadShouldExit())
    {
        uint8_t byte = 0;
        const auto result = channel.read (&byte, 1, bridgeStartWaitMs);
        if (result == EngineChannel::Result::failed)
            break;   // the engine has gone; the stream thread and the watchdog end the program
        if (result == EngineChannel::Result::timedOut || byte != BridgeProtocol::commandStart)
            continue;

        uint8_t letter = 0;
        if (channel.read (&letter, 1, bridgeLetterMs) != EngineChannel::Result::ok)
            continue;
        if (! BridgeCommands::isCommand (letter))
            continue;

        // A frame cut off mid-way (an argument that never came) is dropped; the engine's wait for '0' ends
        // by its own time-out.
        serve ((BridgeCommand) letter);
    }
}
