#pragma once

#include "MProgramFiles.h"
#include "engine/datafiles/MControllerSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MirvoTqAudioProcessorEditor;

/** The editor's two main menus: Options (global settings, controller learning, the plug-in manager, panic,
    the about box) behind the skin's logo, and Programs (program selection, program and bank files) behind
    the preset name. Each run builds the menu, waits for the choice and carries it out; the questions go
    through MEditorDialogs and the files through MProgramFiles. */
class MEditorMenus
{
public:
    enum OptionId
    {
        about = 1,
        pluginsManager = 2,
        panicId = 4,
        showConfirmationBoxes = 12,
        audioMidiSettings = 222,
        editTuning = 982,
        learnDataUp = -22000 - MControllerSettings::dataUp,   // to learnPresetPrevious: -22000 - learn target
        learnDataDown = -22000 - MControllerSettings::dataDown,
        learnDataRate = -22000 - MControllerSettings::dataShift,
        learnPresetNext = -22000 - MControllerSettings::presetNext,
        learnPresetPrevious = -22000 - MControllerSettings::presetPrevious
    };

    enum ProgramId
    {
        renameProgram = -10,
        saveBank = -12,
        renameBank = -14,
        deleteBank = -16,
        copyProgram = -92,
        pasteProgram = -94,
        saveProgram = -96,
        loadProgram = -98,
        firstBank = 1000           // + index into the bank names; programs are 1 + index
    };

    static constexpr float maxTuning = 99999.0f;

    explicit MEditorMenus (MirvoTqAudioProcessorEditor&);

    juce::PopupMenu createOptionsMenu() const;
    juce::PopupMenu createProgramsMenu() const;

    void showOptionsMenu();
    void showProgramsMenu();
    void performOption (int id);
    void performProgram (int id);

    /** Releases every sounding voice of the four zones. */
    void panic();

private:
    void askTuning();
    void learnController (int id);
    void showAboutBox();
    void openPluginList();
    void askRenameProgram();
    void askSaveProgram();
    void askLoadProgram();
    void askSaveBank();
    void askRenameBank();
    void askDeleteBank();
    void askLoadBank (int index);
    /** Shows what a command reported, if anything, and repaints the editor. */
    void finish (const MProgramFiles::Report&);

    MirvoTqAudioProcessorEditor& editor;
    MProgramFiles files;
};
