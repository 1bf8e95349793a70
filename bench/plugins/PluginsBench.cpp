// One external scan (scanner process start to result read) and saving a 2000-entry list file.
#include <MCustomScanner.h>
#include <MPluginListFile.h>
#include <benchmark/benchmark.h>
#include "TempFolder.h"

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
    const auto& folder = temp.get();
    MKnownPluginList list;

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

    MPluginListFile file (folder.getChildFile ("Plugins List.xml"));

    for (auto _ : state)
        file.saveList (list);
}
BENCHMARK (saveListOf2000)->Unit (benchmark::kMillisecond);
