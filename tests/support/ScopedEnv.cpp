/*
 * Saves a variable's state on construction for the destructor to restore, so overlapping objects
 * for one variable must end in reverse order.
 */
#include "ScopedEnv.h"

#include <cstdlib>

ScopedEnv::ScopedEnv (const char* nameIn, const char* value) : name (nameIn)
{
    if (const char* old = std::getenv (name))
    {
        hadValue = true;
        // Copied, since setenv may invalidate what getenv returned.
        oldValue = old;
    }
    if (value != nullptr)
        setenv (name, value, 1);
    else
        unsetenv (name);
}

ScopedEnv::~ScopedEnv()
{
    if (hadValue)
        setenv (name, oldValue.toRawUTF8(), 1);
    else
        unsetenv (name);
}
