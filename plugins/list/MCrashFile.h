#pragma once

#include <juce_core/juce_core.h>
#include <functional>

/** The crash file "Recently Crashed Plugins": the plug-in entries whose scan is running, one per line, in
    UTF-16 little-endian with a byte-order mark, CR LF between entries and none after the last.

    Several engines may share one data folder and so one crash file: every change takes a lock file beside it
    and is made on what the file holds at that moment, so no engine drops another's entries. An empty path
    switches the file off: nothing is then read or written.
*/
class MCrashFile
{
public:
    explicit MCrashFile (const juce::File& file);

    const juce::File& getFile() const noexcept { return file; }
    bool isOff() const noexcept { return file == juce::File(); }

    /** The entries; blank lines dropped. A missing, refused or switched-off file reads as empty. */
    juce::StringArray read() const;

    /** Rewrites the file with these entries. False when the lock or the write failed. */
    bool replace (const juce::StringArray& entries);

    /** Reads, changes and rewrites the file under the lock. False when the lock or the write failed. */
    bool update (const std::function<void (juce::StringArray&)>& change);

    /** Reads the entries and removes the file, both under the lock. */
    juce::StringArray takeAll();

    static juce::MemoryBlock encode (const juce::StringArray& entries);

    /** Text with a UTF-16 (either order) or UTF-8 byte-order mark, or plain UTF-8; blank lines dropped. */
    static juce::StringArray decode (const juce::MemoryBlock& bytes);

    static constexpr const char* defaultName = "Recently Crashed Plugins";
    static constexpr size_t maxBytes = 1u << 20;
    static constexpr int lockTimeoutMs = 30000;

private:
    bool write (const juce::StringArray& entries);

    juce::File file;
    juce::File lockFile;
};
