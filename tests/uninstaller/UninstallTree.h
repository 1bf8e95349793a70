#pragma once

#include "platform/MRegistry.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "uninstaller/MUninstallPlaces.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace juce
{
    inline void PrintTo (const StringArray& lines, std::ostream* out) { *out << lines.joinIntoString ("\n"); }
}

/** A whole user in a temporary folder: HOME, the XDG folders, the temporary folder and the registry
    stand-in point into it; the shared data folder "D" holds the product folder "Mirvo TQ" (its programs
    folder "Process/App" and the user's settings) and "Shared" (plug-ins and a program), and the
    applications folder holds the product's menu entry. */
class UninstallTree : public ::testing::Test
{
public:   // cases in tables reach the tree through a reference
    UninstallTree()
    {
        for (auto* folder : { "home/.config", "tmp", "outside", "data/Mirvo TQ/Process/App", "data/Shared/Effects",
                              "data/Shared/Scanner", "home/.local/share/applications/Mirvo/Mirvo TQ" })
            (temp / folder).createDirectory();
        write ("data/Mirvo TQ/Main Settings.xml", "<settings/>");
        write ("data/Mirvo TQ/Process/App/engine", "engine");
        write ("data/Shared/Effects/One.so", "one");
        write ("data/Shared/Effects/Two.so", "two");
        write ("data/Shared/Scanner/scanner", "scanner");
        makeProgram ("data/Shared/Scanner/scanner");
        write ("home/.local/share/applications/Mirvo/Mirvo TQ/Mirvo TQ.desktop", "[Desktop Entry]");
        write ("outside/secret.txt", "keep me");
        setDataPath (data);
    }

    juce::String path (const char* relative) const { return (temp / relative).getFullPathName(); }

    void write (const char* relative, const char* text) const
    {
        ASSERT_TRUE ((temp / relative).replaceWithText (text));
    }

    /** Marks a file as a program, as the install copies one. */
    void makeProgram (const char* relative) const
    {
        ASSERT_EQ (::chmod (path (relative).toRawUTF8(), 0755), 0);
    }

    void setDataPath (const juce::String& value) const
    {
        ASSERT_TRUE (MRegistry::setString (MUninstallPlaces::registryKey ("Mirvo Engine"), "Data Path", value));
    }

    /** Writes "<product> files.txt" in folder with the given bytes, and its size file. */
    void writeList (const juce::String& text, const juce::String& folder, juce::int64 sizeShift = 0,
                    int sizeBytes = 8) const
    {
        const juce::File list (folder + "/" + product + " files.txt");
        ASSERT_TRUE (list.replaceWithText (text, false, false, nullptr));
        juce::MemoryOutputStream record;
        record.writeInt64 (list.getSize() + sizeShift);   // little-endian
        record.writeInt (0x5a5a5a5a);                     // bytes after the first 8 are ignored
        ASSERT_TRUE (juce::File (folder + "/" + product + " files.dat")
                         .replaceWithData (record.getData(), (size_t) sizeBytes));
    }

    /** A list with these lines (joined with LF), in the data folder. */
    void writeList (const juce::StringArray& lines) const { writeList (lines.joinIntoString ("\n"), data); }

    /** Every file, folder and link below the temporary folder, with the files' contents and the links'
        targets: equal snapshots mean nothing was removed or changed. The desktop's caches in HOME are left
        out: the toolkit may create them whenever a window first shows (dconf's, for one). */
    juce::StringArray snapshot() const
    {
        juce::StringArray entries;
        for (const auto& entry : juce::RangedDirectoryIterator (temp.get(), true, "*", juce::File::findFilesAndDirectories,
                                                                juce::File::FollowSymlinks::no))
        {
            const auto& f = entry.getFile();
            auto line = f.getRelativePathFrom (temp.get());
            if (line == "home/.cache" || line.startsWith ("home/.cache/"))
                continue;
            if (f.isSymbolicLink())
                line << " -> " << f.getLinkedTarget().getFullPathName();
            else if (f.existsAsFile())
                line << " = " << f.loadFileAsString();
            entries.add (line);
        }
        entries.sort (false);
        return entries;
    }

    bool exists (const char* relative) const
    {
        struct stat st {};
        return ::lstat (path (relative).toRawUTF8(), &st) == 0;
    }

    TempFolder temp;
    const juce::String product { "Mirvo TQ" };
    const juce::String home = path ("home"), data = path ("data");
    const juce::String programs = data + "/Mirvo TQ/Process/App";   // line 0 of a genuine list
    ScopedEnv homeEnv { "HOME", home.toRawUTF8() };
    ScopedEnv dataHome { "XDG_DATA_HOME", (home + "/.local/share").toRawUTF8() };
    ScopedEnv configHome { "XDG_CONFIG_HOME", nullptr };
    ScopedEnv cacheHome { "XDG_CACHE_HOME", nullptr };
    ScopedEnv stateHome { "XDG_STATE_HOME", nullptr };
    ScopedEnv tmp { "TMPDIR", path ("tmp").toRawUTF8() };
    ScopedEnv registry { "MIRVO_REGISTRY_FILE", path ("registry.xml").toRawUTF8() };
};
