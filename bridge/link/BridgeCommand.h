#pragma once

#include "BridgeProtocol.h"

#include <cstdint>

/** The letter after '*' in a command frame on the command pipe. What follows it and what the bridge
    answers: BridgeCommands::infoFor. */
enum class BridgeCommand : uint8_t
{
    showEditor         = '4',
    reset              = '5',
    releaseResources   = '6',
    getParameter       = '7',
    getCurrentProgram  = '8',
    setCurrentProgram  = '9',
    getState           = ':',
    setState           = ';',
    getParameterText   = '<',
    followEngineWindow = '=',
    closeEditor        = '>',
    isEditorOpen       = '?',
    setWindowX         = '@',
    setWindowY         = 'A',
    getWindowX         = 'B',
    getWindowY         = 'C',
    getWindowWidth     = 'D',
    getWindowHeight    = 'E',
    saveFxp            = 'F',
    saveFxb            = 'G',
    loadFxp            = 'H',
    loadFxb            = 'I',
    setOversampling    = 'J',
    getWindowHandle    = 'K'
};

namespace BridgeCommands
{
    constexpr uint8_t firstLetter = '4';
    constexpr uint8_t lastLetter = 'K';

    /** What the engine sends after the letter. */
    enum class Argument : uint8_t
    {
        nothing,
        int16,          // an index, a program, a window coordinate, a factor
        state           // int64 length, then the bytes
    };

    /** What the bridge answers before its acknowledgement. */
    enum class Result : uint8_t
    {
        nothing,
        float32,        // a parameter value
        int16,
        int32,          // the window handle
        state,          // int64 length, then "ZIP" and the zlib stream
        text            // int16 byte count, then UTF-8 bytes without terminator
    };

    /** When the bridge acknowledges: after its action, or before it (the window moves, the file dialogs). */
    enum class Ack : uint8_t { afterAction, beforeAction };

    struct Info
    {
        BridgeCommand letter;
        Argument argument;
        Result result;
        Ack ack;
    };

    constexpr Info all[] = {
        { BridgeCommand::showEditor,         Argument::nothing, Result::nothing, Ack::afterAction },
        { BridgeCommand::reset,              Argument::nothing, Result::nothing, Ack::afterAction },
        { BridgeCommand::releaseResources,   Argument::nothing, Result::nothing, Ack::afterAction },
        { BridgeCommand::getParameter,       Argument::int16,   Result::float32, Ack::afterAction },
        { BridgeCommand::getCurrentProgram,  Argument::nothing, Result::int16,   Ack::afterAction },
        { BridgeCommand::setCurrentProgram,  Argument::int16,   Result::nothing, Ack::afterAction },
        { BridgeCommand::getState,           Argument::nothing, Result::state,   Ack::afterAction },
        { BridgeCommand::setState,           Argument::state,   Result::nothing, Ack::afterAction },
        { BridgeCommand::getParameterText,   Argument::int16,   Result::text,    Ack::afterAction },
        { BridgeCommand::followEngineWindow, Argument::nothing, Result::nothing, Ack::afterAction },
        { BridgeCommand::closeEditor,        Argument::nothing, Result::nothing, Ack::afterAction },
        { BridgeCommand::isEditorOpen,       Argument::nothing, Result::int16,   Ack::afterAction },
        { BridgeCommand::setWindowX,         Argument::int16,   Result::nothing, Ack::beforeAction },
        { BridgeCommand::setWindowY,         Argument::int16,   Result::nothing, Ack::beforeAction },
        { BridgeCommand::getWindowX,         Argument::nothing, Result::int16,   Ack::afterAction },
        { BridgeCommand::getWindowY,         Argument::nothing, Result::int16,   Ack::afterAction },
        { BridgeCommand::getWindowWidth,     Argument::nothing, Result::int16,   Ack::afterAction },
        { BridgeCommand::getWindowHeight,    Argument::nothing, Result::int16,   Ack::afterAction },
        { BridgeCommand::saveFxp,            Argument::nothing, Result::nothing, Ack::beforeAction },
        { BridgeCommand::saveFxb,            Argument::nothing, Result::nothing, Ack::beforeAction },
        { BridgeCommand::loadFxp,            Argument::nothing, Result::nothing, Ack::beforeAction },
        { BridgeCommand::loadFxb,            Argument::nothing, Result::nothing, Ack::beforeAction },
        { BridgeCommand::setOversampling,    Argument::int16,   Result::nothing, Ack::afterAction },
        { BridgeCommand::getWindowHandle,    Argument::nothing, Result::int32,   Ack::afterAction },
    };

    /** The letters '4' to 'K' are commands; the bridge ignores any other without an answer. */
    constexpr bool isCommand (uint8_t letter) noexcept   { return letter >= firstLetter && letter <= lastLetter; }

    /** The entry of a letter that isCommand accepts (the table holds every letter in order). */
    constexpr const Info& infoFor (BridgeCommand c) noexcept   { return all[(uint8_t) c - firstLetter]; }

    /** The letter's own write time-out on the engine's end (':' and ';' are given longer). */
    constexpr int letterTimeOutMs (BridgeCommand c) noexcept
    {
        return c == BridgeCommand::getState || c == BridgeCommand::setState ? BridgeTimeOuts::engineStateLetterMs
                                                                           : BridgeTimeOuts::engineLetterMs;
    }
}
