// TestRegistryAndMessages: a registry stand-in of one test's own, and a record of the messages the code shows.
#pragma once

#include "platform/MUserMessages.h"
#include "ScopedEnv.h"

#include <juce_core/juce_core.h>

/** For one test: a registry stand-in file of its own (MIRVO_REGISTRY_FILE) and every message the code shows,
    recorded as "title|text"; both restored when it ends. */
class TestRegistryAndMessages
{
public:
    TestRegistryAndMessages (const juce::File& registryFile, juce::StringArray& messages)
        : registry ("MIRVO_REGISTRY_FILE", registryFile.getFullPathName().toRawUTF8())
    {
        MUserMessages::setPresenter ([&messages] (const juce::String& title, const juce::String& text, MUserMessages::Icon) {
            messages.add (title + "|" + text);
        });
    }

    ~TestRegistryAndMessages()   { MUserMessages::setPresenter ({}); }

private:
    ScopedEnv registry;

    JUCE_DECLARE_NON_COPYABLE (TestRegistryAndMessages)
};
