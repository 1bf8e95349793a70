#pragma once

#include "MControllerSettings.h"
#include "MEnginePlugins.h"
#include "MSkinDescription.h"
#include "platform/MProductRegistry.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <mutex>

/** Everything the engine keeps from the shared data folder: where it is and whether it is usable, the main
    settings, the skin, the bank and wavebank names, the plug-in formats, the known-plug-in list with its
    file and the effect menu built from it.

    One per process (getInstance). Construction checks the folder step by step; the first failure stores
    its text in the folder's error message (and normally clears folder.dataFolder), and every other part of the
    engine then leaves programs, state and files alone while the folder is refused.
*/
class MirvoDataFiles : public juce::DeletedAtShutdown
{
public:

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

    juce::File getProductFolder() const;   // folder.dataFolder + "Mirvo TQ"; invalid while that is empty
    juce::File getSkinFolder() const;

    //==============================================================================
    /** The data folder and whether the engine can use it. */
    struct Folder
    {
        juce::String dataFolder;     // with a trailing separator; empty while or after an error
        int cpuLevel = 0;            // detectCpuLevel's, checked with the folder: 0 refuses it
        juce::String limiterPath;

        /** Empty while the folder is usable, else the text the editor shows. Written while the folder is
            checked and on the message thread (the editor's locate), read where the text is shown. */
        const juce::String& getErrorMessage() const noexcept { return errorMessage; }
        void setErrorMessage (const juce::String& text)
        {
            errorMessage = text;
            refused.store (text.isNotEmpty());
        }
        /** Whether there is an error text, from any thread: the audio thread and the workers ask while
            the editor may replace the text. */
        bool isRefused() const noexcept { return refused.load(); }

    private:
        juce::String errorMessage;
        std::atomic<bool> refused { false };
    };

    /** The main settings and the current skin's settings. */
    struct Settings
    {
        std::unique_ptr<juce::PropertiesFile> mainSettings;   // "Main Settings Mirvo TQ.xml"
        juce::PropertiesFile::Options skinOptions;            // doNotSave but while the editor edits the skin
        std::unique_ptr<juce::PropertiesFile> skinSettings;   // the skin's "Skin Settings.xml"
        juce::String skinName { "Default" };
    };

    /** What the menus offer besides the plug-ins. */
    struct Names
    {
        juce::StringArray bankNames;
        juce::StringArray wavebankNames;
        juce::StringArray internalEffectNames;
    };

    Folder folder;
    Settings settings;
    MEnginePlugins plugins;   // opened once every check passed
    MSkinDescription skin;    // the values from the start; the pictures once loadSkinImages has run

    /** Reads the skin's pictures into skin, once (later calls do nothing): what an editor draws with, so the
        editor asks for them when it is made. Nothing while the folder's check never reached the skin. */
    void loadSkinImages();
    Names names;
    MControllerSettings controllers;

    //==============================================================================
    static const char* const errorNoDataFolder;
    static const char* const errorMissingFilePrefix;        // + folder.limiterPath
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

    std::unique_ptr<juce::PropertySet> defaults;          // the main settings' fallback: "Skin" = "Default"
    juce::PropertiesFile::Options settingsOptions;        // of the main settings

    static std::atomic<MirvoDataFiles*> instance;

    std::mutex skinImageLock;
    bool skinImagesChecked = false;   // the check read the pictures (the folder may still be refused)
    std::atomic<bool> skinImagesLoaded { false };

    JUCE_DECLARE_NON_COPYABLE (MirvoDataFiles)
};
