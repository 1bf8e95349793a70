/*
 * Checks that each of the four zones gets a limiter instance of its own, and what happens when the
 * limiter's library is missing, broken or blocked by an error message. loadLimiters does the
 * loading from the path in the data folder, and prepare follows it where blocks are to be
 * processed.
 */
#include "engine/effects/MZoneLimiters.h"
#include "tests/support/EffectFolderFixture.h"

using ZoneLimiter = EffectFolderFixture;

TEST_F (ZoneLimiter, LoadsOneLimiterPerZonePreparedForTheHostBlocks)
{
    MZoneLimiters limiters;
    limiters.loadLimiters (*files, 48000.0, 512);
    limiters.prepare (48000.0, 512, nullptr);
    deliverMessages();
    EXPECT_TRUE (messages.isEmpty()) << messages.joinIntoString ("\n");
    EXPECT_EQ (limiters.limiterDescription.pluginFormatName, "VST");
    EXPECT_EQ (limiters.limiterDescription.fileOrIdentifier, files->folder.limiterPath);
    // A set of pointers drops duplicates, so a size of 4 proves that no two zones share an
    // instance and its state.
    std::set<juce::AudioPluginInstance*> distinct;
    for (auto& limiter : limiters.limiters)
    {
        ASSERT_NE (limiter, nullptr);
        distinct.insert (limiter.get());
        EXPECT_EQ (limiter->getSampleRate(), 48000.0);
        EXPECT_EQ (limiter->getBlockSize(), 512);
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        limiter->processBlock (buffer, midi);
    }
    EXPECT_EQ (distinct.size(), 4u);

    // Every prepare loads new limiters in place of the old ones.
    auto* old = limiters.limiters[0].get();
    limiters.loadLimiters (*files, 44100.0, 2);
    limiters.prepare (44100.0, 2, nullptr);
    ASSERT_NE (limiters.limiters[0], nullptr);
    EXPECT_NE (limiters.limiters[0].get(), old);
    // The requested 2 samples are raised to 4, the smallest block size the limiters get here.
    EXPECT_EQ (limiters.limiters[0]->getBlockSize(), 4);
}

TEST_F (ZoneLimiter, AMissingLimiterIsSkippedSilentlyAndABrokenOneIsReportedWithItsPath)
{
    const juce::File limiterFile (files->folder.limiterPath);
    // The file exists but is no library, so loading fails and is reported, unlike a missing file.
    ASSERT_TRUE (limiterFile.replaceWithText ("not a plug-in"));
    MZoneLimiters broken;
    broken.loadLimiters (*files, 44100.0, 512);
    deliverMessages();
    ASSERT_EQ (messages.size(), 1);
    EXPECT_TRUE (messages[0].startsWith (files->folder.limiterPath + "|")) << messages[0];
    // Path and "|" take length + 1 characters, so anything longer means the error text is not
    // empty.
    EXPECT_GT (messages[0].length(), files->folder.limiterPath.length() + 1) << "the text is the error";
    for (auto& limiter : broken.limiters)
        EXPECT_EQ (limiter, nullptr);

    messages.clear();
    ASSERT_TRUE (limiterFile.deleteFile());
    MZoneLimiters missing;
    missing.loadLimiters (*files, 44100.0, 512);
    deliverMessages();
    EXPECT_TRUE (messages.isEmpty()) << messages.joinIntoString ("\n");
    EXPECT_EQ (missing.limiters[0], nullptr);
    // The description is filled in even though there was no file to load.
    EXPECT_EQ (missing.limiterDescription.fileOrIdentifier, files->folder.limiterPath);

    ASSERT_TRUE (juce::File (MIRVO_STAGE_DIR).getChildFile ("Shared/Limiter/pr_win64.so").copyFileTo (limiterFile));
    MZoneLimiters inert;
    // While the folder holds an error message no limiter is loaded, although the file is good
    // again. Clearing it lets the same object load.
    files->folder.setErrorMessage ("unusable");
    inert.loadLimiters (*files, 44100.0, 512);
    EXPECT_EQ (inert.limiters[0], nullptr);
    files->folder.setErrorMessage ({});
    inert.loadLimiters (*files, 44100.0, 512);
    EXPECT_NE (inert.limiters[0], nullptr);
}
