// Engine starts and control-pipe use that once went wrong: a linked engine program, starts that cannot
// succeed, a state reply that comes late, a slow engine during the parameter-info refresh, a control pipe
// held for long, the FIFOs a crashed host leaves behind, and block replies that come late, break off or stop.
#include "tests/support/ShellTestSetup.h"
#include "shell/LinkPipeLock.h"
#include "ShellTestEngine.h"
#include "shell/TandemCoreAudioProcessor.h"

#include <gtest/gtest.h>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    /** A processor on the test engine with a fault set (MIRVO_TEST_ENGINE_FAULT), playing 512-sample blocks
        at 48 kHz whose every sample is the block's input. */
    struct FaultyEngineRig
    {
        static constexpr int n = 512;

        explicit FaultyEngineRig (const char* fault) : faultEnv ("MIRVO_TEST_ENGINE_FAULT", fault)
        {
            processor.setPlayConfigDetails (2, 2, 48000.0, n);
            processor.prepareToPlay (48000.0, n);
        }

        /** One block; returns how long it took (ms). */
        double run (float input)
        {
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (block.getWritePointer (ch), input, n);
            juce::MidiBuffer midi;
            const auto t0 = juce::Time::getMillisecondCounterHiRes();
            processor.processBlock (block, midi);
            return juce::Time::getMillisecondCounterHiRes() - t0;
        }

        /** Linked when a block comes back processed (0.5 x input). In real time: an offline block on this
            thread would hold up the timer that starts the engine. */
        bool link()   { return ShellTestSetup::waitFor ([&] { run (0.25f); return block.getSample (0, 0) == 0.125f; }, linkTimeOutMs); }

        ShellTestSetup setup { { testEngine } };
        ScopedEnv faultEnv;
        TandemCoreAudioProcessor processor;
        juce::AudioBuffer<float> block { 2, n };
    };

    /** The monotonic times of the pings the engine logged. */
    std::vector<juce::int64> pingTimes (const ShellTestSetup& setup)
    {
        std::vector<juce::int64> times;
        for (auto& l : setup.logLines())
            if (l.startsWith ("ping "))
                times.push_back (l.substring (5).getLargeIntValue());
        return times;
    }
}

TEST (ShellEngineStart, AnEngineInstalledAsASymbolicLinkFindsItsHandOffFile)
{
    ShellTestSetup::Options options { testEngine };
    options.engineAsLink = true;
    ShellTestSetup setup (options);
    ASSERT_TRUE (setup.app.getChildFile ("Mirvo TQ Process 64").isSymbolicLink());

    TandemCoreAudioProcessor processor;
    ASSERT_TRUE (ShellTestSetup::waitFor ([&] { return processor.isEngineReady(); }, 20000));
    EXPECT_EQ (setup.countLines ("start "), 1);
    EXPECT_EQ (setup.handOffFiles(), 0);
    EXPECT_EQ (processor.getStatusText(), "");
}

TEST (ShellEngineStart, AStartThatCannotSucceedSaysWhyLeavesNoFilesAndRecoversOnceMended)
{
    struct Case
    {
        const char* name;
        std::function<void (ShellTestSetup&)> breakIt, mendIt;
        std::function<juce::String (ShellTestSetup&)> expectedText;
    };

    auto engineFile = [] (ShellTestSetup& s) { return s.app.getChildFile ("Mirvo TQ Process 64"); };
    auto pipes = [] (ShellTestSetup& s) { return (s.temp / "pipes").getFullPathName(); };

    const Case cases[] = {
        { "engine without execute permission",
          [&] (ShellTestSetup& s) { engineFile (s).setExecutePermission (false); },
          [&] (ShellTestSetup& s) { engineFile (s).setExecutePermission (true); },
          [&] (ShellTestSetup& s) { return "Could not start the required external process file.\n\n" + engineFile (s).getFullPathName(); } },
        { "pipe folder open to others",
          [&] (ShellTestSetup& s) { (s.temp / "pipes").createDirectory(); ::chmod (pipes (s).toRawUTF8(), 0755); },
          [&] (ShellTestSetup& s) { ::chmod (pipes (s).toRawUTF8(), 0700); },
          [&] (ShellTestSetup& s) { return "Could not create the engine's pipes in the folder\n\n" + pipes (s)
                                           + "\n\nIt must be a folder of this user that no one else can open."; } },
    };

    for (auto& c : cases)
    {
        ShellTestSetup setup ({ testEngine });
        c.breakIt (setup);
        TandemCoreAudioProcessor processor;

        // Deadlines are generous: a loaded machine may take long over a start; only the outcome counts.
        ASSERT_TRUE (ShellTestSetup::waitFor ([&] { return processor.getStatusText().isNotEmpty(); }, 30000)) << c.name;
        EXPECT_EQ (processor.getStatusText(), c.expectedText (setup)) << c.name;

        // Several retries later: no hand-off file piles up (one of a start in progress at most).
        ShellTestSetup::pump (2000);
        EXPECT_LE (setup.handOffFiles(), 1) << c.name;
        EXPECT_FALSE (processor.isEngineReady()) << c.name;

        c.mendIt (setup);
        EXPECT_TRUE (ShellTestSetup::waitFor ([&] { return processor.isEngineReady(); }, 60000)) << c.name;
        EXPECT_TRUE (ShellTestSetup::waitFor ([&] { return processor.getStatusText().isEmpty(); }, 10000))
            << c.name << ": " << processor.getStatusText();
    }
}

TEST (ShellControlPipe, AStateReplyAfterTheTimeOutNeverShiftsLaterAnswers)
{
    ShellTestSetup setup ({ testEngine });
    ScopedEnv slowState ("MIRVO_TEST_ENGINE_STATE_DELAY_MS", "9000");
    TandemCoreAudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, 64);
    processor.prepareToPlay (48000.0, 64);
    ASSERT_TRUE (ShellTestSetup::waitFor ([&] { return processor.isEngineReady(); }, 20000));

    processor.setCurrentProgram (5);
    ASSERT_TRUE (ShellTestSetup::waitFor ([&] { return setup.logHas ("program 5"); }, 10000));

    const juce::String cached ("HOSTSTATE");
    processor.setStateInformation (cached.toRawUTF8(), cached.length());

    // The engine answers after 9 s; the shell gives up after 8 s and keeps what it has.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    EXPECT_EQ (state.toString(), cached);

    // Until the late reply has certainly arrived, and after: the current program is the engine's (5), or 0
    // from an engine started anew; never bytes of the state reply.
    const auto end = juce::Time::getMillisecondCounter() + 4000;
    while (juce::Time::getMillisecondCounter() < end)
    {
        const int program = processor.getCurrentProgram();
        EXPECT_TRUE (program == 5 || program == 0) << program;
        if (program != 5 && program != 0)
            break;
        ShellTestSetup::pump (20);
    }
}

TEST (ShellControlPipe, PingsKeepTheirPeriodWhileTheParameterInfoOfASlowEngineIsRead)
{
    // 1.5 ms per reply: reading every parameter's name, label and value takes about 27 s.
    ShellTestSetup setup ({ testEngine });
    ScopedEnv slow ("MIRVO_TEST_ENGINE_REPLY_DELAY_US", "1500");
    TandemCoreAudioProcessor processor;
    ASSERT_TRUE (ShellTestSetup::waitFor ([&] { return processor.isEngineReady(); }, 20000));

    // Host calls on this thread get through meanwhile as well (a value's text is asked of the engine each time).
    const auto end = juce::Time::getMillisecondCounter() + 5000;
    int answered = 0;
    while (juce::Time::getMillisecondCounter() < end)
    {
        if (processor.getParameters()[5]->getText (0.0f, 64) == "0.625")
            ++answered;
        ShellTestSetup::pump (50);
    }
    EXPECT_GT (answered, 0);

    const auto times = pingTimes (setup);
    ASSERT_GE (times.size(), (size_t) 3) << "pings were starved";
    juce::int64 longestGap = 0;
    for (size_t i = 1; i < times.size(); ++i)
        longestGap = juce::jmax (longestGap, times[i] - times[i - 1]);

    // The timer pings every 100 ms; the engine quits after 25 s without one. A starved ping waits for the
    // whole refresh (about 27 s); a loaded machine stretches the period, but not fiftyfold.
    EXPECT_LT (longestGap, 5000) << times.size() << " pings";
}

TEST (ShellLinkPipes, FifosOfAHostThatIsGoneAreRemovedOthersAreLeftAlone)
{
    ShellTestSetup setup ({ testEngine });
    const auto pipes = setup.temp / "pipes";
    pipes.createDirectory();
    ::chmod (pipes.getFullPathName().toRawUTF8(), 0700);

    auto makeFifos = [&] (const juce::String& id)
    {
        for (auto* suffix : { "MM", "MGS", "MP", "ED", "M" })
            for (auto* end : { "_in", "_out" })
                ASSERT_EQ (::mkfifo (pipes.getChildFile (id + suffix + end).getFullPathName().toRawUTF8(), 0600), 0);
    };
    auto fifosOf = [&] (const juce::String& id)
    {
        int n = 0;
        for (auto& f : pipes.findChildFiles (juce::File::findFiles, false, id + "*_*"))
            if (f.getFileName().substring (id.length()).containsOnly ("MGSPED_inout"))
                ++n;
        return n;
    };

    makeFifos ("111");                                          // a crashed host's: its lock file is free
    pipes.getChildFile (juce::String ("111") + LinkPipeLock::lockSuffix).create();
    makeFifos ("222");                                          // a live host's: its lock is held
    const auto liveLock = pipes.getChildFile (juce::String ("222") + LinkPipeLock::lockSuffix);
    const int fd = ::open (liveLock.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE (fd, 0);
    ASSERT_EQ (::flock (fd, LOCK_EX), 0);
    makeFifos ("333");                                          // another program's: no lock file at all

    {
        TandemCoreAudioProcessor processor;
        ASSERT_TRUE (ShellTestSetup::waitFor ([&] { return processor.isEngineReady(); }, 20000));

        EXPECT_EQ (fifosOf ("111"), 0);
        EXPECT_FALSE (pipes.getChildFile (juce::String ("111") + LinkPipeLock::lockSuffix).exists());
        EXPECT_EQ (fifosOf ("222"), 10);
        EXPECT_TRUE (liveLock.exists());
        EXPECT_EQ (fifosOf ("333"), 10);
        EXPECT_EQ (pipes.findChildFiles (juce::File::findFiles, false, juce::String ("*") + LinkPipeLock::lockSuffix).size(), 2);
    }

    // The processor's own link leaves nothing behind.
    EXPECT_EQ (pipes.findChildFiles (juce::File::findFiles, false, "*").size(), 21);
    ::close (fd);
}

TEST (ShellControlPipe, APipeBusyForLongDropsTheCommandAndKeepsTheEngine)
{
    // Another thread of the shell holds the control pipe (a command that needs no reply, so only the holder
    // decides how long) until a host call waiting meanwhile has given up after its 4000 waits. (Held until
    // then, not for a set time: on a loaded machine the 4000 waits of 1 ms take far longer than 4 s.)
    ShellTestSetup setup ({ testEngine });
    TandemCoreAudioProcessor processor;
    ASSERT_TRUE (ShellTestSetup::waitFor ([&] { return processor.isEngineReady(); }, linkTimeOutMs));
    ASSERT_TRUE (ShellTestSetup::waitFor ([&] { return setup.logHas ("ping "); }, linkTimeOutMs));
    const int pid = setup.lastEnginePid();

    auto& link = processor.getLink();
    std::atomic<bool> holding { false };
    std::thread holder ([&]
    {
        ASSERT_TRUE (ShellTestSetup::waitFor ([&] { return link.beginCommand (EngineCommand::closeEditor); }, 20000));
        holding = true;
        const auto end = juce::Time::getMillisecondCounter() + 120000;
        while (setup.productLogLines ("control pipe busy") == 0 && juce::Time::getMillisecondCounter() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        link.endCommand();
    });
    while (! holding)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    processor.getCurrentProgram();
    holder.join();

    // The engine that answered is still the one linked: a busy pipe is no reason to replace it.
    EXPECT_EQ (setup.productLogLines ("control pipe busy"), 1);
    ShellTestSetup::pump (1000);
    EXPECT_TRUE (processor.isEngineReady());
    EXPECT_EQ (setup.lastEnginePid(), pid);
    EXPECT_EQ (setup.countLines ("start "), 1);
    EXPECT_EQ (setup.productLogLines ("engine restarted"), 0);
}

TEST (ShellLateEngine, EveryBlockReturnsAndTheBlocksAfterCarryTheirOwnAudio)
{
    // The engine answers the tenth block's message as the fault says. Each block's input is its own number,
    // which the engine's reply carries back halved: a reply taken for another block's shows at once.
    struct Case { const char* name; const char* fault; bool offline; const char* restartLogged; };
    const Case cases[] = {
        { "a reply 3 s late",                      "late:3000",  false, nullptr },
        { "a reply that stops half-way for 3 s",   "half:3000",  false, nullptr },
        { "an engine that dies half-way",          "die",        false, "engine restarted, dead" },
        { "an engine that stops for good",         "late:60000", false, "engine restarted, hung" },
        { "a late reply in an offline render",     "late:1500",  true,  nullptr },
    };

    constexpr int faultyBlock = 10;
    for (auto& c : cases)
    {
        FaultyEngineRig rig (c.fault);
        auto& setup = rig.setup;
        auto& b = rig.block;
        const int n = FaultyEngineRig::n;
        ASSERT_TRUE (rig.link()) << c.name;
        rig.processor.setNonRealtime (c.offline);

        double longestMs = 0;
        int wrong = 0, silent = 0, soundingAfter = 0;
        float lastCount = 0;
        bool countWentBack = false, faultyBlockSounded = false;
        const auto end = juce::Time::getMillisecondCounter() + 90000;
        for (int k = 1; soundingAfter < 20 && juce::Time::getMillisecondCounter() < end; ++k)
        {
            const float input = (k == faultyBlock ? -1.0f : 1.0f) * (float) k / 1024.0f;
            longestMs = juce::jmax (longestMs, rig.run (input));

            if (b.getMagnitude (0, n) == 0.0f)
            {
                ++silent;
            }
            else
            {
                if (b.getMagnitude (0, 0, n) != std::abs (0.5f * input) || b.getSample (0, 0) != 0.5f * input)
                    ++wrong;
                const float count = b.getSample (1, 0);
                countWentBack = countWentBack || count <= lastCount;
                lastCount = count;
                faultyBlockSounded = faultyBlockSounded || k == faultyBlock;
                if (k > faultyBlock)
                    ++soundingAfter;
            }
            ShellTestSetup::pump (5);
        }

        EXPECT_EQ (wrong, 0) << c.name;
        EXPECT_GE (soundingAfter, 20) << c.name;

        if (c.offline)
        {
            // An offline render waits for the reply: no block goes silent.
            EXPECT_TRUE (faultyBlockSounded) << c.name;
            EXPECT_EQ (silent, 0) << c.name;
        }
        else
        {
            // A block waits about its own duration (10.7 ms here): one that waited for the stalled engine
            // would take its 3 s or more. The bound is loose for a loaded machine.
            EXPECT_LT (longestMs, 2000.0) << c.name;
            EXPECT_FALSE (faultyBlockSounded) << c.name;
        }

        if (c.restartLogged != nullptr)
        {
            EXPECT_TRUE (ShellTestSetup::waitFor ([&] { return setup.productLogLines (c.restartLogged) == 1; }, 10000))
                << c.name;
        }
        else
        {
            // The engine that answered late is kept, and its replies stay in order.
            EXPECT_FALSE (countWentBack) << c.name;
            EXPECT_EQ (setup.countLines ("start "), 1) << c.name;
            EXPECT_EQ (setup.productLogLines ("engine restarted"), 0) << c.name;
        }
    }
}

TEST (ShellLateEngine, ParameterChangesALateReplyCarriesStillReachTheHost)
{
    // The engine answers a change of parameter 1 to v with its own change of parameter 2 to v / 2, here in
    // a reply that comes a second late: its audio is dropped, the change must not be.
    FaultyEngineRig rig ("late:1000");
    ASSERT_TRUE (rig.link());

    struct Recorder : juce::AudioProcessorParameter::Listener
    {
        std::atomic<int> changes { 0 };
        std::atomic<float> last { -1.0f };
        void parameterValueChanged (int, float value) override   { last = value; ++changes; }
        void parameterGestureChanged (int, bool) override {}
    } recorder;
    auto* echoed = rig.processor.getParameters()[2];
    echoed->addListener (&recorder);

    rig.processor.getParameters()[1]->setValue (0.5f);
    rig.run (-0.25f);                                      // the late one
    EXPECT_EQ (rig.block.getMagnitude (0, FaultyEngineRig::n), 0.0f);

    EXPECT_TRUE (ShellTestSetup::waitFor ([&] { rig.run (0.25f); return recorder.changes.load() > 0; }, 20000));
    EXPECT_EQ (recorder.last.load(), 0.25f);
    echoed->removeListener (&recorder);
}
