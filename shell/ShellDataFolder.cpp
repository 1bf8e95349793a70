/*
 * Finds the engine program under the registered data folder, proves that the product folder can be
 * written to, then opens the settings and loads the start-up picture. The constructor does all of
 * this in order and stops at the first failure, leaving its text in problem, so settings and
 * picture exist only once the earlier checks have passed. The default bank is read later, on
 * request, and needs only the registered path.
 */
#include "ShellDataFolder.h"
#include "platform/MFileReader.h"
#include "platform/MImageFile.h"
#include "platform/MProductRegistry.h"
#include "platform/MSettingsFile.h"

ShellDataFolder::ShellDataFolder()
{
    const auto sep = juce::File::getSeparatorString();
    dataPath = MProductRegistry::getValue (MProductRegistry::engineKey, MProductRegistry::dataPathValue);
    if (dataPath.isNotEmpty() && ! dataPath.endsWith (sep))
        dataPath += sep;

    // With no registered folder this check is passed over: the path built below is then relative,
    // and ends as a missing engine.
    if (dataPath.isNotEmpty() && ! juce::File::createFileWithoutCheckingPath (dataPath + "Shared").isDirectory())
    {
        problem = "Could not find the Mirvo Engine Data folder.\n\nClick here to locate manually.";
        return;
    }

    const auto path = dataPath + "Mirvo TQ" + sep + "Process" + sep + "App" + sep + engineProgramName;

    // A relative path would name a file in whatever folder the host runs in: treat it as missing.
    if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
    {
        problem = "Could not find the required external process file.\n\n" + path + "\n\n" + missingEngineHelp;
        return;
    }

    engineExecutable = juce::File (path);

    const auto productFolder = juce::File (dataPath + "Mirvo TQ");
    const auto testFile = productFolder.getChildFile ("test.dat");
    // A test file left from an earlier run goes first, since create() also succeeds on a file that
    // already exists and would prove nothing.
    testFile.deleteFile();
    const bool writable = testFile.create().wasOk() && testFile.existsAsFile();
    testFile.deleteFile();

    if (! writable)
    {
        notWritable = true;
        problem = "The Mirvo Engine Data folder has no write permissions, which is required in order to continue. "
                  "Please, fix this problem and try again.\n\n" + productFolder.getFullPathName();
        return;
    }

    juce::PropertiesFile::Options options;
    options.applicationName = "Mirvo TQ";
    options.storageFormat = juce::PropertiesFile::storeAsXML;

    const auto settingsFile = productFolder.getChildFile ("Process").getChildFile ("Process.xml");
    // An existing file must be readable; a missing one needs a parent folder in which it can be
    // created.
    const bool canOpen = settingsFile.getParentDirectory().isDirectory()
                      && (settingsFile.existsAsFile() ? settingsFile.hasReadAccess()
                                                      : settingsFile.getParentDirectory().hasWriteAccess());
    // A damaged "Process.xml" is moved aside and made anew; one that cannot be moved cannot be opened.
    if (canOpen)
        settings = MSettingsFile::open (settingsFile, options, MSettingsFile::IfDamaged::moveAside).settings;

    if (settings == nullptr)
    {
        problem = "Could not open/create the external process settings file.";
        return;
    }

    // A refused picture (damaged, not a PNG) is reported and leaves the editor without one.
    const auto image = MImageFile::load (engineExecutable.getSiblingFile ("InitScreen.png"));
    // problem stays empty here, so a bad picture does not keep the engine from starting.
    if (image.problem.isNotEmpty())
        MFileReader::report (image.problem);
    initScreen = image.image;
}

void ShellDataFolder::closeSettings()
{
    if (settings != nullptr)
    {
        // Saved while the object still exists; pointers handed out by getSettings() end with the
        // reset, and a second call does nothing.
        settings->saveIfNeeded();
        settings.reset();
    }
}

bool ShellDataFolder::readDefaultBank (juce::MemoryBlock& state) const
{
    if (dataPath.isEmpty())
        return false;

    const auto bank = juce::File (dataPath + "Mirvo TQ").getChildFile ("Banks").getChildFile ("Default.MirvoTQBank");
    juce::MemoryBlock bytes;
    if (! MFileReader::read (bank, { MFileReader::stateMaxBytes, MFileReader::Links::follow }, bytes).wasOk()
        || bytes.isEmpty())
        return false;

    // Swapped in only after a complete, non-empty read, so the caller's block is untouched
    // whenever false is returned.
    state.swapWith (bytes);
    return true;
}
