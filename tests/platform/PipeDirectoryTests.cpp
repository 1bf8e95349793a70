/*
 * Checks where MNamedPipe will put its pipe directory, judging the parent folder as well as the
 * directory itself. Each layout is built on disk below a temporary folder, MIRVO_PIPE_DIR is
 * pointed at it, and then looking up the directory and creating a pipe must both accept it or both
 * refuse it. A second test covers a sticky parent owned by root, using the real /tmp.
 */
#include "platform/MNamedPipe.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // The parent's mode and owner, what already stands at the pipe directory's path, and whether
    // the place should be accepted.
    struct Layout
    {
        const char* what;
        mode_t parentMode;
        bool parentOfAnotherUser;
        enum { fresh, linkToOurs, existingOpen, existingOfAnotherUser } pipeDir;
        bool accepted;
    };

    bool chownToOther (const juce::File& f)
    {
        return chown (f.getFullPathName().toRawUTF8(), 54321, 54321) == 0;
    }
}

TEST (PipeDirectoryPlace, OnlyAFolderNobodyElseCanSwapIsUsed)
{
    const Layout layouts[] = {
        { "fresh folder in a private parent", 0700, false, Layout::fresh, true },
        { "fresh folder in a parent others may read", 0755, false, Layout::fresh, true },
        { "fresh folder in a world-writable parent", 0777, false, Layout::fresh, false },
        { "fresh folder in a group-writable parent", 0770, false, Layout::fresh, false },
        { "link to a private folder of ours", 0700, false, Layout::linkToOurs, false },
        { "existing folder others may read", 0700, false, Layout::existingOpen, false },
        { "existing folder of another user", 0700, false, Layout::existingOfAnotherUser, false },
        { "fresh folder in another user's parent", 0755, true, Layout::fresh, false },
    };

    for (const auto& l : layouts)
    {
        SCOPED_TRACE (l.what);
        TempFolder temp;
        const auto parent = temp / "parent";
        ASSERT_TRUE (parent.createDirectory().wasOk());
        const auto pipeDir = parent.getChildFile ("pipes");
        // Points into the string held by pipeDir, so it is valid only as long as pipeDir lives and
        // is left unchanged.
        const auto* dirPath = pipeDir.getFullPathName().toRawUTF8();

        if ((l.parentOfAnotherUser || l.pipeDir == Layout::existingOfAnotherUser) && geteuid() != 0)
            continue;   // only root can make a folder of another user

        switch (l.pipeDir)
        {
            case Layout::fresh: break;
            case Layout::linkToOurs:
            {
                const auto ours = temp / "ours";
                ASSERT_EQ (mkdir (ours.getFullPathName().toRawUTF8(), 0700), 0);
                ASSERT_EQ (symlink (ours.getFullPathName().toRawUTF8(), dirPath), 0);
                break;
            }
            case Layout::existingOpen:
                ASSERT_EQ (mkdir (dirPath, 0700), 0);
                // mkdir applies the umask, so the exact mode is set in a second step.
                ASSERT_EQ (chmod (dirPath, 0755), 0);
                break;
            case Layout::existingOfAnotherUser:
                ASSERT_EQ (mkdir (dirPath, 0700), 0);
                ASSERT_TRUE (chownToOther (pipeDir));
                break;
        }
        // The parent gets its final mode and owner last, once its content has been built.
        ASSERT_EQ (chmod (parent.getFullPathName().toRawUTF8(), l.parentMode), 0);
        if (l.parentOfAnotherUser)
        {
            ASSERT_TRUE (chownToOther (parent));
        }

        ScopedEnv env ("MIRVO_PIPE_DIR", dirPath);
        const auto got = MNamedPipe::getPipeDirectory();
        // An empty File is the answer for a refused place.
        EXPECT_EQ (got != juce::File(), l.accepted) << got.getFullPathName();

        MNamedPipe pipe;
        EXPECT_EQ (pipe.createNewPipe ("dircheck"), l.accepted);
        if (l.accepted)
        {
            struct stat st {};
            ASSERT_EQ (lstat (dirPath, &st), 0);
            EXPECT_EQ (st.st_mode & 0777, 0700u);
            ASSERT_EQ (lstat (pipeDir.getChildFile ("dircheck_in").getFullPathName().toRawUTF8(), &st), 0);
            // The mask 07777 takes in the set-id and sticky bits as well, so none of them may be
            // set on the FIFO.
            EXPECT_EQ (st.st_mode & 07777, 0600u);
        }
        pipe.close();
        chmod (parent.getFullPathName().toRawUTF8(), 0700);
    }
}

TEST (PipeDirectoryPlace, RootOwnedStickyParentsLikeTmpAreFine)
{
    struct stat st {};
    ASSERT_EQ (stat ("/tmp", &st), 0);
    // In a sticky folder only an entry's owner, the folder's owner or root can rename or delete
    // it, so other users cannot swap the pipe directory although they may write to its parent.
    if (st.st_uid != 0 || (st.st_mode & S_ISVTX) == 0)
        GTEST_SKIP() << "/tmp is not a root-owned sticky folder here";

    // Only picks a free name and creates nothing, so the directory is a fresh one.
    const auto dir = juce::File ("/tmp").getNonexistentChildFile ("mirvo-dircheck-", "");
    ScopedEnv env ("MIRVO_PIPE_DIR", dir.getFullPathName().toRawUTF8());
    EXPECT_EQ (MNamedPipe::getPipeDirectory(), dir);
    dir.deleteRecursively();
}
