#pragma once

#include <juce_core/juce_core.h>

/** The bridge program's command line: after the executable, seven texts each wrapped in "{" and "}" (the
    bridge removes every brace from its first eight parameters, so a text cannot carry one). */
struct BridgeLaunchArguments
{
    juce::String linkId;          // base name of the three pipes
    juce::String pluginPath;      // a path holding ".vst3" (exact case) is a VST3, any other a VST2
    int pluginUid = 0;            // the type inside the file
    int hostSampleRate = 44100;   // the initial rate, truncated to an integer
    juce::String menuFontText;    // a framework Font description, empty when none
    juce::String dataFolder;      // ends with a separator
    juce::String titleSuffix;     // shown in the editor window's title

    /** The argument vector for the child process: executable, then the wrapped texts. Braces in a text are
        removed (the bridge would remove them anyway). */
    juce::StringArray toArgumentList (const juce::String& executable) const;

    /** Reads the parameters after the program name: the first eight (missing ones empty), braces removed.
        Numbers that are not numbers read as 0; an empty title suffix becomes the bridge's own default. */
    static BridgeLaunchArguments fromCommandLine (const juce::StringArray& parameters);

    /** True when the plug-in path names a VST3 (".vst3" anywhere in it, exact case). */
    bool isVst3() const;

    /** The identifier of a new link: the high-resolution tick count as decimal text. */
    static juce::String makeLinkId();
};
