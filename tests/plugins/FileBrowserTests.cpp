// The file-browser opener: the path reaches xdg-open as one argument, never through a shell.
#include "plugins/table/MFileBrowser.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

TEST (FileBrowser, PassesThePathAsOneArgumentWithoutAShell)
{
    TempFolder temp;
    const auto bin = temp / "bin";
    ASSERT_TRUE (bin.createDirectory());
    const auto log = temp / "args";
    const auto opener = bin.getChildFile ("xdg-open");
    // The script writes the argument count and every argument, each followed by a bar, to a ".tmp"
    // file and then renames it. The log so appears only once it is complete, and waiting for it to
    // exist is enough.
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + log.getFullPathName() + ".tmp'\n"
                                         "mv '" + log.getFullPathName() + ".tmp' '" + log.getFullPathName() + "'\n",
                                         false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));
    // The test's folder comes first so that its xdg-open wins; /usr/bin and /bin stay because the
    // script needs mv.
    ScopedEnv path ("PATH", (bin.getFullPathName() + ":/usr/bin:/bin").toRawUTF8());

    const auto pwned = temp / "pwned";
    // A shell that parsed this path would run one of the touches or id; passed as an argument it
    // stays plain text.
    const auto folder = temp.get().getChildFile ("a b'; touch \"" + pwned.getFullPathName() + "\"; $(touch x)`id`");
    ASSERT_TRUE (folder.createDirectory());

    MFileBrowser browser;
    ASSERT_TRUE (browser.open (folder));
    ASSERT_TRUE (waitFor ([&] { return log.existsAsFile(); }));

    EXPECT_EQ (log.loadFileAsString(), "1|" + folder.getFullPathName() + "|");
    EXPECT_FALSE (pwned.exists());
}

TEST (FileBrowser, FailsWithoutAnOpenerOnPath)
{
    TempFolder temp;
    ScopedEnv path ("PATH", temp.get().getFullPathName().toRawUTF8());
    EXPECT_EQ (MFileBrowser::findOnPath ("xdg-open"), juce::File());

    MFileBrowser browser;
    EXPECT_FALSE (browser.open (temp.get()));
}
