// ProcessCpu: CPU time used by this process and by its child processes (an engine), for CPU counters.
#pragma once

#include <juce_core/juce_core.h>
#include <sys/resource.h>
#include <unistd.h>

namespace ProcessCpu
{
    /** User and system CPU time of this process, in ms. */
    inline double ownMs()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        auto ms = [] (const timeval& t) { return (double) t.tv_sec * 1000.0 + (double) t.tv_usec / 1000.0; };
        return ms (usage.ru_utime) + ms (usage.ru_stime);
    }

    /** User and system CPU time of the running children of this process, in ms (from /proc, in clock ticks). */
    inline double childrenMs()
    {
        double ticks = 0;
        for (const auto& dir : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
        {
            const auto fields = juce::StringArray::fromTokens (
                dir.getChildFile ("stat").loadFileAsString().fromLastOccurrenceOf (")", false, false).trim(), " ", "");
            // After the name (trimmed, so no empty first token): state, ppid, ... utime and stime are the
            // 12th and 13th.
            if (fields.size() > 12 && fields[1].getIntValue() == (int) getpid())
                ticks += fields[11].getDoubleValue() + fields[12].getDoubleValue();
        }
        return ticks * 1000.0 / (double) sysconf (_SC_CLK_TCK);
    }
}
