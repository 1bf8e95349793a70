#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>
#include <cstring>
#include <vector>

class LinkWriter;
class LinkReader;

/** The engine's answer to EngineCommand::getSnapshot: what a host reads of the synthesizer, all at once —
    the current program, every program's name and every forwarded parameter's value, name and label. One
    transfer fills the shell's caches where the single-item commands took three round trips a parameter.

    Layout (in a sized block): int16 current program; int16 program count (0..maxPrograms), then that many
    EngineStrings; int16 parameter count (0..maxParameters), then for each parameter a float32 value, an
    EngineString name and an EngineString label. */
struct EngineSnapshot
{
    /** The programs the engine keeps, and so the programs a host is offered. */
    static constexpr int numPrograms = 128;
    /** The engine parameters the shell forwards, from index 0. */
    static constexpr int numParameters = 6000;

    static constexpr int maxPrograms = 1024;
    static constexpr int maxParameters = numParameters;

    struct Parameter
    {
        float value = 0.0f;
        juce::String name, label;

        bool operator== (const Parameter& o) const
        {
            return std::memcmp (&value, &o.value, sizeof (float)) == 0 && name == o.name && label == o.label;
        }
    };

    int16_t currentProgram = 0;
    juce::StringArray programNames;
    std::vector<Parameter> parameters;

    void write (LinkWriter&) const;
    /** False when a count is outside its range or the bytes end early; the snapshot is then incomplete and
        must not be used. */
    bool read (LinkReader&);

    /** Decodes a whole sized block: false also when bytes are left over after the record. */
    bool readBlock (const void* data, size_t size);
};
