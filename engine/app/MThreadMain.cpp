#include "BridgeGUIApplication.h"
#include "MCrashExit.h"
#include "EnginePipes.h"
#include "EngineProtocol.h"
#include "EngineString.h"
#include "HandOffFile.h"
#include "LinkIdentifier.h"
#include "LinkScalar.h"

using namespace EngineCommands;

EngineChannel& MThreadMain::channel()   { return app.control; }

bool MThreadMain::readIndex (int16_t& index)
{
    LinkInt16 argument;
    if (! channel().receive (argument, engineIndexMs))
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

    while (! quitRequested && nextByte (channel(), command, engineCommandWaitMs))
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

    if (! EnginePipes::open (identifier, { &app.control, &app.state, &app.audio, &app.image, &app.input }))
        return false;

    auto engineFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    auto handOffFile = HandOffFile::locate (engineFolder, identifier);
    auto handOff = HandOffFile::readFrom (handOffFile);

    {
        auto processor = MirvoTqAudioProcessor::createProcessor();
        processor->hostInfo = handOff.hostInfo;
        processor->isStandalone = handOff.isStandalone;
        processor->sampleRate = handOff.sampleRate;
        processor->setPlayHead (&app.playHead);
        processor->addListener (&app);

        const juce::ScopedLock sl (app.processorLock);
        app.processor = std::move (processor);
    }

    app.sampleRate = handOff.sampleRate;
    app.processorReady = true;
    app.threadP.numChannels = 2;

    if (! channel().writeByte (EngineProtocol::version, EngineProtocol::handshakeTimeOutMs))
        return false;

    handOffFile.deleteFile();

    juce::MessageManager::callAsync ([&a = app] { if (! a.shuttingDown) a.startTimer (100); });

    app.threadGS.startThread (juce::Thread::Priority::low);
    app.threadP.startThread (juce::Thread::Priority::high);
    app.threadED.startThread (juce::Thread::Priority::low);
    app.threadKeyMouse.startThread (juce::Thread::Priority::low);
    return true;
}

bool MThreadMain::serve (uint8_t command, bool& quitRequested)
{
    auto* processor = app.processor.get();
    const bool ready = app.processorReady && processor != nullptr;
    auto& reply = channel().buffer;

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

            return channel().send (ParameterValueReply { value }, engineValueReplyMs);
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

            return channel().send (EngineString { text }, engineTextReplyMs);
        }

        case EngineCommand::setState:
        {
            if (! channel().readBlock (engineStateCountMs, EngineProtocol::maxStateBytes))
                return false;

            if (! reply.empty())
                app.threadState.submit (reply.data(), reply.size());
            return true;
        }

        case EngineCommand::getState:
        {
            // Under the lock the state-poll thread takes, so the two never read the processor at once.
            juce::MemoryBlock stateBlock;
            {
                const juce::ScopedLock sl (app.processorLock);
                if (app.processorReady && app.processor != nullptr)
                    app.processor->getStateInformation (stateBlock);
            }
            return channel().writeBlock (stateBlock.getData(), stateBlock.getSize(), engineStateReplyCountMs);
        }

        case EngineCommand::ping:
            app.watchdogTicks = 0;
            return true;

        case EngineCommand::getProgramName:
        {
            int16_t index;
            if (! readIndex (index))
                return false;

            juce::String name;
            if (ready && juce::isPositiveAndBelow ((int) index, processor->getNumPrograms()))
                name = processor->getProgramName (index);

            return channel().send (EngineString { name }, engineTextReplyMs);
        }

        case EngineCommand::getCurrentProgram:
            return channel().send (LinkInt16 { (int16_t) (ready ? processor->getCurrentProgram() : 0) }, engineProgramReplyMs);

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
            app.openEditorRequest = true;
            return true;

        case EngineCommand::closeEditor:
            app.openEditorRequest = false;
            app.closeEditorRequest = true;
            return true;

        case EngineCommand::filesDropped:
        {
            LinkInt16 count;
            if (! channel().receive (count, engineDroppedFilesMs))
                return false;

            if (count.value >= 1)
            {
                reply.resize ((size_t) count.value);
                if (! channel().readAll (reply.data(), reply.size(), engineDroppedFilesMs))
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
    app.shuttingDown = true;
    sleep (100);

    // Stop every thread that could touch the processor before it goes.
    app.processorReady = false;
    app.stopPipeThreads (1000);

    {
        const juce::ScopedLock sl (app.processorLock);
        if (app.processor != nullptr)
            app.processor->removeListener (&app);
        app.processor.reset();
    }

    channel().send (LinkInt16 { 0 }, engineQuitReplyMs);

    // The shell normally kills the engine now; should it not, the engine still goes away on its own.
    juce::MessageManager::callAsync ([]
    {
        juce::Timer::callAfterDelay (quitDelayAfterQuitMs, [] { juce::JUCEApplicationBase::quit(); });
    });
}
