/*
 * Picks the compiled-in list text for the engine's bitness and puts the data folder's path into
 * it, escaping the path alone so that the list's own markup stays intact.
 */
#include "MDefaultListText.h"
#include "MirvoResources.h"

namespace MDefaultListText
{
juce::String getDefaultListText (bool for32BitEngine)
{
    if (for32BitEngine)
        return juce::String::fromUTF8 (MirvoResources::Plugins_List_Mirvo_Engine_32_xml,
                                       MirvoResources::Plugins_List_Mirvo_Engine_32_xmlSize);
    return juce::String::fromUTF8 (MirvoResources::Plugins_List_Mirvo_Engine_xml,
                                   MirvoResources::Plugins_List_Mirvo_Engine_xmlSize);
}

juce::String escapeForXml (const juce::String& text)
{
    // Ampersands go first: replaced last, the "&lt;" made from "<" would become "&amp;lt;".
    return text.replace ("&", "&amp;")
               .replace ("<", "&lt;")
               .replace (">", "&gt;")
               .replace ("\"", "&quot;")
               .replace ("'", "&apos;");
}

juce::String expandEnginePath (const juce::String& listText, const juce::String& dataFolder)
{
    return listText.replace ("{ENGINEPATH}", escapeForXml (dataFolder), true);
}
}
