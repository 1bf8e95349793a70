#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

/** The shell's look at the product's data folder when it is created: the registered folder, the engine
    program in it, a write test, and the shell's settings file "Process.xml". Each problem has the text the
    editor shows instead of the engine; an empty text means the engine may be started. */
class ShellDataFolder
{
public:
    /** Runs every check at once (registry, folders, write test, settings file, start-up image). */
    ShellDataFolder();

    /** Empty when the engine can be started; else why not. */
    const juce::String& getProblem() const noexcept          { return problem; }
    bool isWritable() const noexcept                          { return ! notWritable; }
    const juce::File& getEngineExecutable() const noexcept    { return engineExecutable; }
    juce::PropertiesFile* getSettings() const noexcept        { return settings.get(); }
    /** "InitScreen.png" beside the engine, when there is one. */
    const juce::Image& getInitScreen() const noexcept         { return initScreen; }

    /** The bank a new engine starts with ("Banks/Default.MirvoTQBank", a processor state like any other):
        what the host gets as the state while no engine has answered and it has set none itself. False when
        there is none that can be read. */
    bool readDefaultBank (juce::MemoryBlock& state) const;

    /** Saves "Process.xml" if it changed and closes it. */
    void closeSettings();

    /** A 32-bit shell starts the 32-bit engine. */
    static constexpr const char* engineProgramName = sizeof (void*) == 4 ? "Mirvo TQ Process 32"
                                                                         : "Mirvo TQ Process 64";
    /** What a user without the engine program (or without any data folder) can do about it. */
    static constexpr const char* missingEngineHelp =
        "Click here to locate the Mirvo Engine Data folder,\nor install it with scripts/setup.sh.";

private:
    juce::String dataPath;   // with a trailing separator; empty when none is registered
    juce::String problem;
    bool notWritable = false;
    juce::File engineExecutable;
    std::unique_ptr<juce::PropertiesFile> settings;
    juce::Image initScreen;

    JUCE_DECLARE_NON_COPYABLE (ShellDataFolder)
};
