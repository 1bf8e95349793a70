/*
 * Converts the launch settings to the child process's argument vector and back. Both directions
 * rely on the same fixed order of texts, so adding or moving one means changing toArgumentList()
 * and fromCommandLine() together.
 */
#include "BridgeLaunchArguments.h"
#include "BridgeProtocol.h"

namespace
{
    juce::String withoutBraces (const juce::String& text)   { return text.removeCharacters ("{}"); }
    // Inner braces go first, so only the outer pair is left: a{b}c becomes {abc}.
    juce::String wrap (const juce::String& text)            { return "{" + withoutBraces (text) + "}"; }
}

juce::StringArray BridgeLaunchArguments::toArgumentList (const juce::String& executable) const
{
    return { executable,
             wrap (linkId),
             wrap (pluginPath),
             wrap (juce::String (pluginUid)),
             wrap (juce::String (hostSampleRate)),
             wrap (menuFontText),
             wrap (dataFolder),
             wrap (titleSuffix) };
}

BridgeLaunchArguments BridgeLaunchArguments::fromCommandLine (const juce::StringArray& parameters)
{
    juce::StringArray p;
    // juce::StringArray gives an empty string for an index past its end, so a short command line
    // yields empty texts here, and 0 for the numbers.
    for (int i = 0; i < BridgeProtocol::numLaunchArguments; ++i)
        p.add (withoutBraces (parameters[i]));

    BridgeLaunchArguments a;
    a.linkId = p[0];
    a.pluginPath = p[1];
    a.pluginUid = p[2].getIntValue();
    a.hostSampleRate = p[3].getIntValue();
    a.menuFontText = p[4];
    a.dataFolder = p[5];
    a.titleSuffix = p[6].isNotEmpty() ? p[6] : juce::String (BridgeProtocol::titleSuffixDefault);
    return a;
}

bool BridgeLaunchArguments::isVst3() const
{
    return pluginPath.contains (".vst3");
}

juce::String BridgeLaunchArguments::makeLinkId()
{
    return juce::String (juce::Time::getHighResolutionTicks());
}
