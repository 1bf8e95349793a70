/*
 * Checks that MFileWriter::replace either puts the whole new content in place or gives the reason
 * and leaves the folder as it was. Failures are forced with a chosen error number, once with an
 * existing target and once without, and the folder's names are compared before and after.
 */
#include "platform/MFileWriter.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace
{
    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;
        // The two searches split visible from hidden names, so a leftover temporary file is found
        // even if its name starts with a dot. The sort makes two listings comparable.
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false))
            names.add (f.getFileName());
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, ".*"))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }
}

TEST (FileWriter, ReplacesWholeOrSaysWhyAndLeavesNothingBehind)
{
    TempFolder temp;
    const auto target = temp / "Plugins List.xml";
    EXPECT_EQ (MFileWriter::replace (target, "first", 5), "");
    EXPECT_EQ (target.loadFileAsString(), "first");

    struct Case { int error; const char* text; };
    for (const auto& c : { Case { ENOSPC, "No space left on device" }, Case { EIO, "Input/output error" } })
    {
        SCOPED_TRACE (c.text);
        for (const bool hadFile : { true, false })
        {
            if (! hadFile)
                ASSERT_TRUE (target.deleteFile());
            const auto before = namesIn (temp.get());
            {
                MFileWriter::ScopedFailure failure (c.error);
                EXPECT_EQ (MFileWriter::replace (target, "second", 6), c.text);
                EXPECT_FALSE (MFileWriter::replaceWithData (target, "second", 6));
            }
            EXPECT_EQ (namesIn (temp.get()), before) << "no temporary file and no empty one in the target's place";
            EXPECT_EQ (target.existsAsFile(), hadFile);
            if (hadFile)
                EXPECT_EQ (target.loadFileAsString(), "first") << "the old file stays as it was";
        }
        // The last pass deleted the target, and the next error's first pass needs it back with
        // this content.
        ASSERT_TRUE (target.replaceWithText ("first"));
    }

    const auto nowhere = temp.get().getChildFile ("no folder").getChildFile ("x");
    EXPECT_NE (MFileWriter::replace (nowhere, "x", 1), "");
    EXPECT_FALSE (nowhere.getParentDirectory().exists());
}
