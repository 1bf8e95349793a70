// ShellTestSetup: a data folder, registry and pipe folder of its own for one test of the built shell.
#pragma once

#include "platform/MRegistry.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "WaitFor.h"

#include <juce_events/juce_events.h>
#include <functional>
#include <memory>

/** A data folder of its own for one shell test: "Shared", the product folder with the engine program copied
    into "Mirvo TQ/Process/App", and private registry and pipe locations. The engine's log (what it received)
    is the file engineLog. */
class ShellTestSetup
{
public:
    struct Options
    {
        juce::File engineProgram;       // copied as the engine; none: no engine program
        bool withShared = true;
        bool registerDataPath = true;
        juce::String engineVersion;     // handshake byte of the test engine; empty: the right one
        bool engineAsLink = false;      // the engine is a symbolic link to a copy in another folder
        bool engineLog = true;          // false: the test engine writes no log (a benchmark would time it)
    };

    explicit ShellTestSetup (const Options& options)
        : registryEnv ("MIRVO_REGISTRY_FILE", (temp / "registry.xml").getFullPathName().toRawUTF8()),
          pipeEnv ("MIRVO_PIPE_DIR", (temp / "pipes").getFullPathName().toRawUTF8()),
          logEnv ("MIRVO_TEST_ENGINE_LOG", options.engineLog ? (temp / "engine.log").getFullPathName().toRawUTF8()
                                                             : nullptr),
          versionEnv ("MIRVO_TEST_ENGINE_VERSION", options.engineVersion.isEmpty() ? nullptr
                                                                                   : options.engineVersion.toRawUTF8()),
          productLogEnv ("MIRVO_LOG_FILE", (productLogFolder / "Mirvo TQ.log").getFullPathName().toRawUTF8())
    {
        data = temp / "data";
        app = data.getChildFile ("Mirvo TQ").getChildFile ("Process").getChildFile ("App");
        app.createDirectory();
        engineLog = temp / "engine.log";

        if (options.withShared)
            data.getChildFile ("Shared").createDirectory();

        if (options.engineProgram != juce::File())
        {
            const auto target = app.getChildFile ("Mirvo TQ Process 64");
            const auto copy = options.engineAsLink ? (temp / "packaged").getChildFile ("engine") : target;
            copy.getParentDirectory().createDirectory();
            options.engineProgram.copyFileTo (copy);
            copy.setExecutePermission (true);
            if (options.engineAsLink)
                copy.createSymbolicLink (target, true);
        }

        if (options.registerDataPath)
            MRegistry::setString ("Software\\Mirvo\\Mirvo Engine", "Data Path", data.getFullPathName());
    }

    juce::StringArray logLines() const
    {
        juce::StringArray lines;
        lines.addLines (engineLog.loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }

    int countLines (const juce::String& prefix) const
    {
        int n = 0;
        for (auto& l : logLines())
            if (l.startsWith (prefix))
                ++n;
        return n;
    }

    bool logHas (const juce::String& prefix) const   { return countLines (prefix) > 0; }

    /** The pid of the engine that started last, from its log. */
    int lastEnginePid() const
    {
        int pid = 0;
        for (auto& l : logLines())
            if (l.startsWith ("pid "))
                pid = l.fromFirstOccurrenceOf ("pid ", false, false).getIntValue();
        return pid;
    }

    /** The hand-off files now beside the engine (and beside the file a linked engine points to). */
    int handOffFiles() const
    {
        return app.findChildFiles (juce::File::findFiles, false, "RD*.dat").size()
             + (temp / "packaged").findChildFiles (juce::File::findFiles, false, "RD*.dat").size();
    }

    /** Waits until an engine has read the hand-off file the shell wrote beside it. The shell's creation starts
        the engine and waits for it, so the file has mostly come and gone before this is called. */
    bool waitForHandOff() const
    {
        return waitFor ([this] { return handOffFiles() == 0; }, 40000);
    }

    /** Runs the message loop until the condition holds or the time is up. */
    static bool waitFor (const std::function<bool()>& condition, int timeOutMs)
    {
        return ::waitFor (condition, timeOutMs);
    }

    static void pump (int ms)   { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    /** Lines of the product's log (MLogFile) this setup's programs wrote that contain the text. */
    int productLogLines (const juce::String& text) const
    {
        juce::StringArray lines;
        lines.addLines ((productLogFolder / "Mirvo TQ.log").loadFileAsString());
        int n = 0;
        for (auto& l : lines)
            if (l.contains (text))
                ++n;
        return n;
    }

    TempFolder temp;
    juce::File data, app, engineLog;

private:
    // The product's log lies in a folder apart, so what a test finds in its own folder is not changed by it.
    TempFolder productLogFolder;
    ScopedEnv registryEnv, pipeEnv, logEnv, versionEnv, productLogEnv;
};
