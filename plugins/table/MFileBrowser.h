#pragma once

#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

class MChildProcess;

/** Opens a file or folder in the desktop's file browser: "xdg-open" found on PATH, started with the path as
    its one argument through MChildProcess, never through a shell, so no character of a path is ever run as
    a command. Children that have ended are reaped at the next open and at destruction. */
class MFileBrowser
{
public:
    MFileBrowser();
    ~MFileBrowser();

    /** False when no opener program was found or it could not be started. */
    bool open (const juce::File& fileOrFolder);

    /** The first executable file of that name in a PATH folder; none when there is none. */
    static juce::File findOnPath (const juce::String& programName);

private:
    void reapEnded();

    std::vector<std::unique_ptr<MChildProcess>> children;

    JUCE_DECLARE_NON_COPYABLE (MFileBrowser)
};
