#include "MThreadMain.h"
#include "platform/MCrashExit.h"
#include "engine/link/EngineProtocol.h"
#include "engine/link/HandOffFile.h"
#include "LinkIdentifier.h"
#include "wire/LinkScalar.h"
#include "platform/MExecutableFile.h"
#include "platform/MHeapTrim.h"
#include "engine/datafiles/MirvoDataFiles.h"
#include "engine/processor/MEditorModel.h"
#include "engine/processor/MirvoTqAudioProcessor.h"

#include <iterator>
#include <type_traits>

using namespace EngineCommands;

namespace
{
    /** How long the engine waits to send each kind of reply (a block's count: its bytes go in slices). */
    constexpr int replyTimeOutMs (Reply kind)
    {
        switch (kind)
        {
            case Reply::float32:    return engineValueReplyMs;
            case Reply::text:       return engineTextReplyMs;
            case Reply::int16:      return engineProgramReplyMs;
            case Reply::sizedBlock:
            case Reply::snapshot:   return engineStateReplyCountMs;
            case Reply::nothing:    break;
        }
        return 0;
    }
}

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

    if (serveCommands())
        quitTeardown();
    else
        loopEnded();
}

bool MThreadMain::serveCommands()
{
    uint8_t command = 0;

    while (! quitRequested && nextByte (command, engineCommandWaitMs))
    {
        const auto* row = rowFor (command);
        if (row != nullptr && ! serve (*row))
            break;
    }

    return quitRequested;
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
        auto& editorState = MEditorModel (*processor).getEditorState();
        editorState.hostInfo = handOff.hostInfo;
        editorState.isStandalone = handOff.isStandalone;
        processor->setSampleRateBeforePrepare (handOff.sampleRate);
        engine.installProcessor (std::move (processor), handOff.sampleRate);
    }

    if (! channel.writeByte (EngineProtocol::version, EngineProtocol::handshakeTimeOutMs))
        return false;

    handOffFile.deleteFile();

    engine.startServing();
    // Opening the data folder (its pictures decoded once to check them) and the default bank leave freed
    // memory behind.
    MHeapTrim::releaseFreePages();
    return true;
}

template <EngineCommand code, auto handler>
constexpr MThreadMain::Row MThreadMain::answered()
{
    using Record = ReplyTo<code>;
    static_assert (std::is_same_v<std::invoke_result_t<decltype (handler), MThreadMain&, const Call&>, Record>,
                   "a handler answers with the record its command's entry names");

    return { code, [] (MThreadMain& self, const Call& call)
    {
        return (self.*handler) (call).send (self.channel, replyTimeOutMs (Record::kind));
    } };
}

template <EngineCommand code, auto handler>
constexpr MThreadMain::Row MThreadMain::answeredLater()
{
    static_assert (std::is_void_v<std::invoke_result_t<decltype (handler), MThreadMain&, const Call&>>,
                   "a handler that answers later has nothing to answer now");

    return { code, [] (MThreadMain& self, const Call& call)
    {
        (self.*handler) (call);
        return true;
    } };
}

const MThreadMain::Row* MThreadMain::rowFor (uint8_t command) noexcept
{
    using C = EngineCommand;
    using M = MThreadMain;

    // One row per entry of EngineCommands::all, in its order.
    static constexpr Row rows[] = {
        answered<C::getParameterValue, &M::getParameterValue>(),
        answered<C::getParameterName,  &M::getParameterTexts>(),
        answered<C::getParameterLabel, &M::getParameterTexts>(),
        answered<C::getParameterText,  &M::getParameterTexts>(),
        answered<C::setState,          &M::setState>(),
        answered<C::getState,          &M::getState>(),
        answered<C::ping,              &M::ping>(),
        answered<C::getProgramName,    &M::getProgramName>(),
        answered<C::getCurrentProgram, &M::getCurrentProgram>(),
        answered<C::setCurrentProgram, &M::setCurrentProgram>(),
        answered<C::openEditor,        &M::openEditor>(),
        answeredLater<C::quit,         &M::quit>(),   // after the teardown
        answered<C::closeEditor,       &M::closeEditor>(),
        answered<C::filesDropped,      &M::filesDropped>(),
        answered<C::getSnapshot,       &M::getSnapshot>(),
    };

    static_assert (std::size (rows) == std::size (all));
    static_assert ([]
    {
        for (size_t i = 0; i < std::size (rows); ++i)
            if (rows[i].code != all[i].code || rows[i].serve == nullptr)
                return false;
        return true;
    }(), "a handler for each command, in the table's order");

    for (const auto& row : rows)
        if ((uint8_t) row.code == command)
            return &row;
    return nullptr;
}

bool MThreadMain::serves (uint8_t command) noexcept
{
    return rowFor (command) != nullptr;
}

bool MThreadMain::serve (const Row& row)
{
    const auto& info = *find ((uint8_t) row.code);
    Call call { row.code, engine.readyProcessor(), 0 };

    switch (info.request)
    {
        case Request::nothing:
            break;
        case Request::index:
            if (! readIndex (call.index))
                return false;
            break;
        case Request::sizedBlock:
            if (! channel.readBlock (engineStateCountMs, EngineProtocol::maxStateBytes))
                return false;
            break;
        case Request::countedBytes:
            if (! readDroppedFiles())
                return false;
            break;
    }

    return row.serve (*this, call);
}

bool MThreadMain::readDroppedFiles()
{
    auto& reply = channel.buffer;
    LinkInt16 count;
    if (! channel.receive (count, engineDroppedFilesMs))
        return false;

    if (count.value >= 1)
    {
        reply.resize ((size_t) count.value);
        if (! channel.readAll (reply.data(), reply.size(), engineDroppedFilesMs))
            return false;
    }
    return true;
}

MirvoTQParameter* MThreadMain::parameterAt (MirvoTqAudioProcessor* processor, int16_t index)
{
    if (processor == nullptr)
        return nullptr;   // the engine is not ready
    return processor->getMirvoParameter (index);
}

ValueReply MThreadMain::getParameterValue (const Call& call)
{
    const bool ready = call.processor != nullptr;
    float value = 0;
    if (ready)
        if (auto* p = parameterAt (call.processor, call.index))
            value = p->getValue();

    return { value };
}

TextReply MThreadMain::getParameterTexts (const Call& call)
{
    const bool ready = call.processor != nullptr;
    const auto command = call.code;
    juce::String text;
    if (ready)
    {
        if (auto* p = parameterAt (call.processor, call.index))
        {
            if (command == EngineCommand::getParameterName)       text = p->getName (512);
            else if (command == EngineCommand::getParameterLabel) text = p->getLabel();
            else                                                  text = p->getText (p->getValue(), 1024);
        }
    }

    return { text };
}

NoReply MThreadMain::setState (const Call&)
{
    auto& reply = channel.buffer;
    if (! reply.empty())
        engine.submitState (reply.data(), reply.size());
    return {};
}

StateReply MThreadMain::getState (const Call&)
{
    // Under the lock the state-poll thread takes, so the two never read the processor at once.
    juce::MemoryBlock stateBlock;
    {
        const juce::ScopedLock sl (engine.processorLock());
        if (auto* current = engine.readyProcessor())
            current->getStateInformation (stateBlock);
    }
    const auto* bytes = static_cast<const uint8_t*> (stateBlock.getData());
    return { std::vector<uint8_t> (bytes, bytes + stateBlock.getSize()) };
}

SnapshotReply MThreadMain::getSnapshot (const Call&)
{
    // The shell asks right after it sent a state or a program: it must see the result, not what was there
    // before. A state waits for the state-apply thread and then runs as a structural job; both must be done.
    for (int waited = 0; waited < engineSnapshotSettleMs; waited += snapshotPollMs)
    {
        auto* processor = engine.readyProcessor();
        const bool applying = engine.isApplyingState();
        if (! applying && (processor == nullptr || processor->isJobQueueIdle()))
            break;
        if (applying)
            engine.hurryState();
        sleep (snapshotPollMs);
    }

    const juce::ScopedLock sl (engine.processorLock());
    auto* processor = engine.readyProcessor();
    if (processor == nullptr)
        return {};   // an empty block: not ready

    return { makeSnapshot (*processor) };
}

EngineSnapshot MThreadMain::makeSnapshot (MirvoTqAudioProcessor& processor)
{
    static_assert (EngineSnapshot::numPrograms == MirvoTqAudioProcessor::numPrograms);

    EngineSnapshot snapshot;
    {
        // Names and storage change together while a job re-binds: read them whole.
        const juce::ScopedLock shape (processor.getStructureLock());
        snapshot.currentProgram = (int16_t) processor.getCurrentProgram();

        for (int i = 0; i < processor.getNumPrograms(); ++i)
            snapshot.programNames.add (processor.getProgramName (i));

        const auto& params = processor.getParameterList();
        const int count = juce::jmin (params.size(), EngineSnapshot::numParameters);
        snapshot.parameters.resize ((size_t) count);
        for (int i = 0; i < count; ++i)
        {
            auto& p = snapshot.parameters[(size_t) i];
            const auto& parameter = *params.get (i);
            // A parameter with nothing behind it (a layer or effect slot the program lacks) shares one scratch
            // float with all the others: what it holds is whatever was written to any of them last. The host
            // is told its default instead, which no write elsewhere changes and every state restores.
            const bool unbound = ! processor.isParameterBound (i);
            p.value = unbound ? parameter.getDefaultValue() : parameter.getValue();
            p.name = parameter.getName (512);
            p.label = parameter.getLabel();
        }
    }

    return snapshot;
}

NoReply MThreadMain::ping (const Call&)
{
    engine.pingReceived();
    return {};
}

TextReply MThreadMain::getProgramName (const Call& call)
{
    auto* processor = call.processor;
    const bool ready = processor != nullptr;
    const auto index = call.index;
    juce::String name;
    if (ready && juce::isPositiveAndBelow ((int) index, processor->getNumPrograms()))
        name = processor->getProgramName (index);

    return { name };
}

NumberReply MThreadMain::getCurrentProgram (const Call& call)
{
    auto* processor = call.processor;
    const bool ready = processor != nullptr;
    return { (int16_t) (ready ? processor->getCurrentProgram() : 0) };
}

NoReply MThreadMain::setCurrentProgram (const Call& call)
{
    auto* processor = call.processor;
    const bool ready = processor != nullptr;
    const auto index = call.index;
    if (ready && juce::isPositiveAndBelow ((int) index, processor->getNumPrograms()))
        processor->setCurrentProgram (index);
    return {};
}

NoReply MThreadMain::openEditor (const Call&)
{
    engine.requestEditor (true);
    return {};
}

NoReply MThreadMain::closeEditor (const Call&)
{
    engine.requestEditor (false);
    return {};
}

NoReply MThreadMain::filesDropped (const Call&)
{
    // The path is read and dropped: nothing in the engine opens dropped files.
    return {};
}

void MThreadMain::quit (const Call&)
{
    quitRequested = true;   // run() tears down and sends the reply
}

void MThreadMain::quitTeardown()
{
    engine.beginShutdown();
    sleep (100);

    releaseDataFiles (engine.retireProcessor (1000));
    ReplyTo<EngineCommand::quit> { 0 }.send (channel, engineQuitReplyMs);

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
