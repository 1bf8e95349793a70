/*
 * Builds the text of a desktop menu entry and stores it as one file in the product's menu folder.
 * text() returns an empty string for input it refuses, and write() takes that as a failure before
 * it touches the disk. The program path passes through both escaping helpers for Exec, since a
 * reader undoes the two layers one after the other.
 */
#include "MDesktopEntry.h"

#include "platform/MFileWriter.h"
#include "uninstaller/MUninstallPlaces.h"

namespace
{
    /** A string value: backslashes doubled (the key file's own escape comes first when read back). */
    juce::String escapeValue (const juce::String& value)
    {
        return value.replace ("\\", "\\\\");
    }

    /** One Exec argument in double quotes: ", `, $ and \ escaped inside, % doubled (field codes). */
    juce::String quoteArgument (const juce::String& argument)
    {
        juce::String quoted ("\"");
        for (auto p = argument.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;
            if (c == '"' || c == '`' || c == '$' || c == '\\')
                quoted << '\\';
            else if (c == '%')
                quoted << '%';
            quoted << juce::String::charToString (c);
        }
        return quoted + "\"";
    }
}

juce::String MDesktopEntry::text (const juce::String& productName, const juce::String& program)
{
    // A line break in either value would end its key's line and turn the rest into a line of its
    // own.
    if (program.containsAnyOf ("\r\n") || productName.containsAnyOf ("\r\n"))
        return {};
    // For the path /opt/a$b, quoteArgument() gives "/opt/a\$b" and escapeValue() then doubles the
    // backslash: "/opt/a\\$b". TryExec holds a plain path, so it gets only the second step.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=" + escapeValue (productName) + "\n"
           "Comment=Software synthesizer\n"
           "TryExec=" + escapeValue (program) + "\n"
           "Exec=" + escapeValue (quoteArgument (program)) + "\n"
           "Terminal=false\n"
           "Categories=AudioVideo;Audio;Music;\n";
}

bool MDesktopEntry::write (const juce::String& productName, const juce::String& program)
{
    const auto folder = MUninstallPlaces::startMenuFolder (productName);
    const auto content = text (productName, program);
    // createDirectory() also succeeds for a folder that already exists, so a repeated install gets
    // past this.
    if (folder.isEmpty() || content.isEmpty() || ! juce::File (folder).createDirectory())
        return false;
    const auto file = juce::File (folder).getChildFile (productName + ".desktop");
    return MFileWriter::replaceWithData (file, content.toRawUTF8(), content.getNumBytesAsUTF8());
}
