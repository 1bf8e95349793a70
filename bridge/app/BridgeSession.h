// BridgeSession: the state one bridge process shares between its threads, its window and its menus.
#pragma once

#include "bridge/link/BridgeChangeFifo.h"
#include "bridge/link/BridgeLaunchArguments.h"
#include "BridgePlayHead.h"
#include "BridgePluginHost.h"
#include "MidiLearn.h"
#include "OversampleRequests.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

/** One per process. The command thread writes the requests and the position; the application timer (message
    thread) acts on them. Every flag is atomic since several threads read and write it. */
struct BridgeSession
{
    BridgeLaunchArguments arguments;
    BridgePlayHead playHead;
    BridgePluginHost host;
    MidiLearn learn;
    /** Parameter changes the plug-in reported, for the next block reply. */
    BridgeChangeFifo outgoingChanges;

    // The window (see MPluginWindow).
    std::atomic<int> windowX { 0 }, windowY { 0 };
    /** windowY came from the engine ('A'), not from a window of ours: a window that does not follow the
        engine's then sits below it. */
    std::atomic<bool> windowYFromEngine { false };
    std::atomic<bool> followEngineWindow { false }, openEditorRequest { false }, closeEditorRequest { false },
                      editorExists { false }, programStepped { false };
    /** What the window last published of itself, for the command thread (message thread writes). */
    std::atomic<bool> windowExists { false };
    std::atomic<int> windowLeft { 0 }, windowTop { 0 }, windowWidth { 0 }, windowHeight { 0 };
    std::atomic<juce::int32> editorHandle { 0 };

    /** The factor asked for, and the one a received state carried; the host holds the one in use. */
    OversampleRequests oversampling;

    std::atomic<bool> exiting { false };

    /** Hears the plug-in's parameter changes (the application). */
    juce::AudioProcessorListener* parameterListener = nullptr;

    /** The last bank or program file chosen (message thread only). */
    juce::File lastFxFile;

    /** Asks the user to confirm; onOk runs on the message thread only after OK. Tests replace it. */
    std::function<void (const juce::String& title, const juce::String& message, std::function<void()> onOk)> confirm;

    /** Lets the user choose a file to load (save = false) or save; onChosen gets the file (message thread),
        and is not called when the dialog is cancelled. Tests replace it. */
    std::function<void (const juce::String& title, const juce::String& pattern, bool save,
                        std::function<void (const juce::File&)> onChosen)> chooseFile;

    /** Shows a message without an icon; any thread may call it. Tests replace it. */
    std::function<void (const juce::String& title, const juce::String& message)> inform;

    BridgeSession();

    /** The defaults file of the loaded plug-in. */
    juce::File learnDefaultsFile();

    /** Bank and program files (message thread): the dialog, then the file. Nothing without a plug-in. */
    void loadFxFile (bool bank);
    void saveFxFile (bool bank);

    JUCE_DECLARE_NON_COPYABLE (BridgeSession)
};
