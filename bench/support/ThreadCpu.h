// ThreadCpu: CPU time of each thread of a process (from /proc/<pid>/task), for per-thread CPU reports.
#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <unistd.h>

namespace ThreadCpu
{
    struct Thread
    {
        juce::String name;
        double ms = 0;   // user and system time so far
    };

    /** Every thread of the process, by thread id (user and system time in ms, clock-tick resolution). */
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
