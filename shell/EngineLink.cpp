#include "EngineLink.h"
#include "EngineString.h"
#include "LinkBytes.h"

EngineLink::EngineLink()
{
    for (auto* c : { &control, &state, &audio, &image, &input })
        c->peerAlive = [this] { return process.isRunning(); };

    textBuffer.resize ((size_t) EngineProtocol::maxStringBytes);
}

bool EngineLink::createPipes (const juce::String& id)
{
    return control.pipe.createNewPipe (id + EngineProtocol::controlPipeSuffix)
        && state.pipe.createNewPipe (id + EngineProtocol::statePipeSuffix)
        && audio.pipe.createNewPipe (id + EngineProtocol::audioPipeSuffix)
        && image.pipe.createNewPipe (id + EngineProtocol::imagePipeSuffix)
        && input.pipe.createNewPipe (id + EngineProtocol::inputPipeSuffix);
}

void EngineLink::closePipes()
{
    for (auto* c : { &control, &state, &audio, &image, &input })
        c->pipe.close();
}

bool EngineLink::beginCommand (EngineCommand code)
{
    if (! process.isRunning() || linkFailed.load())
        return false;

    if (code == EngineCommand::ping)
    {
        if (commandBusy.exchange (true))
        {
            pingOwed.store (true);
            return false;
        }
        return writeCommandByte (code);
    }

    struct Waiting
    {
        explicit Waiting (std::atomic<int>& n) : count (n) { ++count; }
        ~Waiting() { --count; }
        std::atomic<int>& count;
    } waiting (foregroundWaiting);

    for (int waits = 0; commandBusy.exchange (true); ++waits)
    {
        if (waits >= maxBusyWaits)
        {
            process.kill();
            return false;
        }

        if (! process.isRunning() || linkFailed.load())
            return false;

        juce::Thread::sleep (1);
    }

    return writeCommandByte (code);
}

bool EngineLink::beginBackgroundCommand (EngineCommand code, juce::Thread& background)
{
    for (;;)
    {
        if (background.threadShouldExit() || ! process.isRunning() || linkFailed.load())
            return false;

        if (foregroundWaiting.load() == 0 && ! pingOwed.load() && ! commandBusy.exchange (true))
            return writeCommandByte (code);

        background.wait (1);
    }
}

bool EngineLink::writeCommandByte (EngineCommand code)
{
    if (! control.writeByte ((uint8_t) code, commandTimeOutMs))
    {
        process.kill();
        fail();
        commandBusy.store (false);
        return false;
    }

    return true;
}

void EngineLink::endCommand()
{
    if (pingOwed.exchange (false) && ! linkFailed.load()
        && ! control.writeByte ((uint8_t) EngineCommand::ping, commandTimeOutMs))
        fail();

    commandBusy.store (false);
}

bool EngineLink::begin (EngineCommand code, juce::Thread* background)
{
    return background != nullptr ? beginBackgroundCommand (code, *background) : beginCommand (code);
}

void EngineLink::sendCommand (EngineCommand code)
{
    if (beginCommand (code))
        endCommand();
}

void EngineLink::sendCommandWithShort (EngineCommand code, int16_t value)
{
    if (! beginCommand (code))
        return;

    if (! control.writeInt16 (value, commandTimeOutMs))
        fail();

    endCommand();
}

int16_t EngineLink::sendCommandReadShort (EngineCommand code)
{
    if (! beginCommand (code))
        return 0;

    int16_t value = 0;
    if (! control.readInt16 (value, commandTimeOutMs))
    {
        fail();
        value = 0;
    }

    endCommand();
    return value;
}

bool EngineLink::readString (juce::String& text)
{
    int16_t count = 0;
    if (! control.readInt16 (count, commandTimeOutMs) || count < 0 || count > EngineProtocol::maxStringBytes)
        return false;

    if (count > 0 && ! control.readAll (textBuffer.data(), (size_t) count, commandTimeOutMs))
        return false;

    text = EngineString::decode (textBuffer.data(), count);
    return true;
}

juce::String EngineLink::requestString (EngineCommand code, int16_t index, juce::Thread* background)
{
    if (! begin (code, background))
        return {};

    juce::String text;
    if (! control.writeInt16 (index, commandTimeOutMs) || ! readString (text))
    {
        fail();
        text = {};
    }

    endCommand();
    return text;
}

float EngineLink::requestParameterValue (int16_t index, juce::Thread* background)
{
    if (! begin (EngineCommand::getParameterValue, background))
        return 0.0f;

    uint8_t bytes[4] = {};
    float value = 0.0f;

    if (control.writeInt16 (index, commandTimeOutMs) && control.readAll (bytes, 4, commandTimeOutMs))
        value = LinkReader (bytes, 4).readFloat32();
    else
        fail();

    endCommand();
    return value;
}
