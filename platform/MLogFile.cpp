#include "MLogFile.h"

#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace
{
    // Within one process, the size check and the rename go together; other processes may rename at the same
    // time, which at worst starts one new file twice.
    std::mutex& rotationLock()
    {
        static std::mutex m;
        return m;
    }
}

juce::File MLogFile::location()
{
    const auto explicitFile = juce::SystemStats::getEnvironmentVariable ("MIRVO_LOG_FILE", {});
    if (explicitFile.isNotEmpty() && juce::File::isAbsolutePath (explicitFile))
        return juce::File (explicitFile);

    auto stateHome = juce::SystemStats::getEnvironmentVariable ("XDG_STATE_HOME", {});
    juce::File base = stateHome.isNotEmpty() && juce::File::isAbsolutePath (stateHome)
                        ? juce::File (stateHome)
                        : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/state");
    return base.getChildFile ("Mirvo").getChildFile ("Mirvo TQ.log");
}

void MLogFile::write (const juce::String& source, const juce::String& text)
{
    const auto file = location();
    const auto line = juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H:%M:%S ") + source + "["
                    + juce::String ((int) ::getpid()) + "]: "
                    + text.replaceCharacters ("\r\n", "  ").trimEnd() + "\n";
    const auto bytes = line.toRawUTF8();
    const auto numBytes = (size_t) line.getNumBytesAsUTF8();

    const std::lock_guard<std::mutex> guard (rotationLock());

    if (! file.getParentDirectory().createDirectory())
        return;

    if (file.getSize() > maxBytes)
    {
        const auto old = file.getSiblingFile (file.getFileName() + ".1");
        ::rename (file.getFullPathName().toRawUTF8(), old.getFullPathName().toRawUTF8());
    }

    // O_NOFOLLOW: the log is ours; a link planted in its place is not written through.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return;

    [[maybe_unused]] const auto written = ::write (fd, bytes, numBytes);
    ::close (fd);
}

void MLogFile::write (const juce::String& text)
{
    // The module's own file, found through its code (JUCE asks dladdr): a host's name would say nothing.
    static const auto programName = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileName();
    write (programName, text);
}
