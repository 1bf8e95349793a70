#include "DataFolderFixture.h"
#include "MRegistry.h"

#include <functional>

using PluginDescription = mirvo::PluginDescription;

namespace
{
    PluginDescription effect (const juce::String& name, bool top = false, bool instrument = false, bool active = true)
    {
        PluginDescription d;
        d.name = name;
        d.pluginFormatName = "VST";
        d.fileOrIdentifier = "/plugins/" + name + ".so";
        d.uid = name.hashCode();
        d.topOfList = top;
        d.isInstrument = instrument;
        d.active = active;
        return d;
    }

    juce::StringArray namesOf (const juce::Array<PluginDescription>& list)
    {
        juce::StringArray names;
        for (const auto& d : list)
            names.add (d.name);
        return names;
    }
}

using OneDefect = DataFolderFixture;

TEST_F (OneDefect, StopsTheCheckWithItsTextAndTouchesNothing)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File& data, const juce::File& product)> spoil;
        std::function<juce::String (const juce::File& data, const juce::File& product)> expected;
        int cpuLevel = -1;
    };
    auto path = [] (const juce::File& f) { return f.getFullPathName(); };
    const Case cases[] = {
        { "no registry value",
          [] (auto&, auto&) { MRegistry::deleteValue ("Software\\Mirvo\\Mirvo Engine", "Data Path"); },
          [] (auto&, auto&) { return juce::String (MirvoDataFiles::errorNoDataFolder); } },
        { "registry names a missing folder",
          [] (auto& d, auto&) { MirvoDataFiles::setRegistryValue ("Mirvo Engine", "Data Path", d.getFullPathName() + "-gone"); },
          [] (auto&, auto&) { return juce::String (MirvoDataFiles::errorNoDataFolder); } },
        { "registry names a file",
          [] (auto&, auto& p) { MirvoDataFiles::setRegistryValue ("Mirvo Engine", "Data Path", p.getChildFile ("Required File.xml").getFullPathName()); },
          [] (auto&, auto&) { return juce::String (MirvoDataFiles::errorNoDataFolder); } },
        { "registry names a relative path",
          [] (auto&, auto&) { MirvoDataFiles::setRegistryValue ("Mirvo Engine", "Data Path", "Mirvo"); },
          [] (auto&, auto&) { return juce::String (MirvoDataFiles::errorNoDataFolder); } },
        { "limiter missing",
          [] (auto& d, auto&) { d.getChildFile ("Shared/Limiter/pr_win64.so").deleteFile(); },
          [=] (auto& d, auto&) { return "The following file is missing!\n" + path (d) + "/Shared/Limiter/pr_win64.so"; } },
        { "wavebank folder missing",
          [] (auto&, auto& p) { p.getChildFile ("Wavebanks").deleteRecursively(); },
          [] (auto&, auto&) { return juce::String (MirvoDataFiles::errorNoWavebanks); } },
        { "wavebank folder is a file",
          [] (auto&, auto& p) { p.getChildFile ("Wavebanks").deleteRecursively(); p.getChildFile ("Wavebanks").create(); },
          [] (auto&, auto&) { return juce::String (MirvoDataFiles::errorNoWavebanks); } },
        { "processor without SSE2", [] (auto&, auto&) {},
          [] (auto&, auto&) { return juce::String ("We are sorry, but this product requires a SSE2 compatible processor."); }, 0 },
        { "required-file list missing",
          [] (auto&, auto& p) { p.getChildFile ("Required File.xml").deleteFile(); },
          [=] (auto&, auto& p) { return "The following file is missing\n" + path (p) + "/Required File.xml"; } },
        { "a required file missing",
          [] (auto&, auto& p) { p.getChildFile ("Wavebanks/Saws 1.MirvoWavebank").deleteFile(); },
          [=] (auto&, auto& p) { return "There are missing files, please, re-install.\n" + path (p) + "/Wavebanks/Saws 1.MirvoWavebank"; } },
        { "the skin's settings missing",
          [] (auto&, auto& p) { p.getChildFile ("Skins/Default/Skin Settings.xml").deleteFile(); },
          [=] (auto&, auto& p) { return "There are missing files, please, re-install.\n" + path (p) + "/Skins/Default/Skin Settings.xml"; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        root.deleteRecursively();
        ASSERT_TRUE (root.createDirectory());
        makeDataFolder ("Mirvo");
        c.spoil (data, product);
        const auto before = snapshot();

        MirvoDataFiles::Options options;
        options.cpuLevel = c.cpuLevel;
        auto files = open (options);

        EXPECT_EQ (files->errorMessage, c.expected (data, product));
        EXPECT_TRUE (files->dataFolder.isEmpty());
        EXPECT_EQ (files->knownPlugins, nullptr);
        files.reset();
        EXPECT_EQ (snapshot(), before) << "nothing in the data folder changes";
    }
}

TEST_F (DataFolderFixture, DefaultFolderPassesEveryCheck)
{
    // banks named in an order the directory need not keep
    for (auto name : { "b10", "B2", "a" })
        ASSERT_TRUE (product.getChildFile ("Banks").getChildFile (juce::String (name) + ".MirvoTQBank").create().wasOk());
    ASSERT_TRUE (product.getChildFile ("Banks/folder.MirvoTQBank").createDirectory());

    auto files = open();
    ASSERT_EQ (files->errorMessage, "");
    EXPECT_EQ (files->dataFolder, data.getFullPathName() + "/");
    EXPECT_EQ (files->limiterPath, data.getFullPathName() + "/Shared/Limiter/pr_win64.so");
    EXPECT_GE (files->cpuLevel, 1);
    EXPECT_EQ (files->skinName, "Default");
    EXPECT_EQ (files->bankNames.joinIntoString (","), "a,B2,b10,Default");
    EXPECT_EQ (files->wavebankNames.joinIntoString (","), "Basic,Game 1,Saws 1,Vox 1");
    EXPECT_EQ (files->internalEffectNames, juce::StringArray ("Zezazu DE Zodovo"));
    EXPECT_EQ (files->midiDataUpCC, 96);
    EXPECT_EQ (files->midiPresetPreviousCC, 7);
    EXPECT_EQ (files->customScanner, nullptr);
    EXPECT_TRUE (files->skin.backgroundTop.isValid());
    EXPECT_EQ (files->knownPlugins->getNumTypes(), 42);
    EXPECT_TRUE (product.getChildFile ("Plugins List.xml").existsAsFile());

    juce::StringArray formats;
    for (auto* format : files->formatManager->getFormats())
        formats.add (format->getName());
    EXPECT_TRUE (formats.contains ("VST"));
    EXPECT_TRUE (formats.contains ("VST3"));
}

TEST_F (DataFolderFixture, LinkedDataFolderIsUsedThroughItsTarget)
{
    const auto link = root.getChildFile ("link to data");
    ASSERT_TRUE (data.createSymbolicLink (link, true));
    MirvoDataFiles::setRegistryValue ("Mirvo Engine", "Data Path", link.getFullPathName() + "/");
    auto files = open();
    EXPECT_EQ (files->errorMessage, "");
    EXPECT_EQ (files->dataFolder, data.getFullPathName() + "/");
}

TEST_F (DataFolderFixture, NewListFileTakesTheDataFolderEvenWithXmlCharactersInItsPath)
{
    makeDataFolder ("R&D <Mirvo's>");
    auto files = open();
    ASSERT_EQ (files->errorMessage, "");
    ASSERT_EQ (files->knownPlugins->getNumTypes(), 42);
    const auto* delay = files->knownPlugins->getTypeForFile (files->dataFolder + "Shared/VST Plugins 64/mdaDelay.so");
    ASSERT_NE (delay, nullptr);
    EXPECT_TRUE (files->dataFolder.contains ("R&D <Mirvo's>"));
}

TEST_F (DataFolderFixture, MenuOffersActiveEffectsShownFirstThenByName)
{
    auto files = open();
    ASSERT_EQ (files->errorMessage, "");
    EXPECT_EQ (files->getPluginMenuEntries().size(), 38) << "the four instruments are left out";

    files->knownPlugins->clear();
    for (auto d : { effect ("C"), effect ("A"), effect ("B", true), effect ("D synth", false, true),
                    effect ("E off", false, false, false), effect ("F off first", true, false, false) })
        files->knownPlugins->addType (d);
    files->rebuildPluginMenu();

    EXPECT_EQ (namesOf (files->getPluginMenuEntries()).joinIntoString (","), "B,A,C");
    const juce::ScopedReadLock lock (files->getPluginMenuLock());
    ASSERT_EQ (files->pluginMenuIndices.size(), 3);
    EXPECT_EQ (files->pluginMenuTree->plugins[files->pluginMenuIndices[0]].name, "B");
}

TEST_F (DataFolderFixture, ListChangeWritesTheFileAndRebuildsTheMenu)
{
    auto files = open();
    ASSERT_EQ (files->errorMessage, "");
    files->knownPlugins->addType (effect ("Zz New Effect"));
    files->knownPlugins->dispatchPendingMessages();

    EXPECT_TRUE (product.getChildFile ("Plugins List.xml").loadFileAsString().contains ("Zz New Effect"));
    EXPECT_EQ (namesOf (files->getPluginMenuEntries()).strings.getLast(), "Zz New Effect");

    files->knownPlugins->addType (effect ("Added Just Before Quitting"));
    files.reset();
    auto reopened = open();
    EXPECT_EQ (reopened->knownPlugins->getNumTypes(), 44);
    EXPECT_NE (reopened->knownPlugins->getTypeForFile ("/plugins/Added Just Before Quitting.so"), nullptr);
}

TEST_F (DataFolderFixture, FillingTheListAtStartIsNoChange)
{
    auto files = open();
    const auto list = product.getChildFile ("Plugins List.xml");
    const auto written = list.getLastModificationTime();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (list.getLastModificationTime(), written);
}

TEST_F (DataFolderFixture, ExternalScannerIsInstalledWhenTheSettingAsks)
{
    {
        juce::PropertiesFile settings (product.getChildFile ("Main Settings Mirvo TQ.xml"), {});
        settings.setValue ("UseExternalScanner", true);
    }
    auto files = open();
    ASSERT_EQ (files->errorMessage, "");
    ASSERT_NE (files->customScanner, nullptr);
    EXPECT_EQ (files->knownPlugins->getCustomScanner(), files->customScanner);
}

TEST_F (DataFolderFixture, UnwritableListFileIsReportedAsynchronouslyAndLeavesTheListEmpty)
{
    const auto list = product.getChildFile ("Plugins List.xml");
    const std::function<void()> blockers[] = {
        [&] { ASSERT_TRUE (list.getChildFile ("x").create().wasOk()); },                  // a folder in its place
        [&] { ASSERT_TRUE (juce::File ("/nonexistent-mirvo/x").createSymbolicLink (list, true)); },  // nowhere to create
    };
    for (const auto& block : blockers)
    {
        list.deleteRecursively();
        block();
        messages.clear();
        auto files = open();
        EXPECT_EQ (files->errorMessage, "");
        EXPECT_EQ (files->knownPlugins->getNumTypes(), 0);
        EXPECT_TRUE (messages.isEmpty()) << "shown later, on the message thread";
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_EQ (messages, juce::StringArray (juce::String (MirvoDataFiles::errorCreatingFileTitle) + "|" + list.getFullPathName()));
    }
}

TEST_F (DataFolderFixture, SingletonIsCreatedOnceAndClearedWithTheObject)
{
    auto* first = MirvoDataFiles::getInstance();
    EXPECT_EQ (MirvoDataFiles::getInstance(), first);
    EXPECT_EQ (first->errorMessage, "");
    delete first;
    auto* second = MirvoDataFiles::getInstance();
    EXPECT_NE (second, nullptr);
    delete second;
}
