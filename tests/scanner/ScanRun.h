// One run of a scanner program in its folder, and the result files it left there.
#pragma once

#include "platform/MChildProcess.h"
#include "plugins/list/MScanFiles.h"

#include <gtest/gtest.h>

namespace ScanRun
{
    /** Writes the request beside the program, runs it and waits for it (a minute); its exit code. */
    inline int run (const juce::File& program, const juce::String& request)
    {
        program.getSiblingFile ("ScanThis.dat").replaceWithText (request, false, false, nullptr);
        MChildProcess child;
        EXPECT_TRUE (child.start ({ program.getFullPathName() }));
        EXPECT_TRUE (child.waitForProcessToFinish (60000));
        return child.getExitCode();
    }

    /** The descriptions of the result files in folder, up to the first one missing. */
    inline juce::Array<mirvo::PluginDescription> results (const juce::File& folder)
    {
        juce::Array<mirvo::PluginDescription> found;

        for (int i = 0;; ++i)
        {
            auto doc = MScanFiles::readResultDocument (MScanFiles::getResultFile (folder, i));

            if (doc == nullptr)
                break;

            EXPECT_TRUE (doc->hasTagName ("MScan"));
            EXPECT_EQ (doc->getNumChildElements(), 1);
            mirvo::PluginDescription d;
            EXPECT_TRUE (d.loadFromXml (*doc->getFirstChildElement()));
            found.add (d);
        }

        return found;
    }
}
