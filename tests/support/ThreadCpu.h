// ThreadCpu: CPU time and runs of each thread of a process (from /proc/<pid>/task), for per-thread CPU reports.
#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <unistd.h>

namespace ThreadCpu
{
    struct Thread
    {
        juce::String name;
        double ms = 0;     // time on a CPU so far
        double runs = 0;   // times it was given a CPU so far: about how often it woke (0 where unknown)
        double waitMs = 0; // time it was ready to run but waited for a CPU (0 where unknown)
        double faults = 0; // page faults so far, minor and major
        int policy = 0;    // scheduling policy (0 other, 1 FIFO, 2 round robin, ...)
    };

    /** Every thread of the process, by thread id: its time on a CPU in ms and its runs, from the scheduler's
        statistics (nanosecond resolution), or its user and system time in clock ticks where the kernel keeps
        none. */
    inline std::map<int, Thread> of (int pid)
    {
        std::map<int, Thread> threads;
        const auto tasks = juce::File ("/proc/" + juce::String (pid) + "/task");
        for (const auto& dir : tasks.findChildFiles (juce::File::findDirectories, false))
        {
            const auto stat = dir.getChildFile ("stat").loadFileAsString();
            const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", "");
            if (fields.size() <= 12)
                continue;
            Thread t;
            t.name = stat.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false);
            t.ms = (fields[11].getDoubleValue() + fields[12].getDoubleValue()) * 1000.0 / (double) sysconf (_SC_CLK_TCK);
            t.faults = fields[7].getDoubleValue() + fields[9].getDoubleValue();
            if (fields.size() > 38)
                t.policy = fields[38].getIntValue();
            // Run time (ns), wait time (ns), runs.
            const auto sched = juce::StringArray::fromTokens (dir.getChildFile ("schedstat").loadFileAsString().trim(), " ", "");
            if (sched.size() >= 3)
            {
                t.ms = sched[0].getDoubleValue() / 1.0e6;
                t.waitMs = sched[1].getDoubleValue() / 1.0e6;
                t.runs = sched[2].getDoubleValue();
            }
            threads[dir.getFileName().getIntValue()] = t;
        }
        return threads;
    }

    /** The process ids of this process's children. */
    inline juce::Array<int> children()
    {
        juce::Array<int> pids;
        for (const auto& dir : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
        {
            const auto fields = juce::StringArray::fromTokens (
                dir.getChildFile ("stat").loadFileAsString().fromLastOccurrenceOf (")", false, false).trim(), " ", "");
            if (fields.size() > 1 && fields[1].getIntValue() == (int) getpid())
                pids.add (dir.getFileName().getIntValue());
        }
        return pids;
    }
}
