#pragma once

#include "engine/datafiles/MSkinDescription.h"

#include <juce_data_structures/juce_data_structures.h>

class MControllerSettings;
class MEditorModel;
class MEnginePlugins;
class MirvoDataFiles;

/** What the editor uses of the data folder: whether it is usable, the skin it draws with, the main and skin
    settings it keeps its places and choices in, where its program and bank files go, the names its menus
    offer, the MIDI controllers it learns and the plug-ins of its effect menu and list window.

    A handle on the data folder of the editor's processor: copies share it, and it outlives every editor
    piece. This is the one place the editor meets the data folder itself; its pieces are handed a copy.
    The message thread. */
class MEditorDataFolder
{
public:
    /** The data folder of the model's processor (none in an inert one); reads nothing itself. */
    explicit MEditorDataFolder (const MEditorModel& model);

    //==============================================================================
    // What the editor shows while the folder is unusable; these hold without any data folder too.

    /** Empty while the folder is usable, else the text the editor shows instead of its panels. */
    juce::String getErrorMessage() const;
    void setErrorMessage (const juce::String& text);
    bool isRefused() const noexcept;
    /** A data folder was found, usable or not: only then is there a skin to click. */
    bool isFound() const noexcept;
    /** Where the engine looks for its data folder from its next start on. */
    static void storeLocation (const juce::File& folder);

    //==============================================================================
    /** The skin's values and pictures; only where a data folder was opened (every piece of the panels). */
    const MSkinDescription& getSkin() const;
    /** A rectangle of the skin settings; the default rectangle where they are missing. */
    juce::Rectangle<int> getSkinRectangle (const juce::String& key) const;
    /** The current skin's "Skin Settings.xml", or null. */
    juce::PropertiesFile* getSkinSettings() const noexcept;
    /** Skin editing saves the knobs' places: the skin settings become a file that is written. */
    void openSkinSettingsForEditing();
    /** "Main Settings Mirvo TQ.xml", or null. */
    juce::PropertiesFile* getMainSettings() const noexcept;

    /** The product's own folder (programs, banks, the copied program); invalid while there is none. */
    juce::File getProductFolder() const;
    /** The data folder's path with its trailing separator; empty while there is none. */
    juce::String getDataFolderPath() const;
    /** 2 with AVX and FMA3, 1 with SSE2: what the About box names. */
    int getCpuLevel() const noexcept;

    //==============================================================================
    /** The banks the Programs menu offers; the bank files the editor saves, renames and deletes change it. */
    juce::StringArray getBankNames() const;
    void addBankName (const juce::String& name);
    void renameBankName (const juce::String& from, const juce::String& to);
    void removeBankName (const juce::String& name);

    juce::StringArray getWavebankNames() const;
    juce::StringArray getInternalEffectNames() const;

    /** The MIDI controllers of the data and program steps, or null. */
    MControllerSettings* getControllers() const noexcept;
    /** The plug-in formats, the known-plug-in list and the effect menu, or null. */
    MEnginePlugins* getPlugins() const noexcept;

private:
    MirvoDataFiles* files;
};
