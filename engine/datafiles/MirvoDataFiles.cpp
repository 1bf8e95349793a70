#include "MirvoDataFiles.h"
#include "engine/dsp/DspCpu.h"
#include "MDefaultListText.h"
#include "MRequiredFiles.h"
#include "plugins/list/MCustomScanner.h"
#include "plugins/list/MPluginListFile.h"
#include "platform/MProductRegistry.h"
#include "platform/MRegistry.h"
#include "platform/MSettingsFile.h"
#include "MSettingsKeys.h"
#include "platform/MUserMessages.h"

#include <mutex>

std::atomic<MirvoDataFiles*> MirvoDataFiles::instance { nullptr };

const char* const MirvoDataFiles::errorNoDataFolder =
    "Could not find the Mirvo Engine Data folder.\n\nClick HERE to locate manually.";
const char* const MirvoDataFiles::errorMissingFilePrefix = "The following file is missing!\n";
const char* const MirvoDataFiles::errorNoWavebanks =
    "The Mirvo Engine Data folder is missing the Wavebanks folder, please,\n"
    "check that you have correctly selected the Mirvo Engine data folder.\n\nClick HERE to locate manually.";
const char* const MirvoDataFiles::errorNoSSE2 = "We are sorry, but this product requires a SSE2 compatible processor.";
const char* const MirvoDataFiles::errorMissingRequiredListPrefix = "The following file is missing\n";
const char* const MirvoDataFiles::errorMissingFiles = "There are missing files, please, re-install.\n";
const char* const MirvoDataFiles::errorNoSkins =
    "The Mirvo Engine Data folder is missing the Skins folder, please, check that you have correctly "
    "selected the Mirvo Engine data folder.\n\nClick HERE to locate manually.";
const char* const MirvoDataFiles::errorLoadingPluginList = "Fatal error loading: Plugins List.xml";
const char* const MirvoDataFiles::errorBadFilePrefix = "The following file is damaged, please, re-install.\n";
const char* const MirvoDataFiles::errorCreatingFileTitle =
    "Error Creating File!\n(please, move the Mirvo Engine Data folder to another location\n"
    "that does not require special rights)";

namespace
{
    namespace Keys = MSettingsKeys::Main;
    constexpr char separator = '/';
}

MirvoDataFiles* MirvoDataFiles::getInstance()
{
    static std::mutex creation;
    std::lock_guard<std::mutex> lock (creation);
    if (instance.load() == nullptr)
        instance = new MirvoDataFiles();
    return instance.load();
}

//==============================================================================
MirvoDataFiles::MirvoDataFiles() : MirvoDataFiles (Options()) {}

MirvoDataFiles::MirvoDataFiles (Options options)
{
    if (instance.load() == nullptr)
        instance = this;

    if (! checkFolder (options))
        return;
    openPluginList();
}

bool MirvoDataFiles::fail (const juce::String& message, bool clearDataFolder)
{
    errorMessage = message;
    if (clearDataFolder)
        dataFolder.clear();
    return false;
}

bool MirvoDataFiles::checkFolder (const Options& options)
{
    cpuLevel = options.cpuLevel >= 0 ? options.cpuLevel : detectCpuLevel();

    const auto path = getRegistryValue (registryKeyName, registryValueName);
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return fail (errorNoDataFolder);
    juce::File folder (path);
    if (! folder.exists())
        return fail (errorNoDataFolder);
    folder = folder.getLinkedTarget();
    if (! folder.isDirectory())
        return fail (errorNoDataFolder);
    dataFolder = folder.getFullPathName().trimCharactersAtEnd ("/") + separator;

    limiterPath = dataFolder + "Shared" + separator + "Limiter" + separator + limiterFileName;
    if (! juce::File (limiterPath).existsAsFile())
        return fail (errorMissingFilePrefix + limiterPath);

    const auto product = getProductFolder();
    if (! product.getChildFile ("Wavebanks").isDirectory())
        return fail (errorNoWavebanks);

    if (cpuLevel < 1)
        return fail (errorNoSSE2);

    defaults = std::make_unique<juce::PropertySet> (false);
    defaults->setValue (Keys::skin, "Default");
    // A damaged settings file is moved aside and counts as missing: the defaults apply.
    mainSettings = MSettingsFile::open (product.getChildFile (mainSettingsFileName), settingsOptions,
                                        MSettingsFile::IfDamaged::moveAside).settings;
    if (mainSettings == nullptr)
        mainSettings = MSettingsFile::open ({}, settingsOptions, MSettingsFile::IfDamaged::useDefaults).settings;
    mainSettings->setFallbackPropertySet (defaults.get());
    skinName = mainSettings->getValue (Keys::skin, "Default");

    const auto requiredList = product.getChildFile (requiredFileListName);
    juce::MemoryBlock listBytes;
    const auto listRead = MFileReader::read (requiredList, { MFileReader::settingsMaxBytes }, listBytes);
    if (listRead.isMissing())
        return fail (errorMissingRequiredListPrefix + requiredList.getFullPathName());
    if (! listRead.wasOk())
        return fail (errorBadFilePrefix + listRead.problem);
    juce::StringArray lines;
    lines.addLines (juce::String::fromUTF8 (static_cast<const char*> (listBytes.getData()), (int) listBytes.getSize()));
    const auto missing = MRequiredFiles::findFirstMissing (lines, dataFolder, skinName, is32BitEngine);
    if (missing.isNotEmpty())
        return fail (errorMissingFiles + missing);

    skinOptions.doNotSave = true;
    // The skin is shipped content: a damaged description is left alone and its defaults apply.
    skinSettings = MSettingsFile::open (getSkinFolder().getChildFile ("Skin Settings.xml"), skinOptions,
                                        MSettingsFile::IfDamaged::useDefaults).settings;
    if (skinSettings == nullptr)
        return fail (errorNoSkins);

    midiLearnTarget = -1;
    dataStep = 0.1f;
    namespace Defaults = MSettingsKeys::MainDefaults;
    midiDataUpCC = mainSettings->getIntValue (Keys::dataUp, Defaults::dataUp);
    midiDataDownCC = mainSettings->getIntValue (Keys::dataDown, Defaults::dataDown);
    midiDataShiftCC = mainSettings->getIntValue (Keys::dataShift, Defaults::dataShift);
    midiPresetNextCC = mainSettings->getIntValue (Keys::presetNext, Defaults::presetNext);
    midiPresetPreviousCC = mainSettings->getIntValue (Keys::presetPrevious, Defaults::presetPrevious);

    skin.loadImages (getSkinFolder());
    if (skin.imageProblem.isNotEmpty())
        return fail (errorBadFilePrefix + skin.imageProblem);
    listFilesWithoutExtension (product.getChildFile ("Banks"), "*.MirvoTQBank", bankNames);
    listFilesWithoutExtension (product.getChildFile ("Wavebanks"), "*.MirvoWavebank", wavebankNames);
    skin.loadValues (*skinSettings, getSkinFolder());
    if (skin.imageProblem.isNotEmpty())
        return fail (errorBadFilePrefix + skin.imageProblem);
    return true;
}

void MirvoDataFiles::openPluginList()
{
    const auto listFile = getProductFolder().getChildFile (pluginListFileName);
    // A damaged list is moved aside ("<name>.damaged") and made anew from the default, as if it were missing.
    if (MSettingsFile::openable (listFile, MFileReader::pluginListMaxBytes) == juce::File())
    {
        fail (errorLoadingPluginList, false);
        return;
    }
    if (! listFile.existsAsFile())
    {
        const auto text = MDefaultListText::expandEnginePath (MDefaultListText::getDefaultListText (is32BitEngine),
                                                              dataFolder);
        // A file that was created but could not be written is as lost as one never created: say so too.
        if (! (listFile.create().wasOk() && listFile.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8())))
            MUserMessages::show (errorCreatingFileTitle, listFile.getFullPathName());
    }

    pluginListFile = std::make_unique<MPluginListFile> (listFile);
    if (pluginListFile == nullptr)
    {
        fail (errorLoadingPluginList, false);
        return;
    }

    formatManager = std::make_unique<juce::AudioPluginFormatManager>();
    knownPlugins = std::make_unique<MKnownPluginList>();
    formatManager->addDefaultFormats();
    pluginListFile->loadList (*knownPlugins);
    // Filling the list is no change to save: drop its pending change message before listening.
    knownPlugins->dispatchPendingMessages();
    pluginListWriter = std::make_unique<MPluginListWriter> (*pluginListFile, *knownPlugins);
    knownPlugins->addChangeListener (this);

    if (mainSettings->getBoolValue (Keys::useExternalScanner, false))
    {
        auto scanner = std::make_unique<MCustomScanner> (dataFolder + "Shared" + separator);
        customScanner = scanner.get();
        knownPlugins->setCustomScanner (std::move (scanner));
    }

    rebuildPluginMenu();
    internalEffectNames.add ("Zezazu DE Zodovo");
}

MirvoDataFiles::~MirvoDataFiles()
{
    if (mainSettings != nullptr)
    {
        mainSettings->setFallbackPropertySet (nullptr);
        if (errorMessage.isEmpty())
            mainSettings->saveIfNeeded();
    }
    mainSettings.reset();
    skinSettings.reset();
    defaults.reset();

    if (knownPlugins != nullptr)
    {
        // A change still waiting for its asynchronous message would otherwise never reach the file.
        knownPlugins->dispatchPendingMessages();
        knownPlugins->removeChangeListener (this);
        pluginListWriter.reset();   // waits for the last save
        knownPlugins->setCustomScanner (nullptr);
        customScanner = nullptr;
    }
    {
        const juce::ScopedWriteLock lock (pluginMenuLock);
        pluginMenuTree.reset();
        pluginMenuIndices.clear();
    }
    knownPlugins.reset();
    pluginListFile.reset();
    formatManager.reset();

    auto* self = this;
    instance.compare_exchange_strong (self, nullptr);
}

//==============================================================================
void MirvoDataFiles::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (knownPlugins == nullptr || source != knownPlugins.get())
        return;
    // Merging and writing 2000 entries takes a quarter of a second: only the copy is made here.
    pluginListWriter->saveSoon();
    rebuildPluginMenu();
}

void MirvoDataFiles::rebuildPluginMenu()
{
    if (knownPlugins == nullptr)
        return;

    // Built aside and swapped in under the lock: a worker reading the menu never sees a half-built tree.
    auto tree = knownPlugins->createTree (MKnownPluginList::sortAlphabetically);
    juce::Array<int> indices;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < tree->plugins.size(); ++i)
        {
            const auto& p = tree->plugins.getReference (i);
            if (p.active && ! p.isInstrument && p.topOfList == (pass == 0))
                indices.add (i);
        }

    const juce::ScopedWriteLock lock (pluginMenuLock);
    pluginMenuTree = std::move (tree);
    pluginMenuIndices.swapWith (indices);
}

juce::Array<MirvoDataFiles::PluginDescription> MirvoDataFiles::getPluginMenuEntries() const
{
    const juce::ScopedReadLock lock (pluginMenuLock);
    juce::Array<PluginDescription> entries;
    if (pluginMenuTree != nullptr)
        for (int index : pluginMenuIndices)
            entries.add (pluginMenuTree->plugins.getReference (index));
    return entries;
}

//==============================================================================
juce::String MirvoDataFiles::getRegistryValue (const juce::String& key, const juce::String& name)
{
    return MProductRegistry::getValue (key, name);
}

void MirvoDataFiles::setRegistryValue (const juce::String& key, const juce::String& name, const juce::String& value)
{
    MProductRegistry::setValue (key, name, value);
}

void MirvoDataFiles::removeRegistryValue (const juce::String& key, const juce::String& name)
{
    MProductRegistry::removeValue (key, name);
}

int MirvoDataFiles::detectCpuLevel()
{
    return DspCpu::detectLevel();
}

void MirvoDataFiles::parseSkinRectangle (const juce::String& key, juce::Rectangle<int>& rectangle) const
{
    if (skinSettings != nullptr)
        rectangle = MSkinDescription::parseSkinRectangle (*skinSettings, key);
    else
        rectangle = MSkinDescription::parseRectangle (MSkinDescription::defaultRectangleText);
}

void MirvoDataFiles::parseSkinFont (const juce::String& key, juce::Font& font, juce::Colour& colour) const
{
    const auto parsed = skinSettings != nullptr ? MSkinDescription::parseSkinFont (*skinSettings, key)
                                                : MSkinDescription::parseFont (MSkinDescription::defaultFontText);
    font = parsed.font;
    colour = parsed.colour;
}

void MirvoDataFiles::sliceSkinImage (const juce::Image& image, juce::Image pieces[3], int width, int markerColumn)
{
    MSkinDescription::sliceSkinImage (image, pieces, width, markerColumn);
}

void MirvoDataFiles::listFilesWithoutExtension (const juce::File& folder, const juce::String& wildcard,
                                                juce::StringArray& names)
{
    // Directory order is arbitrary on Linux: menus list the names sorted.
    juce::StringArray found;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, wildcard))
        found.add (file.getFileNameWithoutExtension());
    found.sortNatural();
    names.addArray (found);
}

juce::File MirvoDataFiles::getProductFolder() const
{
    return dataFolder.isEmpty() ? juce::File() : juce::File (dataFolder + "Mirvo TQ");
}

juce::File MirvoDataFiles::getSkinFolder() const
{
    return getProductFolder().getChildFile ("Skins").getChildFile (skinName);
}
