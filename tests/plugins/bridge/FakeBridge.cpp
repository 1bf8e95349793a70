// A stand-in for the bridge program in the proxy's tests: it speaks the link as the bridge does, hosting a
// "plug-in" of two parameters whose output is its input times (1 + Gain). The plug-in file's name picks a
// misbehaviour: "noload" (no handshake, only the exit byte), "slowload" (a handshake 2.5 s late), "crash"
// (ends at the first block), "silent" (never answers a block), "rename" (new program names after the first
// ping).
#include "bridge/link/BridgeBlockMessage.h"
#include "bridge/link/BridgeBlockReply.h"
#include "bridge/link/BridgeCommandFrame.h"
#include "bridge/link/BridgeFieldReader.h"
#include "bridge/link/BridgeHandshake.h"
#include "bridge/link/BridgeLaunchArguments.h"
#include "bridge/link/BridgeNameTexts.h"
#include "bridge/link/BridgePipes.h"
#include "bridge/link/BridgePrepareMessage.h"
#include "bridge/link/BridgeProtocol.h"
#include "bridge/link/BridgeState.h"
#include "platform/MMonotonicClock.h"
#include "wire/LinkBytes.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <unistd.h>

namespace
{
    // State shared by the command thread and the block loop, both of which take the lock before
    // touching it. The parameters start at 0 and 0.5, so the gain is 1 until the host changes the
    // first one.
    struct Plugin
    {
        std::mutex lock;
        float params[2] = { 0.0f, 0.5f };
        int program = 0;
        int x = 10, y = 20;
        bool editorOpen = false;
        int factor = 1;
        double sampleRate = 0;
        std::vector<BridgeState::LearnEntry> learn;
    };

    // Collects the whole message in memory and passes it on in a single write, so a message is not
    // handed to the channel field by field.
    template <typename Write>
    void send (EngineChannel& channel, Write write, int timeOutMs = 2000)
    {
        std::vector<uint8_t> bytes;
        LinkWriter w (bytes);
        write (w);
        channel.write (bytes.data(), bytes.size(), timeOutMs);
    }

    // Answers one command at a time: start byte, letter, an argument for some letters, then the
    // reply. A byte that is not the start byte is skipped, which lets the loop find the next
    // frame.
    void serveCommands (BridgePipes& pipes, Plugin& plugin, std::atomic<bool>& quit)
    {
        BridgeFieldReader::FromChannel fields (pipes.command);
        while (! quit)
        {
            uint8_t b = 0, letter = 0;
            if (! fields.readUint8 (b, 200) || b != BridgeProtocol::commandStart)
                continue;
            if (! fields.readUint8 (letter, 2000) || ! BridgeCommands::isCommand (letter))
                continue;

            const auto c = (BridgeCommand) letter;
            int16_t argument = 0;
            juce::MemoryBlock state;
            // The argument has to be taken off the pipe before anything is answered, otherwise its
            // bytes would be read as the next command.
            if (BridgeCommands::infoFor (c).argument == BridgeCommands::Argument::int16)
                fields.readInt16 (argument, 1000);
            else if (c == BridgeCommand::setState)
                BridgeCommandFrame::receiveState (fields, state, 8000);

            // Locked only once the command has arrived completely, so waiting for a slow sender
            // does not hold up the audio blocks.
            std::lock_guard<std::mutex> g (plugin.lock);
            send (pipes.command, [&] (LinkWriter& w)
            {
                switch (c)
                {
                    // The cast to unsigned covers both ends of the range with one comparison: -1
                    // becomes 65535 and, like 2, gives 0.
                    case BridgeCommand::getParameter:
                        w.writeFloat32 ((uint16_t) argument < 2 ? plugin.params[(uint16_t) argument] : 0.0f);
                        break;
                    case BridgeCommand::getCurrentProgram: w.writeInt16 ((int16_t) plugin.program); break;
                    case BridgeCommand::setCurrentProgram: plugin.program = argument; break;
                    case BridgeCommand::getState:
                    {
                        BridgeState s;
                        s.learnList = plugin.learn;
                        // The plug-in's own state is simply its two floats as raw bytes; setState
                        // accepts a block of exactly that size and otherwise leaves the parameters
                        // alone.
                        s.pluginState.append (plugin.params, sizeof (plugin.params));
                        s.oversamplingFactor = plugin.factor;
                        s.currentProgram = plugin.program;
                        const auto blob = s.toBlob();
                        BridgeCommandFrame::writeState (w, blob.getData(), blob.getSize());
                        break;
                    }
                    case BridgeCommand::setState:
                    {
                        const auto s = BridgeState::accept (state.getData(), state.getSize());
                        if (s.kind != BridgeState::Kind::broken && s.pluginState.getSize() == sizeof (plugin.params))
                            memcpy (plugin.params, s.pluginState.getData(), sizeof (plugin.params));
                        // Program and factor are taken over only if the state carries them;
                        // otherwise the current values stay.
                        if (s.kind == BridgeState::Kind::versioned && s.hasFactorAndProgram)
                        {
                            plugin.program = (int) s.currentProgram;
                            plugin.factor = (int) s.oversamplingFactor;
                        }
                        break;
                    }
                    // Two decimals and a unit with a character outside ASCII, so 0.5 becomes "0.50
                    // µs" and the text's encoding is tested on the way. An index out of range
                    // gives an empty text.
                    case BridgeCommand::getParameterText:
                        BridgeCommandFrame::writeText (w, (uint16_t) argument < 2
                            ? juce::String (plugin.params[(uint16_t) argument], 2) + juce::String::fromUTF8 (" \xc2\xb5s")
                            : juce::String());
                        break;
                    case BridgeCommand::showEditor:  plugin.editorOpen = true; break;
                    case BridgeCommand::closeEditor: plugin.editorOpen = false; break;
                    case BridgeCommand::isEditorOpen: w.writeInt16 (plugin.editorOpen ? 1 : 0); break;
                    case BridgeCommand::setWindowX:  plugin.x = argument; break;
                    case BridgeCommand::setWindowY:  plugin.y = argument; break;
                    case BridgeCommand::getWindowX:  w.writeInt16 ((int16_t) plugin.x); break;
                    case BridgeCommand::getWindowY:  w.writeInt16 ((int16_t) plugin.y); break;
                    case BridgeCommand::getWindowWidth:
                    case BridgeCommand::getWindowHeight: w.writeInt16 (200); break;
                    case BridgeCommand::setOversampling: plugin.factor = argument; break;
                    case BridgeCommand::getWindowHandle: w.writeInt32 (0x1234); break;
                    default: break;
                }
                // The acknowledgement follows any value and ends the reply. Commands that only set
                // something are answered by this byte alone.
                w.writeUint8 (BridgeProtocol::acknowledgement);
            });
        }
    }

    void watchPings (BridgePipes& pipes, bool rename)
    {
        // The time starts with the thread, so the host has the full period for its first ping.
        auto last = MMonotonicClock::nowMs();
        for (;;)
        {
            uint8_t b = 0;
            // The read gives up after 400 ms, so the check for missing pings below runs even when
            // nothing arrives.
            if (pipes.ping.read (&b, 1, 400) == EngineChannel::Result::ok && b == BridgeProtocol::pingByte)
            {
                last = MMonotonicClock::nowMs();
                // The exchange gives true once at most, so the new names follow the first ping and
                // are not sent again.
                if (std::exchange (rename, false))
                    send (pipes.ping, [] (LinkWriter& w)
                    {
                        const auto block = BridgeNameTexts::pack ({ "Uno", "Dos", "Tres" });
                        w.writeUint8 (BridgeProtocol::programNamesRefresh);
                        w.writeInt64 ((int64_t) block.getSize());
                        w.writeBytes (block.getData(), block.getSize());
                    });
            }
            if (MMonotonicClock::nowMs() - last > BridgeTimeOuts::bridgeNoPingQuitMs)
                _exit (0);
        }
    }
}

int main (int argc, char** argv)
{
    juce::StringArray parameters;
    for (int i = 1; i < argc; ++i)
        parameters.add (juce::String::fromUTF8 (argv[i]));
    const auto args = BridgeLaunchArguments::fromCommandLine (parameters);
    const auto mode = juce::File (args.pluginPath).getFileName();

    // Comes before the pipes are opened: by default, writing to a pipe whose reader has gone would
    // end the process with a signal instead of an error.
    MNamedPipe::ignoreSigpipeInThisProcess();
    BridgePipes pipes;
    if (pipes.open (args.linkId) != BridgePipes::Which::none)
        return 3;

    Plugin plugin;
    // Set before the command thread starts, so it needs no lock.
    plugin.sampleRate = args.hostSampleRate;
    std::atomic<bool> quit { false };
    // Commands are served before the handshake is sent, so they are answered even during the delay
    // of "slowload". The thread can be detached because main leaves only through _exit from here
    // on, and the objects it refers to stay alive.
    std::thread commands ([&] { serveCommands (pipes, plugin, quit); });
    commands.detach();

    if (mode == "noload")
    {
        const uint8_t exitByte = BridgeProtocol::exitByte;
        pipes.stream.write (&exitByte, 1, 100);
        _exit (0);
    }
    if (mode == "slowload")
        std::this_thread::sleep_for (std::chrono::milliseconds (2500));

    BridgeHandshake h;
    h.capabilityFlags = BridgeProtocol::hasEditorBit | BridgeProtocol::acceptsMidiBit;
    h.numParameters = 2;
    h.numPrograms = 2;
    h.parameterNames = { "Gain", "Mix" };
    h.parameterLabels = { "dB", "%" };
    // The second name holds a two-byte UTF-8 character, so a count of characters and a count of
    // bytes differ.
    h.programNames = { "First", juce::String::fromUTF8 ("Zw\xc3\xb6lf") };
    send (pipes.stream, [&] (LinkWriter& w) { h.write (w); }, 10000);

    // Started after the handshake, so the wait of "slowload" does not count as time without pings.
    std::thread pings ([&] { watchPings (pipes, mode == "rename"); });
    pings.detach();

    BridgeFieldReader::FromChannel fields (pipes.stream);
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    BridgeBlockMessage m;
    BridgeBlockReply reply;
    for (;;)
    {
        uint8_t type = 0;
        if (! fields.readUint8 (type, 1000))
        {
            // A failed read can be a mere time-out, after which the loop waits again, or a broken
            // link, which means that the host has gone.
            if (fields.isBroken())
                _exit (0);
            continue;
        }
        // A new sample rate is stored but not answered; the host can see it in the next silent
        // block.
        if (type == BridgeProtocol::prepareMessage)
        {
            BridgePrepareMessage n;
            if (n.receive (fields))
            {
                std::lock_guard<std::mutex> g (plugin.lock);
                plugin.sampleRate = n.sampleRate;
            }
            continue;
        }
        if (type != BridgeProtocol::blockMessage || ! m.receive (fields, buffer, midi))
            continue;
        // The block has been read completely at this point, so the host has sent it and is left
        // waiting for a reply.
        if (mode == "crash")
            _exit (1);
        if (mode == "silent")
            continue;

        std::lock_guard<std::mutex> g (plugin.lock);
        // The reply object is reused for each block, so the changes of the previous one have to
        // go.
        reply.changes.clear();
        for (auto& c : m.changes)
            if (c.index >= 0 && c.index < 2)
            {
                plugin.params[c.index] = c.value;
                reply.changes.push_back ({ c.value, c.index });   // the plug-in reports what it was set to
            }
        // The output says what the plug-in saw: input times (1 + Gain), the rate in the last sample of
        // channel 0 when the input is silent, and the number of MIDI events in the first.
        buffer.applyGain (1.0f + plugin.params[0]);
        // Written after the gain, so that these figures are not scaled. With 64 silent samples,
        // sample 63 holds the rate and sample 0 the event count. In a block of one sample both
        // fall on the same place and the count, written last, remains.
        if (! m.hasAudio && m.numSamples > 0)
        {
            buffer.setSample (0, m.numSamples - 1, (float) plugin.sampleRate);
            buffer.setSample (0, 0, (float) midi.getNumEvents());
        }
        reply.numChannels = m.numChannels;
        reply.numSamples = m.numSamples;
        send (pipes.stream, [&] (LinkWriter& w) { reply.write (w, buffer); });
    }
}
