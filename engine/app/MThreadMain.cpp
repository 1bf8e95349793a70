#include "MThreadMain.h"
#include "MCrashExit.h"
#include "EngineProtocol.h"
#include "EngineString.h"
#include "HandOffFile.h"
#include "LinkIdentifier.h"
#include "LinkScalar.h"
#include "MExecutableFile.h"
#include "MirvoDataFiles.h"
#include "MirvoTqAudioProcessor.h"

using namespace EngineCommands;

bool MThreadMain::readIndex (int16_t& index)
{
    LinkInt16 argument;
    if (! channel.receive (argument, engineIndexMs))
        return false;
    index = argument.value;
    return true;
}

void MThreadMain::run()
{
    MCrashExit::prepareThread();
    if (! startUp())
    {
        failLink();
        return;
    }

    bool quitRequested = false;
    uint8_t command = 0;

    while (! quitRequested && nextByte (command, engineCommandWaitMs))
    {
        if (! serve (command, quitRequested))
            break;
    }

    if (quitRequested)
        quitTeardown();
    else
        loopEnded();
}

bool MThreadMain::startUp()
{
    auto identifier = LinkIdentifier::fromCommandLine (juce::JUCEApplicationBase::getCommandLineParameterArray());
    if (identifier.isEmpty())
        return false;

    // The engine is a process of its own: a peer that vanishes shows as a failed write, never as a signal.
    MNamedPipe::ignoreSigpipeInThisProcess();

    if (! engine.openLink (identifier))
        return false;

    auto engineFolder = MExecutableFile::running().getParentDirectory();
    auto handOffFile = HandOffFile::locate (engineFolder, identifier);
    auto handOff = HandOffFile::readFrom (handOffFile);

    {
        auto processor = MirvoTqAudioProcessor::createProcessor();
        processor->hostInfo = handOff.hostInfo;
        processor->isStandalone = handOff.isStandalone;
        processor->sampleRate = handOff.sampleRate;
        engine.installProcessor (std::move (processor), handOff.sampleRate);
    }

    if (! channel.writeByte (EngineProtocol::version, EngineProtocol::handshakeTimeOutMs))
        return false;

    handOffFile.deleteFile();

    engine.startServing();
    return true;
}

bool MThreadMain::serve (uint8_t command, bool& quitRequested)
{
    auto* processor = engine.readyProcessor();
    const bool ready = processor != nullptr;
    auto& reply = channel.buffer;

    auto parameterAt = [&] (int16_t index) -> juce::AudioProcessorParameter*
    {
        auto& params = processor->getParameters();
        return ready && juce::isPositiveAndBelow ((int) index, params.size()) ? params[index] : nullptr;
    };

    switch ((EngineCommand) command)
    {
        case EngineCommand::getParameterValue:
        {
            int16_t index;
            if (! readIndex (index))
                return false;

            float value = 0;
            if (ready)
                if (auto* p = parameterAt (index))
                    value = p->getValue();

            return channel.send (ParameterValueReply { value }, engineValueReplyMs);
        }

        case EngineCommand::getParameterName:
        case EngineCommand::getParameterLabel:
        case EngineCommand::getParameterText:
        {
            int16_t index;
            if (! readIndex (index))
                return false;

            juce::String text;
            if (ready)
            {
                if (auto* p = parameterAt (index))
                {
                    if (command == (uint8_t) EngineCommand::getParameterName)       text = p->getName (512);
                    else if (command == (uint8_t) EngineCommand::getParameterLabel) text = p->getLabel();
                    else                                                             text = p->getText (p->getValue(), 1024);
                }
            }

            return channel.send (EngineString { text }, engineTextReplyMs);
        }

        case EngineCommand::setState:
        {
            if (! channel.readBlock (engineStateCountMs, EngineProtocol::maxStateBytes))
                return false;

            if (! reply.empty())
                engine.submitState (reply.data(), reply.size());
            return true;
        }

        case EngineCommand::getState:
        {
            // Under the lock the state-poll thread takes, so the two never read the processor at once.
            juce::MemoryBlock stateBlock;
            {
                const juce::ScopedLock sl (engine.processorLock());
                if (auto* current = engine.readyProcessor())
                    current->getStateInformation (stateBlock);
            }
            return channel.writeBlock (stateBlock.getData(), stateBlock.getSize(), engineStateReplyCountMs);
        }

        case EngineCommand::ping:
            engine.pingReceived();
            return true;

        case EngineCommand::getProgramName:
        {
            int16_t index;
            if (! readIndex (index))
                return false;

            juce::String name;
            if (ready && juce::isPositiveAndBelow ((int) index, processor->getNumPrograms()))
                name = processor->getProgramName (index);

            return channel.send (EngineString { name }, engineTextReplyMs);
        }

        case EngineCommand::getCurrentProgram:
            return channel.send (LinkInt16 { (int16_t) (ready ? processor->getCurrentProgram() : 0) }, engineProgramReplyMs);

        case EngineCommand::setCurrentProgram:
        {
            int16_t index;
            if (! readIndex (index))
                return false;

            if (ready && juce::isPositiveAndBelow ((int) index, processor->getNumPrograms()))
                processor->setCurrentProgram (index);
            return true;
        }

        case EngineCommand::openEditor:
            engine.requestEditor (true);
            return true;

        case EngineCommand::closeEditor:
            engine.requestEditor (false);
            return true;

        case EngineCommand::filesDropped:
        {
            LinkInt16 count;
            if (! channel.receive (count, engineDroppedFilesMs))
                return false;

            if (count.value >= 1)
            {
                reply.resize ((size_t) count.value);
                if (! channel.readAll (reply.data(), reply.size(), engineDroppedFilesMs))
                    return false;
                // The path is read and dropped: nothing in the engine opens dropped files.
            }
            return true;
        }

        case EngineCommand::quit:
            quitRequested = true;
            return true;

        default:
            return true;
    }
}

void MThreadMain::quitTeardown()
{
    engine.beginShutdown();
    sleep (100);

    releaseDataFiles (engine.retireProcessor (1000));
    channel.send (LinkInt16 { 0 }, engineQuitReplyMs);

    // The shell normally kills the engine now; should it not, the engine still goes away on its own.
    juce::MessageManager::callAsync ([]
    {
        juce::Timer::callAfterDelay (quitDelayAfterQuitMs, [] { juce::JUCEApplicationBase::quit(); });
    });
}

void MThreadMain::releaseDataFiles (MirvoDataFiles* dataFiles)
{
    if (dataFiles == nullptr)
        return;

    // The shell kills the engine after the quit reply, so nothing would save later: deleting the data-folder
    // object saves the main settings and the plug-in list's pending changes. It is deleted on the message
    // thread, its other user; the reply waits a bounded time for it.
    auto done = std::make_shared<juce::WaitableEvent>();
    juce::MessageManager::callAsync ([dataFiles, done]
    {
        delete dataFiles;
        done->signal();
    });
    done->wait (2000);
}
