#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

/** A private (0700) folder under /tmp for one test, removed with everything in it afterwards. */
class TempFolder
{
public:
    TempFolder()
    {
        char pattern[] = "/tmp/mirvo-test-XXXXXX";
        if (mkdtemp (pattern) != nullptr)
            folder = juce::File (pattern);
    }

    ~TempFolder() { folder.deleteRecursively(); }

    const juce::File& get() const noexcept { return folder; }
    juce::File operator/ (const char* child) const { return folder.getChildFile (child); }

private:
    juce::File folder;
    JUCE_DECLARE_NON_COPYABLE (TempFolder)
};

/** Sets an environment variable for the life of the object, then restores it. */
class ScopedEnv
{
public:
    ScopedEnv (const char* nameIn, const char* value) : name (nameIn)
    {
        if (const char* old = std::getenv (name))
        {
            hadValue = true;
            oldValue = old;
        }
        if (value != nullptr)
            setenv (name, value, 1);
        else
            unsetenv (name);
    }

    ~ScopedEnv()
    {
        if (hadValue)
            setenv (name, oldValue.toRawUTF8(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    bool hadValue = false;
    juce::String oldValue;
    JUCE_DECLARE_NON_COPYABLE (ScopedEnv)
};
