// FxImage: the contents of a VST2 bank (".fxb") or program (".fxp") file, read and checked.
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One file parsed whole before any of it reaches a plug-in. Every file is a "CcnK" chunk: a 28-byte header
    of big-endian int32 fields (magic, byte size, kind, version, plug-in id, plug-in version, count), then
    - "FxCk", one program: a 28-byte name and count float32 parameter values;
    - "FxBk", a bank of programs: 128 reserved bytes and count "FxCk" programs of equal length;
    - "FPCh", one program as the plug-in's own data: a 28-byte name, int32 size and the data;
    - "FBCh", a bank as the plug-in's own data: 128 reserved bytes, int32 size and the data.
    Magics are accepted in either byte order, as the framework writes and reads them. The byte size and the
    ids are not checked (writers disagree on them and nothing here uses them). */
struct FxImage
{
    struct Program
    {
        juce::String name;
        std::vector<float> values;   // each 0..1
    };

    enum class Kind { program, bank, programChunk, bankChunk };

    Kind kind = Kind::program;
    /** One for a program file, at least one for a bank (every bank program has the same number of values). */
    std::vector<Program> programs;
    /** The plug-in's own data of the chunk kinds, and the program name of "FPCh". */
    juce::MemoryBlock chunk;
    juce::String chunkName;

    /** False, with image unchanged, when the bytes are not a whole, consistent file of one of the four kinds:
        a field or count that reaches past the bytes, a negative count, a version above 1, a bank without
        programs or with programs of unequal length or wrong magic, a value that is not a finite number. */
    static bool parse (const void* data, size_t size, FxImage& image);

    static constexpr int headerBytes = 28;
    static constexpr int nameBytes = 28;
    static constexpr int reservedBytes = 128;
};
