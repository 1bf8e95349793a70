#pragma once

#include <juce_core/juce_core.h>

/** The link identifier names files the engine reads and deletes, so only decimal digits are accepted. */
namespace LinkIdentifier
{
    /** The braces-stripped first of (at most eight) command-line arguments, or empty when it is not a
        non-empty run of decimal digits. */
    juce::String fromCommandLine (const juce::StringArray& arguments);

    bool isValid (const juce::String& identifier);
}
