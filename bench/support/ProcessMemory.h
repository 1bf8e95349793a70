// ProcessMemory: the resident size of a process as the kernel counts it, for memory counters.
#pragma once

#include <juce_core/juce_core.h>
#include <unistd.h>

namespace ProcessMemory
{
    /** Resident memory in MB (the kernel's kB / 1024): anonymous pages (heap, stacks, private data), pages of
        mapped files (code, fonts, read-only data) and shared memory; rss is their sum (VmRSS). */
    struct Resident
    {
        double rss = 0, anon = 0, file = 0, shmem = 0;
    };

    /** Of the process now; all zero when it is gone. */
    inline Resident of (int pid)
    {
        Resident r;
        juce::StringArray lines;
        lines.addLines (juce::File ("/proc/" + juce::String (pid) + "/status").loadFileAsString());
        for (auto& line : lines)
        {
            const auto value = line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue() / 1024.0;
            if (line.startsWith ("VmRSS:"))         r.rss = value;
            else if (line.startsWith ("RssAnon:"))  r.anon = value;
            else if (line.startsWith ("RssFile:"))  r.file = value;
            else if (line.startsWith ("RssShmem:")) r.shmem = value;
        }
        return r;
    }

    inline Resident own()   { return of ((int) getpid()); }
}
