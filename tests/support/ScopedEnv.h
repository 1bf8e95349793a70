// ScopedEnv: sets (or, given nullptr, removes) an environment variable for the life of the object, then
// restores what was there.
#pragma once

#include <juce_core/juce_core.h>

class ScopedEnv
{
public:
    ScopedEnv (const char* name, const char* value);
    ~ScopedEnv();

private:
    const char* name;
    bool hadValue = false;
    juce::String oldValue;
    JUCE_DECLARE_NON_COPYABLE (ScopedEnv)
};
