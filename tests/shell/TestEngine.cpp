// A stand-in engine program for the shell tests, on the same link code as the real one. It answers what the
// real engine cannot show: a recognisable output, engine-side parameter changes, a wrong version, and a log
// of everything it received ($MIRVO_TEST_ENGINE_LOG) so tests can see what the shell sent.
//
// $MIRVO_TEST_ENGINE_VERSION: the handshake byte (default the right one); $MIRVO_TEST_ENGINE_HANG: never
// read the hand-off file; $MIRVO_TEST_ENGINE_STATE_DELAY_MS: answer a state request that late;
// $MIRVO_TEST_ENGINE_REPLY_DELAY_US: take that long over every other control reply (a slow engine).
// $MIRVO_TEST_ENGINE_STATE: the state it holds until one is set (default "TESTSTATE").
// Pings are logged as "ping <monotonic ms>".
// Image pipe: a frame of $MIRVO_TEST_ENGINE_FRAME ("WxH", default 320x200), every row at first and after a
// closeEditor, nothing new later; a double-click makes it 400x250. Input events are logged as
// "input <type> <x> <y> <flags> <char>", key events also as "key <code in hex> <flags> <char>", openEditor and closeEditor by name. $MIRVO_TEST_ENGINE_BAD_FRAME:
// the first frame carries a row index outside it. $MIRVO_TEST_ENGINE_STALL_MS: the first frame stops after
// half its rows for that long. $MIRVO_TEST_ENGINE_PREPARE_MS: each prepare takes that long before it is logged.
// Output: 0.5 x input + the value of parameter 0 + 0.125 per note-on in the block.
// $MIRVO_TEST_ENGINE_FAULT: the reply to the first block whose input starts below 0 is "late:<ms>" (written
// that late), "half:<ms>" (half of it written, the rest that late) or "die" (half of it, then the engine
// ends). With a fault set, the second channel of every reply carries the number of block messages this
// engine has received (1 for the first), so a test sees which block a reply answers.
// A change of parameter 1 to v is answered by engine changes {2: v / 2} and {7000: 0.75};
// a change of parameter 3 by the display-changed flag, new parameter and program names ("... v<n>") and
// parameter 6 at 0.375, as a rename or an edit in the engine's own editor would.
// Programs 0..127 are named "Program <n>"; a program change takes effect at the next block (or, as in the real engine, before a snapshot is answered), with parameter 5
// at 0.625 + n / 400 and the display-changed flag. A request for the last program's name (the end of a
// host's read of them all) is logged as "programName 1023".
#include "engine/link/BlockMessage.h"
#include "engine/link/ControlReply.h"
#include "engine/link/EnginePipes.h"
#include "engine/link/EngineProtocol.h"
#include "engine/link/EngineSnapshot.h"
#include "engine/link/FrameEncoder.h"
#include "engine/link/HandOffFile.h"
#include "wire/LinkBytes.h"
#include "wire/LinkScalar.h"
#include "engine/link/RemoteInputEvent.h"
#include "platform/MExecutableFile.h"
#include "platform/MMonotonicClock.h"
#include "engine/link/PrepareMessage.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <unistd.h>

namespace
{
    std::mutex logLock;
    juce::File logFile;

    void log (const juce::String& line)
    {
        if (logFile == juce::File())
            return;
        const std::lock_guard<std::mutex> g (logLock);
        logFile.appendText (line + "\n", false, false, "\n");
    }

    struct Engine
    {
        EngineChannel control, state, audio, image, input;
        std::mutex paramLock;
        std::map<int, float> values { { 5, 0.625f } };
        std::atomic<int> nameGeneration { 0 };
        std::atomic<int> currentProgram { 0 };
        // Like the real engine's job, a program change is applied later (at the next block), not as it arrives.
        std::atomic<int> requestedProgram { -1 };
        std::atomic<bool> quitting { false };
        juce::MemoryBlock storedState;
        std::mutex stateLock;
        int stateDelayMs = 0, replyDelayUs = 0, prepareDelayMs = 0;
        juce::String fault;   // see MIRVO_TEST_ENGINE_FAULT above; cleared once it has happened
        juce::MemoryBlock initialState { "TESTSTATE", 9 };

        float valueOf (int i)
        {
            const std::lock_guard<std::mutex> g (paramLock);
            auto it = values.find (i);
            return it == values.end() ? 0.0f : it->second;
        }

        juce::String programNameOf (int i)
        {
            auto name = "Program " + juce::String (i);
            if (nameGeneration > 0)
                name << " v" << nameGeneration.load();
            return name;
        }

        juce::String nameOf (int i)
        {
            auto name = "Engine P" + juce::String (i);
            if (nameGeneration > 0)
                name << " v" << nameGeneration.load();
            return name;
        }

        void writeString (const juce::String& text)   { TextReply { text }.send (control, 1000); }

        /** A program brings its own value of parameter 5 (0.625 in program 0) and new bindings. */
        bool applyRequestedProgram()
        {
            const int program = requestedProgram.exchange (-1);
            if (program < 0)
                return false;
            {
                const std::lock_guard<std::mutex> g (paramLock);
                values[5] = 0.625f + 0.0025f * (float) program;
            }
            currentProgram = program;
            return true;
        }

        /** As the real engine, once what it was applying has settled: a requested program first. */
        bool writeSnapshot()
        {
            applyRequestedProgram();
            EngineSnapshot snapshot;
            snapshot.currentProgram = (int16_t) currentProgram.load();
            for (int i = 0; i < EngineSnapshot::numPrograms; ++i)
                snapshot.programNames.add (programNameOf (i));
            snapshot.parameters.resize ((size_t) EngineSnapshot::numParameters);
            for (int i = 0; i < EngineSnapshot::numParameters; ++i)
                snapshot.parameters[(size_t) i] = { valueOf (i), nameOf (i), "u" + juce::String (i % 10) };

            log ("snapshot " + juce::String (snapshot.currentProgram));
            return SnapshotReply { std::move (snapshot) }.send (control, 100);
        }

        bool readIndex (int16_t& index)
        {
            LinkInt16 argument;
            if (! control.receive (argument, 1000))
                return false;
            index = argument.value;
            return true;
        }

        void keepState (const std::vector<uint8_t>& bytes, const char* how)
        {
            if (bytes.empty())
                return;
            {
                const std::lock_guard<std::mutex> g (stateLock);
                storedState.replaceAll (bytes.data(), bytes.size());
            }
            log (juce::String (how) + " " + juce::String ((int) bytes.size()) + " "
                 + juce::String::fromUTF8 ((const char*) bytes.data(), (int) juce::jmin ((size_t) 32, bytes.size())));
        }

        void serveControl()
        {
            while (! quitting)
            {
                uint8_t code = 0;
                const auto r = control.read (&code, 1, 1000);
                if (r == EngineChannel::Result::failed)
                    break;
                if (r == EngineChannel::Result::timedOut)
                    continue;

                if (replyDelayUs > 0 && code != (uint8_t) EngineCommand::ping)
                    std::this_thread::sleep_for (std::chrono::microseconds (replyDelayUs));

                int16_t index = 0;
                switch ((EngineCommand) code)
                {
                    case EngineCommand::getParameterValue:
                    {
                        if (! readIndex (index)) return;
                        ValueReply { valueOf (index) }.send (control, 1000);
                        break;
                    }
                    case EngineCommand::getParameterName:
                        if (! readIndex (index)) return;
                        writeString (nameOf (index));
                        break;
                    case EngineCommand::getParameterLabel:
                        if (! readIndex (index)) return;
                        writeString ("u" + juce::String (index % 10));
                        break;
                    case EngineCommand::getParameterText:
                        if (! readIndex (index)) return;
                        writeString (juce::String (valueOf (index), 3));
                        break;
                    case EngineCommand::setState:
                        if (! control.readBlock (400, EngineProtocol::maxStateBytes)) return;
                        keepState (control.buffer, "setState");
                        break;
                    case EngineCommand::getState:
                    {
                        std::this_thread::sleep_for (std::chrono::milliseconds (stateDelayMs));
                        StateReply reply;
                        {
                            const std::lock_guard<std::mutex> g (stateLock);
                            const auto& held = storedState.isEmpty() ? initialState : storedState;
                            const auto* bytes = static_cast<const uint8_t*> (held.getData());
                            reply.bytes.assign (bytes, bytes + held.getSize());
                        }
                        if (! reply.send (control, 100)) return;
                        break;
                    }
                    case EngineCommand::ping:
                        log ("ping " + juce::String (MMonotonicClock::nowMs()));
                        break;
                    case EngineCommand::getProgramName:
                        if (! readIndex (index)) return;
                        writeString (index >= 0 && index < 128 ? programNameOf (index) : juce::String());
                        if (index == 1023)
                            log ("programName 1023");
                        break;
                    case EngineCommand::getCurrentProgram:
                        NumberReply { (int16_t) currentProgram.load() }.send (control, 2000);
                        break;
                    case EngineCommand::setCurrentProgram:
                        if (! readIndex (index)) return;
                        if (index >= 0 && index < 128)
                            requestedProgram = index;
                        log ("program " + juce::String (index));
                        break;
                    case EngineCommand::openEditor:
                        log ("openEditor");
                        break;
                    case EngineCommand::closeEditor:
                        log ("closeEditor");
                        sendWholeFrame = true;
                        break;
                    case EngineCommand::getSnapshot:
                        if (! writeSnapshot()) return;
                        break;
                    case EngineCommand::quit:
                        log ("quit");
                        NumberReply { 0 }.send (control, 2000);
                        quitting = true;
                        return;
                    default:
                        break;
                }
            }
        }

        std::atomic<int> frameWidth { 320 }, frameHeight { 200 };
        std::atomic<bool> sendWholeFrame { true };
        bool badFrame = false;
        int stallMs = 0;

        /** Serves one pipe: waits for its request byte and answers each with serve (false ends the loop). */
        template <typename Serve>
        void serveRequests (EngineChannel& channel, uint8_t request, Serve&& serve)
        {
            while (! quitting)
            {
                uint8_t b = 0;
                const auto r = channel.read (&b, 1, 250);
                if (r == EngineChannel::Result::failed)
                    return;
                if (r == EngineChannel::Result::ok && b == request && ! serve())
                    return;
            }
        }

        void serveImage()
        {
            std::vector<uint8_t> reply, pixels;
            int sentWidth = 0, sentHeight = 0;

            serveRequests (image, EngineProtocol::frameRequest, [&]
            {
                const int w = frameWidth, h = frameHeight;
                const bool whole = sendWholeFrame.exchange (false) || w != sentWidth || h != sentHeight;
                FrameEncoder frame (reply);
                frame.begin (w, h);
                for (int row = 0; whole && row < h; ++row)
                {
                    pixels.resize ((size_t) w * 4);
                    for (int x = 0; x < w; ++x)
                    {
                        const uint8_t pixel[] = { (uint8_t) row, (uint8_t) x, (uint8_t) (w & 0xff), 255 };
                        std::memcpy (pixels.data() + 4 * x, pixel, 4);
                    }
                    frame.addRow (badFrame ? h : row, pixels.data());
                }
                frame.end();
                if (whole && stallMs > 0)
                {
                    const auto half = 6 + (size_t) (h / 2) * (2 + (size_t) w * 4);
                    if (! image.write (reply.data(), half, 6000))
                        return false;
                    std::this_thread::sleep_for (std::chrono::milliseconds (std::exchange (stallMs, 0)));
                    reply.erase (reply.begin(), reply.begin() + (std::ptrdiff_t) half);
                }
                if (! image.write (reply.data(), reply.size(), 6000))
                    return false;
                badFrame = false;
                if (whole)
                    log ("frame " + juce::String (w) + "x" + juce::String (h));
                sentWidth = w;
                sentHeight = h;
                return true;
            });
        }

        void serveInput()
        {
            serveRequests (input, EngineProtocol::inputEventMarker, [&]
            {
                RemoteInputEvent e;
                if (! input.receive (e, 1000))
                    return false;
                log ("input " + juce::String ((int) e.type) + " " + juce::String (e.x) + " " + juce::String (e.y)
                     + " " + juce::String ((int) e.buttonFlags) + " " + juce::String ((int) e.keyChar));
                if (e.type == RemoteInputEvent::key)
                    log ("key " + juce::String::toHexString (e.getKeyCode()) + " " + juce::String ((int) e.buttonFlags)
                         + " " + juce::String ((int) e.keyChar));
                if (e.type == RemoteInputEvent::mouseDoubleClick)
                {
                    frameWidth = 400;
                    frameHeight = 250;
                }
                return true;
            });
        }

        void serveState()
        {
            serveRequests (state, EngineProtocol::statePoll, [&]
            {
                log ("poll");
                return state.writeBlock (nullptr, 0, 100);
            });
        }

        /** Writes the reply in audio.buffer as the fault says; false ends the audio loop. */
        bool answerWithFault()
        {
            const auto kind = fault.upToFirstOccurrenceOf (":", false, false);
            const int delayMs = fault.fromFirstOccurrenceOf (":", false, false).getIntValue();
            log ("fault " + fault);
            fault = {};

            std::vector<uint8_t> frame;
            {
                LinkWriter w (frame);
                w.writeUint8 (EngineProtocol::blockMessage);
                BlockCount { (int32_t) audio.buffer.size() }.write (w);
                w.writeBytes (audio.buffer.data(), audio.buffer.size());
            }

            const size_t half = kind == "late" ? 0 : frame.size() / 2;
            if (half > 0 && ! audio.write (frame.data(), half, 1000))
                return false;
            if (kind == "die")
                std::_Exit (9);

            std::this_thread::sleep_for (std::chrono::milliseconds (delayMs));
            return audio.write (frame.data() + half, frame.size() - half, 1000);
        }

        void serveAudio()
        {
            juce::AudioBuffer<float> buffer;
            std::vector<EngineParamChange> engineChanges;
            int16_t flags = 0;
            int blocksReceived = 0;
            const bool stamp = fault.isNotEmpty();

            while (! quitting)
            {
                uint8_t b = 0;
                const auto r = audio.read (&b, 1, 250);
                if (r == EngineChannel::Result::failed)
                    return;
                if (r != EngineChannel::Result::ok)
                    continue;

                if (b == EngineProtocol::prepareMessage)
                {
                    PrepareMessage prepare;
                    if (! audio.receive (prepare, 1000)) return;
                    if (prepareDelayMs > 0)
                        std::this_thread::sleep_for (std::chrono::milliseconds (prepareDelayMs));
                    log ("prepare " + juce::String (prepare.sampleRate) + " " + juce::String (prepare.blockSize));
                }
                else if (b == EngineProtocol::stateUpload)
                {
                    if (! audio.readBlock (400, EngineProtocol::maxStateBytes)) return;
                    keepState (audio.buffer, "upload");
                }
                else if (b == EngineProtocol::blockMessage)
                {
                    if (! audio.readBlock (400, EngineProtocol::maxBlockBytes)) return;

                    BlockMessage m;
                    LinkReader blockReader (audio.buffer);
                    if (! m.read (blockReader))
                    {
                        log ("bad block");
                        return;
                    }

                    if (applyRequestedProgram())
                        flags |= EngineReplyFlags::updateHostDisplay;

                    juce::String line ("block " + juce::String (m.numSamples) + " " + juce::String (m.numChannels));
                    for (int i = 0; i < m.changes.count; ++i)
                    {
                        const auto c = m.changes[i];
                        line << " change " << c.index << "=" << c.value;
                        {
                            const std::lock_guard<std::mutex> g (paramLock);
                            values[c.index] = c.value;
                        }
                        if (c.index == 1)
                        {
                            engineChanges.push_back ({ c.value * 0.5f, 2 });
                            engineChanges.push_back ({ 0.75f, 7000 });
                            const std::lock_guard<std::mutex> g (paramLock);
                            values[2] = c.value * 0.5f;
                        }
                        if (c.index == 3)
                        {
                            {
                                const std::lock_guard<std::mutex> g (paramLock);
                                values[6] = 0.375f;
                            }
                            ++nameGeneration;
                            flags |= EngineReplyFlags::updateHostDisplay;
                        }
                    }

                    juce::MidiBuffer received;
                    m.midi.addTo (received);
                    int noteOns = 0;
                    for (const auto meta : received)
                    {
                        juce::String ev (" midi@" + juce::String (meta.samplePosition));
                        for (int k = 0; k < meta.numBytes; ++k)
                            ev << " " << juce::String::toHexString ((int) meta.data[k]);
                        line << ev;
                        if ((meta.data[0] & 0xf0) == 0x90 && meta.numBytes >= 3 && meta.data[2] > 0)
                            ++noteOns;
                    }
                    log (line);

                    ++blocksReceived;
                    buffer.setSize (juce::jmax (1, (int) m.numChannels), m.numSamples, false, false, true);
                    buffer.clear();
                    const float offset = valueOf (0) + 0.125f * (float) noteOns;
                    for (int c = 0; c < m.numChannels; ++c)
                    {
                        auto* d = buffer.getWritePointer (c);
                        if (m.hasAudio)
                            m.copyChannel (c, d);
                        for (int s = 0; s < m.numSamples; ++s)
                            d[s] = (stamp && c == 1) ? (float) blocksReceived : 0.5f * d[s] + offset;
                    }
                    const bool faulty = fault.isNotEmpty() && m.numSamples > 0 && buffer.getSample (0, 0) < 0.0f;

                    BlockReply reply;
                    reply.output = &buffer;
                    reply.numChannels = m.numChannels;
                    reply.numSamples = m.numSamples;
                    reply.changes.records = engineChanges.data();
                    reply.changes.count = (int) engineChanges.size();
                    reply.flags = flags;
                    {
                        LinkWriter w (audio.buffer);
                        reply.write (w);
                    }
                    engineChanges.clear();
                    flags = 0;

                    if (faulty && ! answerWithFault())
                        return;

                    if (! faulty && ! audio.writeBuffer (100, EngineProtocol::blockMessage, 500))
                        return;
                }
            }
        }
    };
}

int main (int argc, char** argv)
{
    if (argc < 2)
        return 2;

    if (auto* path = std::getenv ("MIRVO_TEST_ENGINE_LOG"))
        logFile = juce::File (juce::String::fromUTF8 (path));

    int version = EngineProtocol::version;
    if (auto* v = std::getenv ("MIRVO_TEST_ENGINE_VERSION"))
        version = std::atoi (v);

    const auto identifier = juce::String::fromUTF8 (argv[1]).removeCharacters ("{}");

    Engine engine;
    if (auto* d = std::getenv ("MIRVO_TEST_ENGINE_STATE_DELAY_MS"))
        engine.stateDelayMs = std::atoi (d);
    if (auto* d = std::getenv ("MIRVO_TEST_ENGINE_REPLY_DELAY_US"))
        engine.replyDelayUs = std::atoi (d);
    if (auto* d = std::getenv ("MIRVO_TEST_ENGINE_PREPARE_MS"))
        engine.prepareDelayMs = std::atoi (d);
    if (auto* f = std::getenv ("MIRVO_TEST_ENGINE_FAULT"))
        engine.fault = juce::String::fromUTF8 (f);
    if (auto* d = std::getenv ("MIRVO_TEST_ENGINE_STATE"))
        engine.initialState = juce::MemoryBlock (d, std::strlen (d));
    if (auto* f = std::getenv ("MIRVO_TEST_ENGINE_FRAME"))
    {
        const auto size = juce::String (f);
        engine.frameWidth = size.upToFirstOccurrenceOf ("x", false, false).getIntValue();
        engine.frameHeight = size.fromFirstOccurrenceOf ("x", false, false).getIntValue();
    }
    engine.badFrame = std::getenv ("MIRVO_TEST_ENGINE_BAD_FRAME") != nullptr;
    if (auto* d = std::getenv ("MIRVO_TEST_ENGINE_STALL_MS"))
        engine.stallMs = std::atoi (d);
    if (! EnginePipes::open (identifier, { &engine.control, &engine.state, &engine.audio, &engine.image, &engine.input }))
        return 3;

    log ("pid " + juce::String ((int) getpid()));

    // An engine that hangs before it reads its set-up.
    if (std::getenv ("MIRVO_TEST_ENGINE_HANG") != nullptr)
        std::this_thread::sleep_for (std::chrono::seconds (60));

    const auto folder = MExecutableFile::running().getParentDirectory();
    const auto handOffFile = HandOffFile::locate (folder, identifier);
    const auto handOff = HandOffFile::readFrom (handOffFile);
    log ("start " + identifier + " rate " + juce::String (handOff.sampleRate) + " host " + handOff.hostInfo
         + " standalone " + juce::String ((int) handOff.isStandalone));

    if (! engine.control.writeByte ((uint8_t) version, 10000))
        return 4;
    handOffFile.deleteFile();

    std::thread audioThread ([&] { engine.serveAudio(); engine.quitting = true; });
    std::thread stateThread ([&] { engine.serveState(); });
    std::thread imageThread ([&] { engine.serveImage(); });
    std::thread inputThread ([&] { engine.serveInput(); });
    engine.serveControl();
    engine.quitting = true;
    audioThread.join();
    stateThread.join();
    imageThread.join();
    inputThread.join();
    return 0;
}
