#include "MFileBrowser.h"

#include "platform/MChildProcess.h"

#include <unistd.h>

MFileBrowser::MFileBrowser() = default;

MFileBrowser::~MFileBrowser()
{
    // An opener that is still running is left to finish; waiting a moment lets the usual quick exit be reaped.
    for (auto& child : children)
        child->waitForProcessToFinish (100);
}

juce::File MFileBrowser::findOnPath (const juce::String& programName)
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/local/bin:/usr/bin:/bin");

    for (auto& folder : juce::StringArray::fromTokens (path, ":", {}))
    {
        if (! juce::File::isAbsolutePath (folder))
            continue;   // a relative PATH entry would depend on the engine's working folder

        const auto candidate = juce::File (folder).getChildFile (programName);

        if (candidate.existsAsFile() && ::access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate;
    }

    return {};
}

bool MFileBrowser::open (const juce::File& fileOrFolder)
{
    reapEnded();

    const auto opener = findOnPath ("xdg-open");

    if (opener == juce::File())
        return false;

    auto child = std::make_unique<MChildProcess>();

    if (! child->start ({ opener.getFullPathName(), fileOrFolder.getFullPathName() }))
        return false;

    children.push_back (std::move (child));
    return true;
}

void MFileBrowser::reapEnded()
{
    children.erase (std::remove_if (children.begin(), children.end(),
                                    [] (const std::unique_ptr<MChildProcess>& c) { return ! c->isRunning(); }),
                    children.end());
}
