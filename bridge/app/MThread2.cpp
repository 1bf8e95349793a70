/*
 * Answers the engine's commands on a thread of their own, so they need not wait for a turn in the
 * audio stream. The loop in run finds a start byte and a letter, handlerFor turns the letter into
 * a method, and serve does the reading, sending and acknowledging around it. Handlers therefore
 * never touch the pipe: they take their argument from Received and write results into the writer
 * over out. What they share with the window and the stream thread goes through the session.
 */
#include "MThread2.h"
#include "bridge/link/BridgeCommandFrame.h"
#include "bridge/link/BridgeFieldReader.h"
#include "bridge/link/BridgeProtocol.h"
#include "bridge/link/BridgeState.h"
#include "platform/MCrashExit.h"
#include "wire/LinkBytes.h"

#include <iterator>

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
    // The pair holds the controller first, the reverse of MidiLearnEntry: parameter 5 on
    // controller 74 is stored as { 74, 5 }, and applyState swaps it back.
    for (const auto& e : session.learn.getEntries())
        state.learnList.push_back ({ e.ccNumber, e.parameterIndex });

    state.oversamplingFactor = session.host.getOversamplingFactor();
    // The plug-in's state and its program are taken in one call, so they belong together. With no
    // plug-in loaded the blob still carries the learn list and the oversampling factor.
    session.host.withPlugin ([&] (juce::AudioPluginInstance& p)
    {
        p.getStateInformation (state.pluginState);
        state.currentProgram = p.getCurrentProgram();
    });

    return state.toBlob();
}

void MThread2::applyState (BridgeSession& session, const juce::MemoryBlock& bytes)
{
    // An empty state is no error: everything stays as it is and the user sees no message.
    if (bytes.isEmpty())
        return;

    // The bytes are checked as a whole before anything is applied, so a broken state cannot leave
    // the list changed and the plug-in not.
    const auto state = BridgeState::accept (bytes.getData(), bytes.getSize());
    if (state.kind == BridgeState::Kind::broken)
    {
        session.inform (stateErrorTitle, stateErrorText);
        return;
    }

    // Only a versioned state replaces the learn list; with another kind, the list read at start-up
    // stays.
    if (state.kind == BridgeState::Kind::versioned)
    {
        std::vector<MidiLearnEntry> entries;
        for (const auto& [cc, parameter] : state.learnList)
            entries.push_back ({ parameter, cc });
        session.learn.replace (entries);
    }

    const bool loaded = session.host.withPlugin ([&] (juce::AudioPluginInstance& p)
    {
        // The program is set before the state because choosing a program can overwrite parameter
        // values; the saved values must come last to survive. The range is checked in 64 bits
        // before the cast, since 4294967296 would otherwise turn into program 0.
        if (state.kind == BridgeState::Kind::versioned && state.hasFactorAndProgram
              && juce::isPositiveAndBelow (state.currentProgram, (juce::int64) p.getNumPrograms()))
            p.setCurrentProgram ((int) state.currentProgram);

        if (! state.pluginState.isEmpty())
            p.setStateInformation (state.pluginState.getData(), (int) state.pluginState.getSize());
    });

    if (state.kind != BridgeState::Kind::versioned || ! loaded)
        return;

    // A versioned state without a stored factor offers 1.0, so the factor of an earlier state does
    // not linger.
    session.oversampling.offerStateFactor (state.hasFactorAndProgram ? state.oversamplingFactor : 1.0, loaded);
}

// Finds a letter's handler by position, not by search. To add a command, add its row at the same
// place as its entry in BridgeCommands::all.
MThread2::Handler MThread2::handlerFor (uint8_t letter) noexcept
{
    using C = BridgeCommand;
    struct Row { BridgeCommand letter; Handler handler; };

    // One row per entry of BridgeCommands::all, in its order.
    static constexpr Row rows[] = {
        { C::showEditor,         &MThread2::showEditor },
        { C::reset,              &MThread2::reset },
        { C::releaseResources,   &MThread2::releaseResources },
        { C::getParameter,       &MThread2::getParameter },
        { C::getCurrentProgram,  &MThread2::getCurrentProgram },
        { C::setCurrentProgram,  &MThread2::setCurrentProgram },
        { C::getState,           &MThread2::getState },
        { C::setState,           &MThread2::setState },
        { C::getParameterText,   &MThread2::getParameterText },
        { C::followEngineWindow, &MThread2::followEngineWindow },
        { C::closeEditor,        &MThread2::closeEditor },
        { C::isEditorOpen,       &MThread2::isEditorOpen },
        { C::setWindowX,         &MThread2::setWindowPosition },
        { C::setWindowY,         &MThread2::setWindowPosition },
        { C::getWindowX,         &MThread2::getWindowPosition },
        { C::getWindowY,         &MThread2::getWindowPosition },
        { C::getWindowWidth,     &MThread2::getWindowSize },
        { C::getWindowHeight,    &MThread2::getWindowSize },
        { C::saveFxp,            &MThread2::fxFile },
        { C::saveFxb,            &MThread2::fxFile },
        { C::loadFxp,            &MThread2::fxFile },
        { C::loadFxb,            &MThread2::fxFile },
        { C::setOversampling,    &MThread2::setOversampling },
        { C::getWindowHandle,    &MThread2::getWindowHandle },
    };

    static_assert (std::size (rows) == std::size (BridgeCommands::all));
    static_assert ([]
    {
        // Compares the two tables while compiling: a swapped row would silently run another
        // command's handler, so the build stops instead.
        for (size_t i = 0; i < std::size (rows); ++i)
            if (rows[i].letter != BridgeCommands::all[i].letter || rows[i].handler == nullptr)
                return false;
        return true;
    }(), "a handler for each command, in the table's order");

    // This check must precede the subtraction below, which would give an index outside the table
    // for a foreign letter.
    if (! BridgeCommands::isCommand (letter))
        return nullptr;
    return rows[letter - BridgeCommands::firstLetter].handler;
}

bool MThread2::serves (uint8_t letter) noexcept
{
    return handlerFor (letter) != nullptr;
}

// The argument is always taken off the pipe before the acknowledgement or the action. A handler
// must write just the results its table entry names: for an entry with no result, whatever it
// wrote is not sent.
bool MThread2::serve (BridgeCommand letter, Handler handler)
{
    using namespace BridgeCommands;
    const auto& info = infoFor (letter);

    Received received;
    if (info.argument == Argument::int16 && ! readInt16 (received.value))
        return false;
    if (info.argument == Argument::state)
    {
        BridgeFieldReader::FromChannel reader (channel);
        if (! BridgeCommandFrame::receiveState (reader, received.state, stateMs))
            return false;
    }

    // The window moves and the file dialogs let the engine go on before they are done.
    if (info.ack == Ack::beforeAction && ! acknowledge())
        return false;

    LinkWriter w (out);
    (this->*handler) (letter, received, w);

    if (info.result != Result::nothing && ! sendOut (info.result == Result::state ? stateMs : commandValueMs))
        return false;

    // A command acknowledged before its action must not be acknowledged again here; the others are
    // acknowledged only after their results went out.
    return info.ack == Ack::beforeAction || acknowledge();
}

void MThread2::showEditor (BridgeCommand, const Received&, LinkWriter&)
{
    // Only a request is left here, because windows may be created on the message thread alone.
    session.openEditorRequest = true;
}

void MThread2::reset (BridgeCommand, const Received&, LinkWriter&)
{
    session.host.withPlugin ([] (juce::AudioPluginInstance& p) { p.reset(); });
}

void MThread2::releaseResources (BridgeCommand, const Received&, LinkWriter&)
{
    session.host.withPlugin ([] (juce::AudioPluginInstance& p) { p.releaseResources(); });
}

void MThread2::getParameter (BridgeCommand, const Received& received, LinkWriter& w)
{
    const auto index = received.value;
    float value = 0;
    session.host.withPlugin ([&] (juce::AudioPluginInstance& p)
    {
        // The 16 bits are read as unsigned: an index of 40000 arrives as -25536 and becomes 40000
        // again. An index with no parameter answers 0.
        const int i = (uint16_t) index;
        if (i < p.getParameters().size())
            value = p.getParameters()[i]->getValue();
    });
    w.writeFloat32 (value);
}

void MThread2::getCurrentProgram (BridgeCommand, const Received&, LinkWriter& w)
{
    int program = 0;
    session.host.withPlugin ([&] (juce::AudioPluginInstance& p) { program = p.getCurrentProgram(); });
    w.writeInt16 ((int16_t) program);
}

void MThread2::setCurrentProgram (BridgeCommand, const Received& received, LinkWriter&)
{
    const auto program = received.value;
    session.host.withPlugin ([&] (juce::AudioPluginInstance& p)
    {
        // A program number outside the plug-in's range is ignored, but the command is still
        // acknowledged.
        if (juce::isPositiveAndBelow ((int) program, p.getNumPrograms()))
            p.setCurrentProgram (program);
    });
}

void MThread2::getState (BridgeCommand, const Received&, LinkWriter& w)
{
    const auto blob = makeState (session);
    BridgeCommandFrame::writeState (w, blob.getData(), blob.getSize());
}

void MThread2::setState (BridgeCommand, const Received& received, LinkWriter&)
{
    applyState (session, received.state);
}

void MThread2::getParameterText (BridgeCommand, const Received& received, LinkWriter& w)
{
    const auto index = received.value;
    juce::String text;
    session.host.withPlugin ([&] (juce::AudioPluginInstance& p)
    {
        // An index out of range, negative ones included, leaves the text empty; a reply is sent
        // all the same, so the engine is not left waiting.
        if (juce::isPositiveAndBelow ((int) index, p.getParameters().size()))
            text = p.getParameters()[index]->getCurrentValueAsText();
    });
    BridgeCommandFrame::writeText (w, text);
}

void MThread2::followEngineWindow (BridgeCommand, const Received&, LinkWriter&)
{
    session.followEngineWindow = true;
}

void MThread2::closeEditor (BridgeCommand, const Received&, LinkWriter&)
{
    session.closeEditorRequest = true;
}

void MThread2::isEditorOpen (BridgeCommand, const Received&, LinkWriter& w)
{
    w.writeInt16 (session.windowExists ? 1 : 0);
}

// Serves both coordinates, which arrive as separate commands. Each one is remembered even when no
// window exists, and each one moves a window that follows the engine's.
void MThread2::setWindowPosition (BridgeCommand letter, const Received& received, LinkWriter&)
{
    auto& s = session;
    const auto value = received.value;
    (letter == BridgeCommand::setWindowX ? s.windowX : s.windowY) = value;
    // Marks the y as the engine's figure; getWindowPosition clears the mark once it has stored the
    // window's real top.
    if (letter == BridgeCommand::setWindowY)
        s.windowYFromEngine = true;
    if (s.followEngineWindow)
        owner.moveWindow();
}

void MThread2::getWindowPosition (BridgeCommand letter, const Received&, LinkWriter& w)
{
    auto& s = session;
    const bool x = letter == BridgeCommand::getWindowX;
    auto& remembered = x ? s.windowX : s.windowY;
    // Asking has a side effect: with a window open, its actual place replaces the remembered one.
    // Without a window, the last remembered value is the answer.
    if (s.windowExists)
    {
        remembered = (x ? s.windowLeft : s.windowTop).load();
        if (! x)
            s.windowYFromEngine = false;
    }
    w.writeInt16 ((int16_t) remembered.load());
}

void MThread2::getWindowSize (BridgeCommand letter, const Received&, LinkWriter& w)
{
    auto& s = session;
    const auto& size = letter == BridgeCommand::getWindowWidth ? s.windowWidth : s.windowHeight;
    // With no window the answer is 200, the same number as MPluginWindow::emptySize.
    w.writeInt16 ((int16_t) (s.windowExists ? size.load() : 200));
}

void MThread2::fxFile (BridgeCommand letter, const Received&, LinkWriter&)
{
    auto& s = session;
    const bool bank = letter == BridgeCommand::saveFxb || letter == BridgeCommand::loadFxb;
    const bool save = letter == BridgeCommand::saveFxp || letter == BridgeCommand::saveFxb;
    // The work may run after this method has returned, so the two choices are copied into it.
    // loadFxb, for instance, gives bank true and save false.
    owner.onMessageThread ([&s, bank, save] { save ? s.saveFxFile (bank) : s.loadFxFile (bank); });
}

void MThread2::setOversampling (BridgeCommand, const Received& received, LinkWriter&)
{
    session.oversampling.request ((double) received.value);
}

void MThread2::getWindowHandle (BridgeCommand, const Received&, LinkWriter& w)
{
    auto& s = session;
    // Both flags must be set, so a handle left over from a closed window or editor is answered as
    // 0.
    w.writeInt32 (s.editorExists && s.windowExists ? s.editorHandle.load() : 0);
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
        // Bytes that are not a start byte are dropped one by one, which is how the thread finds
        // its place again after a broken frame.
        if (result == EngineChannel::Result::timedOut || byte != BridgeProtocol::commandStart)
            continue;

        uint8_t letter = 0;
        // A failed link is not handled here; the next read of a start byte meets it and ends the
        // loop.
        if (channel.read (&letter, 1, bridgeLetterMs) != EngineChannel::Result::ok)
            continue;
        const auto handler = handlerFor (letter);
        // No answer is given for an unknown letter, and what follows it is passed over up to the
        // next start byte.
        if (handler == nullptr)
            continue;

        // A frame cut off mid-way (an argument that never came) is dropped; the engine's wait for '0' ends
        // by its own time-out.
        serve ((BridgeCommand) letter, handler);
    }
}
