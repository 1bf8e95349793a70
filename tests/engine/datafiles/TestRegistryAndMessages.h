#pragma once

#include "MUserMessages.h"

#include <juce_core/juce_core.h>
#include <cstdlib>

/** For one test: a registry stand-in file of its own (MIRVO_REGISTRY_FILE) and every message the code shows,
    recorded as "title|text"; both restored when it ends. */
class TestRegistryAndMessages
{
public:
    TestRegistryAndMessages (const juce::File& registryFile, juce::StringArray& messages)
        : previousRegistryFile (juce::SystemStats::getEnvironmentVariable ("MIRVO_REGISTRY_FILE", {}))
    {
        setenv ("MIRVO_REGISTRY_FILE", registryFile.getFullPathName().toRawUTF8(), 1);
        MUserMessages::setPresenter ([&messages] (const juce::String& title, const juce::String& text, MUserMessages::Icon) {
            messages.add (title + "|" + text);
        });
    }

    ~TestRegistryAndMessages()
    {
        MUserMessages::setPresenter ({});
        if (previousRegistryFile.isEmpty())
            unsetenv ("MIRVO_REGISTRY_FILE");
        else
            setenv ("MIRVO_REGISTRY_FILE", previousRegistryFile.toRawUTF8(), 1);
    }

private:
    juce::String previousRegistryFile;

    JUCE_DECLARE_NON_COPYABLE (TestRegistryAndMessages)
};
