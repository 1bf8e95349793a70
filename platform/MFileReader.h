#pragma once

#include <juce_core/juce_core.h>

/** Reads a stored file of a known kind whole, refusing anything that is not what such a file must be: a
    regular file (never a FIFO, device or folder), of at most the kind's size, opened without blocking and,
    unless the kind allows it, without following a link in its last path component. Checks are made on the
    open descriptor, so nothing can be swapped in between check and read.
*/
namespace MFileReader
{
    enum class Links { refuse, follow };

    struct Limits
    {
        size_t maxBytes;
        Links links = Links::refuse;
    };

    enum class Outcome { ok, missing, refused };

    struct Result
    {
        Outcome outcome = Outcome::missing;
        juce::String problem;   // why it was refused or could not be read; empty when ok or missing

        bool wasOk() const noexcept      { return outcome == Outcome::ok; }
        bool isMissing() const noexcept  { return outcome == Outcome::missing; }
    };

    /** Replaces bytes with the file's contents. A file that does not exist is missing, not refused. */
    Result read (const juce::File& file, const Limits& limits, juce::MemoryBlock& bytes);

    /** Tells the product's log (MLogFile) and standard error about a refused file, once per text per process. */
    void report (const juce::String& problem);

    /** read, with a refusal reported: true when the bytes were read, false when the file is missing or refused. */
    bool readOrReport (const juce::File& file, const Limits& limits, juce::MemoryBlock& bytes);

    // Size caps of the stored file kinds (each far above what the system itself writes).
    constexpr size_t registryMaxBytes = 1u << 20;
    constexpr size_t settingsMaxBytes = 4u << 20;
    constexpr size_t pluginListMaxBytes = 32u << 20;
    constexpr size_t scanResultMaxBytes = 1u << 20;
    constexpr size_t handOffMaxBytes = 64u << 10;
    constexpr size_t imageMaxBytes = 32u << 20;
    constexpr size_t stateMaxBytes = 256u << 20;   // program and bank files
}
