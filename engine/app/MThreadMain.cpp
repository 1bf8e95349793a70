#include "BridgeGUIApplication.h"
#include "MCrashExit.h"
#include "EngineProtocol.h"
#include "EngineString.h"
#include "HandOffFile.h"
#include "LinkBytes.h"
#include "LinkIdentifier.h"
#include "MExecutableFile.h"
#include "MirvoDataFiles.h"

EngineChannel& MThreadMain::channel()   { return app.control; }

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

    while (! quitRequested && nextByte (channel(), command, 1000))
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

    const char* suffixes[] = { EngineProtocol::controlPipeSuffix, EngineProtocol::statePipeSuffix,
                               EngineProtocol::audioPipeSuffix, EngineProtocol::imagePipeSuffix,
                               EngineProtocol::inputPipeSuffix };
    EngineChannel* channels[] = { &app.control, &app.state, &app.audio, &app.image, &app.input };

    for (int i = 0; i < 5; ++i)
        if (! channels[i]->pipe.openExisting (identifier + suffixes[i]))
            return false;

    auto engineFolder = MExecutableFile::running().getParentDirectory();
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
    app.watchdogTicks = 0;   // the watchdog counted the start-up; pings count from the handshake on
    app.processorReady = true;

    if (! channel().writeByte (EngineProtocol::version, 10000))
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

            LinkWriter w (reply);
            w.writeFloat32 (value);
            return channel().write (reply.data(), reply.size(), 2000);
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

            LinkWriter w (reply);
            EngineString::write (w, text);
            return channel().write (reply.data(), reply.size(), 1000);
        }

        case EngineCommand::setState:
        {
            if (! channel().readBlock (400, EngineProtocol::maxStateBytes))
                return false;

            if (! reply.empty())
                app.threadState.submit (reply.data(), reply.size());
            return true;
        }

        case EngineCommand::getState:
        {
            juce::MemoryBlock stateBlock;
            if (ready)
                processor->getStateInformation (stateBlock);
            return channel().writeBlock (stateBlock.getData(), stateBlock.getSize(), 100);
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

            LinkWriter w (reply);
            EngineString::write (w, name);
            return channel().write (reply.data(), reply.size(), 1000);
        }

        case EngineCommand::getCurrentProgram:
            return channel().writeInt16 ((int16_t) (ready ? processor->getCurrentProgram() : 0), 2000);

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
            int16_t count;
            if (! channel().readInt16 (count, 2000))
                return false;

            if (count >= 1)
            {
                reply.resize ((size_t) count);
                if (! channel().readAll (reply.data(), reply.size(), 2000))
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

    MirvoDataFiles* dataFiles = nullptr;
    {
        const juce::ScopedLock sl (app.processorLock);
        if (app.processor != nullptr)
        {
            app.processor->removeListener (&app);
            dataFiles = app.processor->dataFiles;
        }
        app.processor.reset();
    }

    releaseDataFiles (dataFiles);
    channel().writeInt16 (0, 2000);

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
