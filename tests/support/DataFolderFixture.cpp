#include "DataFolderFixture.h"
#include "data/MDefaultDataFolder.h"
#include "WaitFor.h"

void DataFolderFixture::SetUp()
{
    root = temp.get();
    ASSERT_TRUE (root.isDirectory());
    environment = std::make_unique<TestRegistryAndMessages> (root.getChildFile ("registry.xml"), messages);
    makeDataFolder ("Mirvo");
}

void DataFolderFixture::TearDown()
{
    deliverPostedMessages();   // what the code showed
    environment.reset();
}

// A further call moves data, product and the registered path to the new folder; the earlier one
// stays on disk.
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

juce::StringArray DataFolderFixture::snapshotOf (const juce::File& folder)
{
    juce::StringArray entries;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
        entries.add (f.getFullPathName() + " " + juce::String (f.getSize()) + " "
                     + juce::String (f.getLastModificationTime().toMilliseconds()));
    // The search promises no order, so sorting keeps two snapshots of an unchanged folder equal.
    entries.sort (false);
    return entries;
}
