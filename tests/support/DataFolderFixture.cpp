#include "DataFolderFixture.h"
#include "MDefaultDataFolder.h"
#include "MUserMessages.h"

void DataFolderFixture::SetUp()
{
    root = temp.get();
    ASSERT_TRUE (root.isDirectory());
    MUserMessages::setPresenter ([this] (const juce::String& title, const juce::String& text, MUserMessages::Icon) {
        messages.add (title + "|" + text);
    });
    makeDataFolder ("Mirvo");
}

void DataFolderFixture::TearDown()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);   // deliver what the code showed
    MUserMessages::setPresenter ({});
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
    entries.sort (false);
    return entries;
}
