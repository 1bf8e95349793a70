#pragma once

#include "MSkinDescription.h"
#include "plugins/list/MKnownPluginList.h"
#include "plugins/list/MPluginListFile.h"
#include "plugins/list/MPluginListWriter.h"
#include "platform/MProductRegistry.h"
#include "MSettingsKeys.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>

/** Everything the engine keeps from the shared data folder: where it is and whether it is usable, the main
    settings, the skin, the bank and wavebank names, the plug-in formats, the known-plug-in list with its
    file and the effect menu built from it.

    One per process (getInstance). Construction checks the folder step by step; the first failure stores
    its text in errorMessage (and normally clears dataFolder), and every other part of the engine then
    leaves programs, state and files alone while errorMessage is not empty.
*/
class MirvoDataFiles : public juce::DeletedAtShutdown,
                       public juce::ChangeListener
{
public:
    using PluginDescription = mirvo::PluginDescription;
    using PluginTree = mirvo::PluginTree;

    static constexpr bool is32BitEngine = sizeof (void*) == 4;
    static constexpr const char* registryKeyName = MProductRegistry::engineKey;
    static constexpr const char* registryValueName = MProductRegistry::dataPathValue;
    static constexpr const char* mainSettingsFileName = "Main Settings Mirvo TQ.xml";
    static constexpr const char* requiredFileListName = "Required File.xml";
    static constexpr const char* pluginListFileName = is32BitEngine ? "Plugins List 32.xml" : "Plugins List.xml";
    static constexpr const char* limiterFileName = is32BitEngine ? "pr_win32.so" : "pr_win64.so";

    struct Options
    {
        int cpuLevel = -1;   // -1: ask the processor; tests give a level to check the SSE2 refusal
    };

    /** The process-wide object, created on first use. */
    static MirvoDataFiles* getInstance();

    MirvoDataFiles();
    explicit MirvoDataFiles (Options options);
    ~MirvoDataFiles() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    //==============================================================================
    /** HKEY_CURRENT_USER\Software\Mirvo\<key>\<name> through the registry stand-in; empty when absent. */
    static juce::String getRegistryValue (const juce::String& key, const juce::String& name);
    static void setRegistryValue (const juce::String& key, const juce::String& name, const juce::String& value);
    static void removeRegistryValue (const juce::String& key, const juce::String& name);

    /** 2 with AVX and FMA3, 1 with SSE2, else 0. */
    static int detectCpuLevel();

    void parseSkinRectangle (const juce::String& key, juce::Rectangle<int>& rectangle) const;
    void parseSkinFont (const juce::String& key, juce::Font& font, juce::Colour& colour) const;
    static void sliceSkinImage (const juce::Image& image, juce::Image pieces[3], int width, int markerColumn);

    /** Names without extension of the files (not folders) in folder matching wildcard, in natural order. */
    static void listFilesWithoutExtension (const juce::File& folder, const juce::String& wildcard,
                                           juce::StringArray& names);

    /** Rebuilds the effect menu from the known-plug-in list: active effects, those marked to show first
        before the rest, each group by name. Instruments are left out. */
    void rebuildPluginMenu();

    /** Copies of the effect menu's descriptions in menu order; safe from any thread. */
    juce::Array<PluginDescription> getPluginMenuEntries() const;

    /** Held (for reading) by anyone who reads pluginMenuTree or pluginMenuIndices off the message thread. */
    const juce::ReadWriteLock& getPluginMenuLock() const noexcept { return pluginMenuLock; }

    juce::File getProductFolder() const;   // dataFolder + "Mirvo TQ"; invalid while dataFolder is empty
    juce::File getSkinFolder() const;

    //==============================================================================
    juce::PropertiesFile::Options skinOptions;
    std::unique_ptr<juce::PropertiesFile> skinSettings;
    std::unique_ptr<juce::PropertySet> defaults;
    juce::PropertiesFile::Options settingsOptions;
    std::unique_ptr<juce::PropertiesFile> mainSettings;
    int cpuLevel = 0;
    juce::String dataFolder;
    juce::String errorMessage;
    juce::String skinName { "Default" };
    juce::String limiterPath;
    std::unique_ptr<juce::AudioPluginFormatManager> formatManager;
    std::unique_ptr<MPluginListFile> pluginListFile;   // "Plugins List.xml", saved after every list change
    std::unique_ptr<MKnownPluginList> knownPlugins;
    std::unique_ptr<MPluginListWriter> pluginListWriter;   // saves knownPlugins to pluginListFile off this thread
    MKnownPluginList::CustomScanner* customScanner = nullptr;   // owned by knownPlugins
    std::unique_ptr<PluginTree> pluginMenuTree;
    juce::Array<int> pluginMenuIndices;

    MSkinDescription skin;

    juce::StringArray bankNames;
    juce::StringArray wavebankNames;
    juce::StringArray internalEffectNames;

    int midiDataUpCC = MSettingsKeys::MainDefaults::dataUp;
    int midiDataDownCC = MSettingsKeys::MainDefaults::dataDown;
    int midiPresetNextCC = MSettingsKeys::MainDefaults::presetNext;
    int midiPresetPreviousCC = MSettingsKeys::MainDefaults::presetPrevious;
    int midiDataShiftCC = MSettingsKeys::MainDefaults::dataShift;
    int midiLearnTarget = -1;
    float dataStep = 0.1f;

    //==============================================================================
    static const char* const errorNoDataFolder;
    static const char* const errorMissingFilePrefix;        // + limiterPath
    static const char* const errorNoWavebanks;
    static const char* const errorNoSSE2;
    static const char* const errorMissingRequiredListPrefix; // + the list's full path
    static const char* const errorMissingFiles;             // + the missing path
    static const char* const errorNoSkins;
    static const char* const errorLoadingPluginList;
    static const char* const errorBadFilePrefix;             // + the refused file's path and why
    static const char* const errorCreatingFileTitle;

private:
    bool checkFolder (const Options& options);
    void openPluginList();
    bool fail (const juce::String& message, bool clearDataFolder = true);   // always false

    juce::ReadWriteLock pluginMenuLock;

    static std::atomic<MirvoDataFiles*> instance;

    JUCE_DECLARE_NON_COPYABLE (MirvoDataFiles)
};
