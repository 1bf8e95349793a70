/*
 * Moves program and bank states between the model and files. Saving asks the model for a state
 * block and replaces the target file with it; loading reads a file into a block first and touches
 * the model only when that worked. A program is handed straight to setStateInformation, while a
 * bank is left as pending state for a queued job. The bank commands also keep three things in
 * step: the file, the list of names in the data folder and the model's bank name. An empty Report
 * means success or that there was nothing to do.
 */
#include "MProgramFiles.h"
#include "platform/MFileNames.h"
#include "platform/MFileWriter.h"
#include "platform/MFileReader.h"
#include "engine/processor/MEditorModel.h"
#include "engine/processor/ProcessingJob.h"

// The folder is made from the member model, so model has to stay declared before it.
MProgramFiles::MProgramFiles (MEditorModel owner) : model (owner), folder (model) {}

bool MProgramFiles::isInert() const
{
    return model.isInert();
}

juce::File MProgramFiles::getProgramsFolder() const
{
    // The empty file returned here carries the inert state onwards: canPaste, canLoadProgram and
    // writeState all treat it as nothing there.
    if (isInert())
        return {};
    return folder.getProductFolder().getChildFile ("Programs");
}

juce::File MProgramFiles::getBanksFolder() const
{
    if (isInert())
        return {};
    return folder.getProductFolder().getChildFile ("Banks");
}

juce::File MProgramFiles::getClipboardFile() const
{
    if (isInert())
        return {};
    return folder.getProductFolder().getChildFile ("Extras").getChildFile ("Copy.MirvoTQProgram");
}

bool MProgramFiles::isUsableName (const juce::String& name)
{
    // A name of spaces alone counts as empty.
    return name.trim().isNotEmpty() && MFileNames::isPlainName (name);
}

MProgramFiles::Report MProgramFiles::refusedName (const juce::String& name)
{
    return { "Invalid Name!", "\"" + name + "\" can't name a bank: a name can't be empty or hold \"/\", \"\\\" or \"..\"." };
}

juce::File MProgramFiles::getBankFile (const juce::String& name) const
{
    // This local hides the member of the same name: here folder is the banks folder.
    const auto folder = getBanksFolder();
    if (folder == juce::File() || ! isUsableName (name))
        return {};
    const auto file = folder.getChildFile (name + bankExtension);
    // getChildFile resolves what the name check already refuses; the file must still sit in the folder.
    return file.getParentDirectory() == folder ? file : juce::File();
}

bool MProgramFiles::canPaste() const
{
    return getClipboardFile().existsAsFile();
}

bool MProgramFiles::canLoadProgram() const
{
    const auto folder = getProgramsFolder();
    // The count does not look into subfolders, so programs kept there do not make this true.
    return folder.isDirectory() && folder.getNumberOfChildFiles (juce::File::findFiles, programPattern) > 0;
}

bool MProgramFiles::bankExists (const juce::String& name) const
{
    return getBankFile (name).exists();
}

//==============================================================================
bool MProgramFiles::replaceFile (const juce::File& target, const juce::MemoryBlock& bytes)
{
    // The empty block is tested first, so no folder is created for it. createDirectory also
    // succeeds when the folder already exists.
    if (bytes.isEmpty() || ! target.getParentDirectory().createDirectory().wasOk())
        return false;

    return MFileWriter::replaceWithData (target, bytes.getData(), bytes.getSize());
}

MProgramFiles::Report MProgramFiles::cannotWrite (const juce::File& file)
{
    return { "Could not write the file!", file.getFullPathName() };
}

MProgramFiles::Report MProgramFiles::writeState (const juce::File& target, bool allPrograms)
{
    // No target is no error: the caller gets an empty report and nothing is written.
    if (isInert() || target == juce::File())
        return {};

    juce::MemoryBlock state;
    if (allPrograms)
        model.getStateInformation (state);
    else
        model.getCurrentProgramStateInformation (state);
    // A model that delivers an empty state also ends in the "could not write" report, because
    // replaceFile refuses an empty block.
    return replaceFile (target, state) ? Report() : cannotWrite (target);
}

MProgramFiles::Report MProgramFiles::readState (const juce::File& source, juce::MemoryBlock& bytes)
{
    const auto result = MFileReader::read (source, { stateMaxBytes, MFileReader::Links::follow }, bytes);
    if (result.wasOk())
        return {};
    // A missing file is told apart from an unreadable one; only the latter is passed to
    // MFileReader::report and shows its cause to the user.
    if (result.isMissing())
        return { "Could not find the file!", source.getFullPathName() };
    MFileReader::report (result.problem);
    return { "Could not read the file!", source.getFullPathName() + "\n" + result.problem };
}

//==============================================================================
MProgramFiles::Report MProgramFiles::copyProgram()
{
    return writeState (getClipboardFile(), false);
}

MProgramFiles::Report MProgramFiles::pasteProgram()
{
    // An empty clipboard is silently ignored here; without this test loadProgram would report a
    // missing file.
    if (! canPaste())
        return {};
    return loadProgram (getClipboardFile());
}

MProgramFiles::Report MProgramFiles::saveProgram (const juce::File& target)
{
    return writeState (target, false);
}

MProgramFiles::Report MProgramFiles::loadProgram (const juce::File& source)
{
    if (isInert() || source == juce::File())
        return {};

    juce::MemoryBlock bytes;
    if (auto problem = readState (source, bytes))
        return problem;
    model.setStateInformation (bytes.getData(), (int) bytes.getSize(), source);
    return {};
}

//==============================================================================
MProgramFiles::Report MProgramFiles::refuseDefaultBank() const
{
    return { "Default Bank Needed!",
             "The engine loads the Default bank when it starts: it can't be renamed or deleted." };
}

MProgramFiles::Report MProgramFiles::saveBank (const juce::String& name)
{
    // Tested before the name, because getBankFile also returns an empty file for an inert
    // processor and the name would then be blamed.
    if (isInert())
        return {};
    // An existing bank of this name is replaced without a question; a caller that wants to ask
    // first can use bankExists.
    const auto file = getBankFile (name);
    if (file == juce::File())
        return refusedName (name);
    // The file holds the name it is saved under, as the programs then are that bank's.
    const auto previous = model.getBankName();
    model.setBankName (name);
    if (auto problem = writeState (file, true))
    {
        // Nothing was saved under the new name, so the model goes back to the one it had, and the
        // list is not touched.
        model.setBankName (previous);
        return problem;
    }

    folder.addBankName (name);
    return {};
}

MProgramFiles::Report MProgramFiles::renameBank (const juce::String& newName)
{
    if (isInert())
        return {};
    const auto target = getBankFile (newName);
    if (target == juce::File())
        return refusedName (newName);
    // moveFileTo deletes an existing target before it moves, so another bank would be lost without
    // this test.
    if (target.exists())
        return { "Bank Already Exists!", "Can't continue..." };

    const auto& current = model.getBankName();
    // Case is ignored, so "default" is protected as well.
    if (current.equalsIgnoreCase (defaultBankName))
        return refuseDefaultBank();
    const auto source = getBankFile (current);
    if (source == juce::File() || ! source.moveFileTo (target))
        return { "Could not rename the bank file!", source == juce::File() ? current : source.getFullPathName() };

    // The list needs the old name to find its entry, so it is updated before setBankName; current
    // is bound by reference, not copied. Both steps wait for the move, so a failed move changes
    // neither.
    folder.renameBankName (current, newName);
    model.setBankName (newName);
    return {};
}

MProgramFiles::Report MProgramFiles::deleteBank()
{
    if (isInert())
        return {};
    const auto& current = model.getBankName();
    if (current.equalsIgnoreCase (defaultBankName))
        return refuseDefaultBank();
    const auto file = getBankFile (current);
    if (file == juce::File())
        return refusedName (current);
    // deleteFile also returns true when the file is already gone, so a listed bank without a file
    // can still be taken off the list.
    if (! file.deleteFile())
        return { "Could not delete the bank file!", file.getFullPathName() };

    folder.removeBankName (current);
    return {};
}

MProgramFiles::Report MProgramFiles::loadBank (int index)
{
    if (isInert())
        return {};
    const auto names = folder.getBankNames();
    // An index outside the list, such as -1 for no selection, does nothing.
    if (! juce::isPositiveAndBelow (index, names.size()))
        return {};

    const auto name = names[index];
    const auto file = getBankFile (name);
    // This also catches a listed name that getBankFile refuses. The empty file has no path to show
    // then, so the text is put together from the folder and the name.
    if (! file.existsAsFile())
        return { "Could not find the bank file!",
                 file == juce::File() ? getBanksFolder().getFullPathName() + "/" + name + bankExtension
                                      : file.getFullPathName() };

    // The file is read before the lock is taken, so slow disk access does not hold up others
    // waiting for it.
    juce::MemoryBlock bytes;
    if (auto problem = readState (file, bytes))
        return problem;
    {
        // Queueing the job takes pendingState out under this lock. The name is the programs' once they are
        // loaded: a file that does not load leaves the name of the programs still there.
        const juce::ScopedLock shape (model.structureLock());
        model.swapPendingState (bytes, file);
        model.setPendingBankName (name);
    }
    model.queueProcessingJob (ProcessingJob::loadState, 0, 0);
    return {};
}
