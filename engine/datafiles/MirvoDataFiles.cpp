/*
 * Finds the shared data folder, decides whether the engine can use it and loads what the engine
 * needs from it. The constructor runs checkFolder, whose steps build on each other: the folder
 * path, then the main settings, then the skin name, then the files that depend on that name. The
 * first failing step goes through fail, which records the error text and ends the check, and
 * openPluginList runs only after a full pass. The skin's pictures are read once as a test and
 * released, then loadSkinImages reads them again on demand. The destructor takes the settings
 * apart in a fixed order and gives up the process-wide pointer.
 */
#include "MirvoDataFiles.h"
#include "engine/dsp/DspCpu.h"
#include "MDefaultListText.h"
#include "MRequiredFiles.h"
#include "platform/MFileNames.h"
#include "platform/MFileWriter.h"
#include "platform/MLogFile.h"
#include "platform/MProductRegistry.h"
#include "platform/MRegistry.h"
#include "platform/MSettingsFile.h"
#include "MSettingsKeys.h"
#include "platform/MUserMessages.h"

#include <mutex>

std::atomic<MirvoDataFiles*> MirvoDataFiles::instance { nullptr };

const char* const MirvoDataFiles::errorNoDataFolder =
    "Could not find the Mirvo Engine Data folder.\n\nClick HERE to locate manually.";
// The texts named as prefixes end with a newline because a path is appended to them directly.
// errorLoadingPluginList has none, so openPluginList adds its own.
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

// The lock makes two threads that arrive together share one object. It is held while the
// constructor runs and is not recursive, so nothing the constructor calls on this thread may call
// getInstance. After the object has been destroyed, the next call makes a new one.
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
    // An object constructed directly, for instance with its own Options, becomes the shared one if
    // there is none yet; a further one leaves the pointer alone.
    if (instance.load() == nullptr)
        instance = this;

    if (! checkFolder (options))
        return;
    openPluginList();
}

// Returns false so that a check can end with "return fail (...)". The log line comes first because
// it quotes dataFolder, which may be cleared below. With clearDataFolder false the folder counts
// as refused but its path stays available.
bool MirvoDataFiles::fail (const juce::String& message, bool clearDataFolder)
{
    // The editor shows the text in the synthesizer's window; the log keeps it, with the folder it was about.
    MLogFile::write ("data folder " + (folder.dataFolder.isNotEmpty() ? folder.dataFolder.quoted() : juce::String ("(none)"))
                     + " refused: " + message);
    folder.setErrorMessage (message);
    if (clearDataFolder)
        folder.dataFolder.clear();
    return false;
}

bool MirvoDataFiles::checkFolder (const Options& options)
{
    folder.cpuLevel = options.cpuLevel >= 0 ? options.cpuLevel : detectCpuLevel();

    // A relative path would depend on the current directory of the host process, so it is treated
    // like a missing one.
    const auto path = getRegistryValue (registryKeyName, registryValueName);
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return fail (errorNoDataFolder);
    juce::File chosen (path);
    if (! chosen.exists())
        return fail (errorNoDataFolder);
    // The link is resolved before the directory test, so the paths built from here on start at the
    // real folder.
    chosen = chosen.getLinkedTarget();
    if (! chosen.isDirectory())
        return fail (errorNoDataFolder);
    // Ends in exactly one separator, since paths are made by plain appending: "/data/mirvo"
    // becomes "/data/mirvo/", and the root "/" stays "/". It is set before the remaining checks
    // because getProductFolder and the log text in fail read it.
    folder.dataFolder = chosen.getFullPathName().trimCharactersAtEnd ("/") + separator;

    folder.limiterPath = folder.dataFolder + "Shared" + separator + "Limiter" + separator + limiterFileName;
    if (! juce::File (folder.limiterPath).existsAsFile())
        return fail (errorMissingFilePrefix + folder.limiterPath);

    const auto product = getProductFolder();
    if (! product.getChildFile ("Wavebanks").isDirectory())
        return fail (errorNoWavebanks);

    // The level was found at the start but is judged only here, so a missing folder, limiter or
    // Wavebanks folder is reported ahead of an unsuitable processor.
    if (folder.cpuLevel < 1)
        return fail (errorNoSSE2);

    defaults = std::make_unique<juce::PropertySet> (false);
    defaults->setValue (Keys::skin, "Default");
    // A damaged settings file is moved aside and counts as missing: the defaults apply.
    settings.mainSettings = MSettingsFile::open (product.getChildFile (mainSettingsFileName), settingsOptions,
                                         MSettingsFile::IfDamaged::moveAside).settings;
    // Opens settings without a file when the real ones cannot be had. The code below uses
    // mainSettings without a null test, so it relies on this call giving an object.
    if (settings.mainSettings == nullptr)
        settings.mainSettings = MSettingsFile::open ({}, settingsOptions, MSettingsFile::IfDamaged::useDefaults).settings;
    // The settings keep only a pointer to defaults and do not own it, so defaults has to live
    // until that pointer is taken away in the destructor.
    settings.mainSettings->setFallbackPropertySet (defaults.get());
    settings.skinName = settings.mainSettings->getValue (Keys::skin, "Default");
    // A skin is a folder of the Skins folder: a name that leads elsewhere ("../x") would read files from
    // anywhere, so such a name counts as no name.
    if (! MFileNames::isPlainName (settings.skinName))
    {
        MLogFile::write ("skin name " + settings.skinName.quoted() + " of " + product.getChildFile (mainSettingsFileName).getFullPathName()
                         + " refused: not a folder of the Skins folder; the Default skin is used");
        // Only the name in use changes; the stored setting keeps its text. This has to be settled
        // before the required files are checked and before getSkinFolder is used.
        settings.skinName = "Default";
    }

    const auto requiredList = product.getChildFile (requiredFileListName);
    juce::MemoryBlock listBytes;
    const auto listRead = MFileReader::read (requiredList, { MFileReader::settingsMaxBytes }, listBytes);
    // A list that is absent and one that cannot be read get different texts: the first names the
    // path, the second gives the reader's reason.
    if (listRead.isMissing())
        return fail (errorMissingRequiredListPrefix + requiredList.getFullPathName());
    if (! listRead.wasOk())
        return fail (errorBadFilePrefix + listRead.problem);
    juce::StringArray lines;
    if (! MRequiredFiles::readLines (listBytes, lines))
        return fail (errorBadFilePrefix + requiredList.getFullPathName() + ": not UTF-8 text");
    // Stops at the first missing file and names that one only; an empty result means that nothing
    // on the list is missing. The skin name takes part, so the outcome can differ from skin to
    // skin.
    const auto missing = MRequiredFiles::findFirstMissing (lines, folder.dataFolder, settings.skinName, is32BitEngine);
    if (missing.isNotEmpty())
        return fail (errorMissingFiles + missing);

    settings.skinOptions.doNotSave = true;
    // The skin is shipped content: a damaged description is left alone and its defaults apply.
    settings.skinSettings = MSettingsFile::open (getSkinFolder().getChildFile ("Skin Settings.xml"), settings.skinOptions,
                                         MSettingsFile::IfDamaged::useDefaults).settings;
    if (settings.skinSettings == nullptr)
        return fail (errorNoSkins);

    controllers.load (*settings.mainSettings);

    // Every picture is read here, so a damaged one refuses the folder at once; they are let go again and
    // read anew when an editor first wants them (loadSkinImages): decoded, they are about 11 MB, which an
    // engine whose editor never opens would hold for nothing.
    skin.loadImages (getSkinFolder());
    // Set before the result is examined: it records that the check got as far as the pictures, not
    // that they were good.
    skinImagesChecked = true;
    if (skin.imageProblem.isNotEmpty())
    {
        skin.releaseImages();
        return fail (errorBadFilePrefix + skin.imageProblem);
    }
    listFilesWithoutExtension (product.getChildFile ("Banks"), "*.MirvoTQBank", names.bankNames);
    listFilesWithoutExtension (product.getChildFile ("Wavebanks"), "*.MirvoWavebank", names.wavebankNames);
    // Reads the About box picture along with the values, which loadImages did not cover. That is
    // why imageProblem is tested a second time below, after the pictures are released.
    skin.loadValues (*settings.skinSettings, getSkinFolder());
    skin.releaseImages();
    if (skin.imageProblem.isNotEmpty())
        return fail (errorBadFilePrefix + skin.imageProblem);
    return true;
}

// Safe to call repeatedly and from several threads. The first test avoids the lock once the
// pictures are there, and the second, under the lock, stops a thread that waited from loading them
// again.
void MirvoDataFiles::loadSkinImages()
{
    if (skinImagesLoaded.load())
        return;
    const std::lock_guard<std::mutex> lock (skinImageLock);
    if (! skinImagesChecked || skinImagesLoaded.load())
        return;
    // A picture damaged since the check is left empty, as one is where the check refused the folder.
    const auto problem = skin.imageProblem;
    // loadImages does not include the About box, and releaseImages let that go as well, so it is
    // read separately.
    skin.loadImages (getSkinFolder());
    skin.loadAboutBox (getSkinFolder());
    // Loading may have written a new problem; putting the old text back keeps the result of the
    // check as it was.
    skin.imageProblem = problem;
    // Set last, so a thread that sees true without taking the lock also sees the finished
    // pictures.
    skinImagesLoaded = true;
}

void MirvoDataFiles::openPluginList()
{
    const auto listFile = getProductFolder().getChildFile (pluginListFileName);
    // A damaged list is moved aside ("<name>.damaged") and made anew from the default, as if it were missing.
    if (MSettingsFile::openable (listFile, MFileReader::pluginListMaxBytes) == juce::File())
    {
        fail (errorLoadingPluginList + juce::String ("\n") + listFile.getFullPathName()
                  + ": damaged, and it could not be moved aside", false);
        return;
    }
    // Also true for a folder or a broken link of that name, which is why both are looked for
    // before anything is written.
    if (! listFile.existsAsFile())
    {
        const auto text = MDefaultListText::expandEnginePath (MDefaultListText::getDefaultListText (is32BitEngine),
                                                              folder.dataFolder);
        // Written whole or not at all: an empty file left by a full disk would be refused at the next start.
        // A folder or a link in its place is left alone (the list then lives in memory only).
        const auto problem = listFile.exists() || listFile.isSymbolicLink()
                               ? juce::String ("a folder or a link is in its place")
                               : MFileWriter::replace (listFile, text.toRawUTF8(), text.getNumBytesAsUTF8());
        // Failing to create the list does not refuse the folder: the user is told, and the
        // plug-ins are opened all the same.
        if (problem.isNotEmpty())
        {
            MLogFile::write ("could not create " + listFile.getFullPathName() + ": " + problem);
            MUserMessages::show (errorCreatingFileTitle, listFile.getFullPathName() + "\n" + problem);
        }
    }

    const bool useExternalScanner = settings.mainSettings->getBoolValue (Keys::useExternalScanner, false);
    // The path of the Shared folder is passed only when the setting asks for the external scanner;
    // otherwise the text is empty. An absent setting counts as no.
    plugins.open (listFile, useExternalScanner ? folder.dataFolder + "Shared" + separator : juce::String());
    names.internalEffectNames.add ("Zezazu DE Zodovo");
}

MirvoDataFiles::~MirvoDataFiles()
{
    // Null when the check ended before the main settings were opened, for example because no
    // folder was found.
    if (settings.mainSettings != nullptr)
    {
        settings.mainSettings->setFallbackPropertySet (nullptr);
        if (folder.getErrorMessage().isEmpty())
            settings.mainSettings->saveIfNeeded();
    }
    // The members would otherwise be destroyed in reverse order of declaration, with defaults
    // going before the settings that refer to it.
    settings.mainSettings.reset();
    settings.skinSettings.reset();
    defaults.reset();

    auto* self = this;
    // Clears the shared pointer only if it is this object's, so destroying a second object leaves
    // the first one reachable.
    instance.compare_exchange_strong (self, nullptr);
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

// Reads the setting anew on each call instead of using the copy that loadValues stored. Without
// skin settings, as after an early refusal, the result is 0, 0, 100, 100.
void MirvoDataFiles::parseSkinRectangle (const juce::String& key, juce::Rectangle<int>& rectangle) const
{
    if (settings.skinSettings != nullptr)
        rectangle = MSkinDescription::parseSkinRectangle (*settings.skinSettings, key);
    else
        rectangle = MSkinDescription::parseRectangle (MSkinDescription::defaultRectangleText);
}

// Works as parseSkinRectangle does; without skin settings both results come from the default text,
// opaque black Verdana at height 12.
void MirvoDataFiles::parseSkinFont (const juce::String& key, juce::Font& font, juce::Colour& colour) const
{
    const auto parsed = settings.skinSettings != nullptr ? MSkinDescription::parseSkinFont (*settings.skinSettings, key)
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
    // Natural order compares numbers by value, so "Bank 2" comes before "Bank 10". Only the new
    // names are sorted, and they are then added after any already in the list.
    found.sortNatural();
    names.addArray (found);
}

juce::File MirvoDataFiles::getProductFolder() const
{
    return folder.dataFolder.isEmpty() ? juce::File() : juce::File (folder.dataFolder + "Mirvo TQ");
}

// Depends on skinName being a plain folder name, which checkFolder ensures before it first calls
// this; until then the name is the initial "Default".
juce::File MirvoDataFiles::getSkinFolder() const
{
    return getProductFolder().getChildFile ("Skins").getChildFile (settings.skinName);
}
