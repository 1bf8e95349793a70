/*
 * Gives each data-file test a temporary root folder with its own registry file, recorded messages
 * and a generated data folder. SetUp installs the environment before makeDataFolder writes the
 * data path to the registry, and TearDown removes it before the root, which holds the registry
 * file, is deleted.
 */
#include "DataFolderFixture.h"
#include "MDefaultDataFolder.h"

void DataFolderFixture::SetUp()
{
    root = juce::File::createTempFile ("mirvo-data");
    ASSERT_TRUE (root.createDirectory());
    environment = std::make_unique<TestRegistryAndMessages> (root.getChildFile ("registry.xml"), messages);
    makeDataFolder ("Mirvo");
}

void DataFolderFixture::TearDown()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);   // deliver what the code showed
    environment.reset();
    root.deleteRecursively();
}

void DataFolderFixture::makeDataFolder (const juce::String& relativePath)
{
    data = root.getChildFile (relativePath);
    product = data.getChildFile ("Mirvo TQ");
    ASSERT_TRUE (MDefaultDataFolder::generate (data).wasOk());
    ASSERT_TRUE (data.getChildFile ("Shared/Limiter/pr_win64.so").create().wasOk());
    MirvoDataFiles::setRegistryValue ("Mirvo Engine", "Data Path", data.getFullPathName());
}

std::unique_ptr<MirvoDataFiles> DataFolderFixture::open (MirvoDataFiles::Options options)
{
    return std::make_unique<MirvoDataFiles> (options);
}

juce::StringArray DataFolderFixture::snapshot() const
{
    juce::StringArray entries;
    for (const auto& f : root.findChildFiles (juce::File::findFilesAndDirectories, true))
        entries.add (f.getFullPathName() + " " + juce::String (f.getSize()) + " "
                     + juce::String (f.getLastModificationTime().toMilliseconds()));
    // findChildFiles promises no order, so sorting lets two snapshots of an unchanged tree compare
    // equal.
    entries.sort (false);
    return entries;
}
