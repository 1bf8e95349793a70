#include "EngineLink.h"
#include "EnginePipes.h"
#include "EngineString.h"
#include "LinkScalar.h"

EngineLink::EngineLink()
{
    // Every wait on a pipe also watches the engine process, so a dead engine ends it at once.
    for (auto* c : { &control, &state, &audio, &image, &input })
        c->pipe.setPeerProcess (&process);
}

bool EngineLink::createPipes (const juce::String& id)
{
    return EnginePipes::create (id, { &control, &state, &audio, &image, &input });
}

void EngineLink::closePipes()
{
    EnginePipes::close ({ &control, &state, &audio, &image, &input });
}

bool EngineLink::beginCommand (EngineCommand code)
{
    if (! process.isRunning())
        return false;

    for (int waits = 0; commandBusy.exchange (true); ++waits)
    {
        if (code == EngineCommand::ping)
            return false;

        if (waits >= maxBusyWaits)
        {
            process.kill();
            return false;
        }

        if (! process.isRunning())
            return false;

        juce::Thread::sleep (1);
    }

    if (! control.writeByte ((uint8_t) code, commandTimeOutMs))
    {
        process.kill();
        fail();
        endCommand();
        return false;
    }

    return true;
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

    if (! control.send (LinkInt16 { value }, commandTimeOutMs))
        fail();

    endCommand();
}

int16_t EngineLink::sendCommandReadShort (EngineCommand code)
{
    if (! beginCommand (code))
        return 0;

    LinkInt16 reply;
    if (! control.receive (reply, commandTimeOutMs))
    {
        fail();
        reply.value = 0;
    }

    endCommand();
    return reply.value;
}

bool EngineLink::readString (juce::String& text)
{
    EngineString reply;
    if (! control.receive (reply, commandTimeOutMs))
        return false;

    text = reply.text;
    return true;
}

juce::String EngineLink::requestString (EngineCommand code, int16_t index)
{
    if (! beginCommand (code))
        return {};

    juce::String text;
    if (! control.send (LinkInt16 { index }, commandTimeOutMs) || ! readString (text))
    {
        fail();
        text = {};
    }

    endCommand();
    return text;
}

float EngineLink::requestParameterValue (int16_t index)
{
    if (! beginCommand (EngineCommand::getParameterValue))
        return 0.0f;

    ParameterValueReply reply;
    if (! control.send (LinkInt16 { index }, commandTimeOutMs) || ! control.receive (reply, commandTimeOutMs))
    {
        fail();
        reply.value = 0.0f;
    }

    endCommand();
    return reply.value;
}
