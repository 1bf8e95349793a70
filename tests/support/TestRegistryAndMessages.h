// TestRegistryAndMessages: a registry stand-in and a log of one test's own, and a record of the messages the
// code shows.
#pragma once

#include "platform/MUserMessages.h"
#include "ScopedEnv.h"
#include "TempFolder.h"

#include <juce_core/juce_core.h>

/** For one test: a registry stand-in file of its own (MIRVO_REGISTRY_FILE), a log of its own (MIRVO_LOG_FILE,
    in a folder apart, so snapshots of the test's folder do not see it) and every message the code shows,
    recorded as "title|text"; all restored when it ends. */
class TestRegistryAndMessages
{
public:
    TestRegistryAndMessages (const juce::File& registryFile, juce::StringArray& messages)
        : registry ("MIRVO_REGISTRY_FILE", registryFile.getFullPathName().toRawUTF8()),
          log ("MIRVO_LOG_FILE", (logFolder / "Mirvo TQ.log").getFullPathName().toRawUTF8())
    {
        MUserMessages::setPresenter ([&messages] (const juce::String& title, const juce::String& text, MUserMessages::Icon) {
            messages.add (title + "|" + text);
        });
    }

    ~TestRegistryAndMessages()   { MUserMessages::setPresenter ({}); }

private:
    TempFolder logFolder;   // before the variables that name it
    ScopedEnv registry, log;

    JUCE_DECLARE_NON_COPYABLE (TestRegistryAndMessages)
};

/** Whether the log (the test's own while a TestRegistryAndMessages lives) holds text in one of its lines. */
inline bool logged (const juce::String& text)
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("MIRVO_LOG_FILE", {})).loadFileAsString().contains (text);
}
