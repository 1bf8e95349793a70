/*
 * Takes the first argument, strips its braces and validates it: "{123}" gives "123", while "12a"
 * or a run of 25 digits gives an empty string.
 */
#include "LinkIdentifier.h"

juce::String LinkIdentifier::fromCommandLine (const juce::StringArray& arguments)
{
    if (arguments.isEmpty())
        return {};

    auto identifier = arguments[0].removeCharacters ("{}");
    return isValid (identifier) ? identifier : juce::String();
}

bool LinkIdentifier::isValid (const juce::String& identifier)
{
    return identifier.isNotEmpty() && identifier.length() <= 24 && identifier.containsOnly ("0123456789");
}
