#pragma once

#include "engine/processor/MEditorModel.h"
#include "platform/MFileReader.h"
#include "MEditorDataFolder.h"

#include <juce_core/juce_core.h>

/** The program and bank files of the data folder and the commands that read and write them: the clipboard
    program, program files the user picks and the named banks. No windows: the menus ask the questions and
    show what a command reports.

    Writes go to a temporary file that then replaces the old one, so a write that fails leaves the old file
    as it was. A bank name becomes a file name and is refused when it could name anything but a file in the
    banks folder. An inert processor reads and writes nothing. */
class MProgramFiles
{
public:
    static constexpr const char* programPattern = "*.MirvoTQProgram";
    static constexpr const char* bankExtension = ".MirvoTQBank";
    static constexpr const char* defaultBankName = "Default";
    /** Far above any bank the engine writes (the default bank is under a megabyte). */
    static constexpr size_t stateMaxBytes = MFileReader::stateMaxBytes;

    /** What a command has to tell the user; nothing when the title is empty. */
    struct Report
    {
        juce::String title, text;
        explicit operator bool() const noexcept   { return title.isNotEmpty(); }
    };

    explicit MProgramFiles (MEditorModel);

    juce::File getProgramsFolder() const;
    juce::File getBanksFolder() const;
    juce::File getClipboardFile() const;
    /** The bank file of a name; an invalid file when the name is not usable as a file name. */
    juce::File getBankFile (const juce::String& name) const;

    /** Not empty, no path separator and no "..". */
    static bool isUsableName (const juce::String& name);
    /** Why a name was refused. */
    static Report refusedName (const juce::String& name);

    bool canPaste() const;
    bool canLoadProgram() const;
    bool bankExists (const juce::String& name) const;

    // Program commands: the current program to or from a file.
    Report copyProgram();
    Report pasteProgram();
    Report saveProgram (const juce::File& target);
    Report loadProgram (const juce::File& source);

    // Bank commands on the current bank name and the list of bank names.
    Report saveBank (const juce::String& name);
    Report renameBank (const juce::String& newName);
    Report deleteBank();
    Report loadBank (int index);

    /** Writes bytes through a temporary file beside target (creating the folders); false leaves target as it
        was. An empty block is not written. */
    static bool replaceFile (const juce::File& target, const juce::MemoryBlock& bytes);

private:
    bool isInert() const;
    Report writeState (const juce::File& target, bool allPrograms);
    /** Reads a state file (bounded, regular files only) into bytes; a report when it could not be read. */
    static Report readState (const juce::File& source, juce::MemoryBlock& bytes);
    static Report cannotWrite (const juce::File& file);
    Report refuseDefaultBank() const;

    MEditorModel model;
    MEditorDataFolder folder;
};
