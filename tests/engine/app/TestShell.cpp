#include "TestShell.h"
#include "EngineString.h"
#include "HandOffFile.h"
#include "LinkBytes.h"

#include <atomic>

TestShell::TestShell (juce::File enginePath) : engine (std::move (enginePath)) {}

TestShell::~TestShell()
{
    if (process.isRunning())
        process.kill();
    handOff.deleteFile();
}

bool TestShell::start (double sampleRate, const juce::String& argumentOverride)
{
    static std::atomic<int> counter { 0 };
    identifier = juce::String (juce::Time::getHighResolutionTicks()) + juce::String (++counter);

    HandOffFile h;
    h.sampleRate = sampleRate;
    h.hostInfo = "1.0.4 test";
    handOff = HandOffFile::locate (engine.getParentDirectory(), identifier);
    if (! h.writeTo (handOff))
        return false;

    const char* suffixes[] = { EngineProtocol::controlPipeSuffix, EngineProtocol::statePipeSuffix,
                               EngineProtocol::audioPipeSuffix, EngineProtocol::imagePipeSuffix,
                               EngineProtocol::inputPipeSuffix };
    EngineChannel* channels[] = { &control, &state, &audio, &image, &input };
    for (int i = 0; i < 5; ++i)
        if (! channels[i]->pipe.createNewPipe (identifier + suffixes[i]))
            return false;

    auto argument = argumentOverride.isNotEmpty() ? argumentOverride : "{" + identifier + "}";
    return process.start ({ engine.getFullPathName(), argument });
}

int TestShell::handshake (int handOffWaitMs)
{
    for (int waited = 0; handOff.exists(); waited += 100)
    {
        if (waited >= handOffWaitMs || ! process.isRunning())
            return -1;
        juce::Thread::sleep (100);
    }

    uint8_t b = 0;
    return control.readAll (&b, 1, 10000) ? b : -1;
}

juce::String TestShell::readString()
{
    int16_t count = -1;
    if (! control.readInt16 (count, 2000) || count < 0 || count > EngineProtocol::maxStringBytes)
        return "<failed>";

    std::vector<char> bytes ((size_t) count);
    if (count > 0 && ! control.readAll (bytes.data(), bytes.size(), 2000))
        return "<failed>";

    return EngineString::decode (bytes.data(), count);
}

float TestShell::getParameterValue (int16_t index)
{
    uint8_t b[4];
    if (! sendCommand (EngineCommand::getParameterValue, index) || ! control.readAll (b, 4, 2000))
        return -1.0f;

    LinkReader r (b, 4);
    return r.readFloat32();
}

juce::String TestShell::getText (EngineCommand c, int16_t index)
{
    return sendCommand (c, index) ? readString() : "<failed>";
}

int16_t TestShell::getCurrentProgram()
{
    int16_t v = -1;
    if (! sendCommand (EngineCommand::getCurrentProgram) || ! control.readInt16 (v, 2000))
        return -1;
    return v;
}

std::optional<std::vector<uint8_t>> TestShell::getState()
{
    if (! sendCommand (EngineCommand::getState) || ! control.readBlock (8000, EngineProtocol::maxStateBytes))
        return std::nullopt;
    return control.buffer;
}

std::optional<std::vector<uint8_t>> TestShell::pollState()
{
    if (! state.writeByte (EngineProtocol::statePoll, 1000) || ! state.readBlock (1000, EngineProtocol::maxStateBytes))
        return std::nullopt;
    return state.buffer;
}

std::optional<std::pair<int16_t, int16_t>> TestShell::requestFrame()
{
    int16_t loading = 0, width = 0;
    if (! image.writeByte (EngineProtocol::frameRequest, 1000) || ! image.readInt16 (loading, 1000)
        || ! image.readInt16 (width, 1000))
        return std::nullopt;
    return std::make_pair (loading, width);
}

bool TestShell::quit (int16_t& reply)
{
    return sendCommand (EngineCommand::quit) && control.readInt16 (reply, 4000);
}
