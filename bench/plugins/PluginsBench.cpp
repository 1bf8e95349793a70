// One external scan (scanner process start to result read), saving a 2000-entry list file, what a change in the
// plug-in table costs the message thread (a save there against a copy handed to the list writer), and a folder
// scan in process against one through the scanner program.
#include <benchmark/benchmark.h>
#include "plugins/list/MCustomScanner.h"
#include "plugins/list/MPluginDirectoryScanner.h"
#include "plugins/list/MPluginListFile.h"
#include "plugins/list/MPluginListWriter.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"

namespace
{
    MKnownPluginList& listOf2000()
    {
        static MKnownPluginList list;

        if (list.getNumTypes() == 0)
        {
            for (int i = 0; i < 2000; ++i)
            {
                mirvo::PluginDescription d;
                d.name = d.descriptiveName = "Plugin " + juce::String (i);
                d.fileOrIdentifier = "/home/user/.vst/Maker " + juce::String (i % 40) + "/Plugin " + juce::String (i) + ".so";
                d.uid = i * 7919;
                d.pluginFormatName = "VST";
                d.manufacturerName = "Maker " + juce::String (i % 40);
                list.addType (d);
            }
        }

        return list;
    }

    // What the data folder does with the list's change messages: save the list file on the message thread.
    struct SaveOnChange : juce::ChangeListener
    {
        SaveOnChange (MKnownPluginList& l, const juce::File& f) : list (l), file (f) { list.addChangeListener (this); }
        ~SaveOnChange() override { list.removeChangeListener (this); }
        void changeListenerCallback (juce::ChangeBroadcaster*) override { file.saveList (list); ++saves; }

        MKnownPluginList& list;
        MPluginListFile file;
        int saves = 0;
    };
}

static void externalScanOfOnePlugin (benchmark::State& state)
{
    TempFolder temp;
    const auto& shared = temp.get();
    auto scannerFolder = shared.getChildFile ("Scanner");
    scannerFolder.createDirectory();
    auto program = scannerFolder.getChildFile ("MirvoProbeHostD");
    juce::File (MIRVO_SCANNER_EXE).copyFileTo (program);
    program.setExecutePermission (true);

    MCustomScanner scanner (shared.getFullPathName() + "/");
    juce::VSTPluginFormat format;

    for (auto _ : state)
    {
        juce::OwnedArray<mirvo::PluginDescription> results;
        MScanStatusText status ("bench");
        scanner.findPluginTypesFor (format, results, MIRVO_LIMITER_PLUGIN, status, nullptr);

        if (results.size() != 1)
            state.SkipWithError ("the limiter was not found");
    }
}
BENCHMARK (externalScanOfOnePlugin)->Unit (benchmark::kMillisecond)->Iterations (10);

static void saveListOf2000 (benchmark::State& state)
{
    TempFolder temp;
    auto& list = listOf2000();
    MPluginListFile file (temp.get().getChildFile ("Plugins List.xml"));

    for (auto _ : state)
        file.saveList (list);
}
BENCHMARK (saveListOf2000)->Unit (benchmark::kMillisecond);

// state.range (0) table edits (each a flag toggled and a change message, as the table makes them) before the
// message thread runs: the change messages coalesce, so the thread saves once per batch, not once per edit.
static void tableEditsThenMessageThreadSaves (benchmark::State& state)
{
    TempFolder temp;
    auto& list = listOf2000();
    SaveOnChange saver (list, temp.get().getChildFile ("Plugins List.xml"));
    int batches = 0;

    for (auto _ : state)
    {
        for (int i = 0; i < state.range (0); ++i)
        {
            auto* d = list.getType (i);
            d->active = ! d->active;
            list.sendChangeMessage();
        }

        deliverPostedMessages();
        ++batches;
    }

    state.counters["saves_per_batch"] = (double) saver.saves / (double) juce::jmax (1, batches);
}
BENCHMARK (tableEditsThenMessageThreadSaves)->Arg (1)->Arg (50)->Unit (benchmark::kMillisecond)->UseRealTime();

// What one change to a 2000-entry list costs the message thread: Arg 0 saves the list file there (the reference),
// Arg 1 copies the list and hands the copy to the writer thread, which saves it meanwhile.
static void messageThreadTimePerListChange (benchmark::State& state)
{
    const bool handOff = state.range (0) != 0;
    TempFolder temp;
    auto& list = listOf2000();
    MPluginListFile file (temp.get().getChildFile ("Plugins List.xml"));
    MPluginListWriter writer (file, list);

    for (auto _ : state)
    {
        auto* d = list.getType (0);
        d->active = ! d->active;

        if (handOff)
            writer.saveSoon();
        else
            file.saveList (list);
    }

    writer.flush();
    state.SetLabel (handOff ? "copy and hand-off" : "save on the message thread");
}
BENCHMARK (messageThreadTimePerListChange)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

// The project's four reverbs found by folder, one directory scan per iteration; per plug-in time = time / 4.
static void folderScanOfTheReverbs (benchmark::State& state)
{
    const bool external = state.range (0) != 0;
    TempFolder temp;

    if (external)
    {
        auto program = temp.get().getChildFile ("Scanner").getChildFile ("MirvoProbeHostD");
        program.getParentDirectory().createDirectory();
        juce::File (MIRVO_SCANNER_EXE).copyFileTo (program);
        program.setExecutePermission (true);
    }

    juce::VSTPluginFormat format;
    const juce::FileSearchPath folders (MIRVO_REVERB_FOLDER);
    int found = 0;

    for (auto _ : state)
    {
        MKnownPluginList list;
        if (external)
            list.setCustomScanner (std::make_unique<MCustomScanner> (temp.get().getFullPathName() + "/"));

        MPluginDirectoryScanner scanner (list, format, folders, true, temp.get().getChildFile ("Recently Crashed Plugins"),
                                         false);
        MScanStatusText status;
        while (scanner.scanNextFile (true, status, nullptr)) {}
        found = list.getNumTypes();
    }

    if (found != 4)
        state.SkipWithError ("the four reverbs were not found");

    state.SetItemsProcessed (state.iterations() * found);
    state.SetLabel (external ? "scanner program" : "in process");
}
BENCHMARK (folderScanOfTheReverbs)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (5)->UseRealTime();
