/*
 * Forwards the editor's questions and changes to the data files of its model, through one pointer
 * that may be null. Nearly every method tests that pointer first and answers with an empty or
 * neutral value without it, so callers need no test of their own. getSkin() is the exception, as
 * it returns a reference and has nothing to refer to. Nothing is cached here: a change made
 * through one copy is seen by the others.
 */
#include "MEditorDataFolder.h"
#include "engine/datafiles/MirvoDataFiles.h"
#include "engine/processor/MEditorModel.h"
#include "platform/MSettingsFile.h"

MEditorDataFolder::MEditorDataFolder (const MEditorModel& model) : files (model.getDataFiles()) {}

//==============================================================================
juce::String MEditorDataFolder::getErrorMessage() const
{
    return files != nullptr ? files->folder.getErrorMessage() : juce::String();
}

void MEditorDataFolder::setErrorMessage (const juce::String& text)
{
    if (files != nullptr)
        files->folder.setErrorMessage (text);
}

bool MEditorDataFolder::isRefused() const noexcept
{
    return files != nullptr && files->folder.isRefused();
}

bool MEditorDataFolder::isFound() const noexcept
{
    // A refused folder still counts as found while its path is known. Only a refusal with an empty
    // path, or no data files at all, gives false.
    return files != nullptr && ! (files->folder.isRefused() && files->folder.dataFolder.isEmpty());
}

void MEditorDataFolder::storeLocation (const juce::File& folder)
{
    MirvoDataFiles::setRegistryValue (MirvoDataFiles::registryKeyName, MirvoDataFiles::registryValueName,
                                      folder.getFullPathName());
}

//==============================================================================
const MSkinDescription& MEditorDataFolder::getSkin() const
{
    // Callers must know that a data folder exists; the assertion checks this in debug builds only.
    jassert (files != nullptr);
    return files->skin;
}

juce::Rectangle<int> MEditorDataFolder::getSkinRectangle (const juce::String& key) const
{
    // Starts as the empty rectangle, which is what the caller gets when there are no data files.
    juce::Rectangle<int> area;
    if (files != nullptr)
        files->parseSkinRectangle (key, area);
    return area;
}

juce::PropertiesFile* MEditorDataFolder::getSkinSettings() const noexcept
{
    return files != nullptr ? files->settings.skinSettings.get() : nullptr;
}

void MEditorDataFolder::openSkinSettingsForEditing()
{
    if (files == nullptr)
        return;
    auto& settings = files->settings;
    // This must be cleared before the open below, which is given these options; a file opened with
    // doNotSave set would not be written.
    settings.skinOptions.doNotSave = false;
    auto opened = MSettingsFile::open (files->getSkinFolder().getChildFile ("Skin Settings.xml"),
                                       settings.skinOptions, MSettingsFile::IfDamaged::useDefaults);
    // When opening fails, the present settings stay in use. On success they are replaced, so a
    // pointer taken from getSkinSettings() earlier must be fetched again.
    if (opened.settings != nullptr)
        settings.skinSettings = std::move (opened.settings);
}

juce::PropertiesFile* MEditorDataFolder::getMainSettings() const noexcept
{
    return files != nullptr ? files->settings.mainSettings.get() : nullptr;
}

juce::File MEditorDataFolder::getProductFolder() const
{
    return files != nullptr ? files->getProductFolder() : juce::File();
}

juce::String MEditorDataFolder::getDataFolderPath() const
{
    return files != nullptr ? files->folder.dataFolder : juce::String();
}

int MEditorDataFolder::getCpuLevel() const noexcept
{
    return files != nullptr ? files->folder.cpuLevel : 0;
}

//==============================================================================
juce::StringArray MEditorDataFolder::getBankNames() const
{
    // The caller gets a copy; changes to the list have to go through the three methods below.
    return files != nullptr ? files->names.bankNames : juce::StringArray();
}

void MEditorDataFolder::addBankName (const juce::String& name)
{
    if (files != nullptr)
        files->names.bankNames.addIfNotAlreadyThere (name);
}

void MEditorDataFolder::renameBankName (const juce::String& from, const juce::String& to)
{
    if (files == nullptr)
        return;
    auto& names = files->names.bankNames;
    // The search ignores case, so "basic" finds "Basic". The new name takes the same index, which
    // keeps the order of the menu.
    const int index = names.indexOf (from, true);
    // An unknown name gives -1 and changes nothing.
    if (index >= 0)
        names.set (index, to);
}

void MEditorDataFolder::removeBankName (const juce::String& name)
{
    // Ignores case as renameBankName() does, and removes each entry that matches.
    if (files != nullptr)
        files->names.bankNames.removeString (name, true);
}

juce::StringArray MEditorDataFolder::getWavebankNames() const
{
    return files != nullptr ? files->names.wavebankNames : juce::StringArray();
}

juce::StringArray MEditorDataFolder::getInternalEffectNames() const
{
    return files != nullptr ? files->names.internalEffectNames : juce::StringArray();
}

MControllerSettings* MEditorDataFolder::getControllers() const noexcept
{
    return files != nullptr ? &files->controllers : nullptr;
}

MEnginePlugins* MEditorDataFolder::getPlugins() const noexcept
{
    return files != nullptr ? &files->plugins : nullptr;
}
