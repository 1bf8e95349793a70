#include "MRegistry.h"

#include <gtest/gtest.h>
#include <cstdlib>

TEST (InstallStep, LaysOutADataFolderAndRegistersIt)
{
    const auto home = juce::File::createTempFile ("mirvo-home");
    ASSERT_TRUE (home.createDirectory());
    const auto registry = home.getChildFile ("registry.xml");
    const auto data = home.getChildFile (".local/share/Mirvo");

    const juce::String command = "env -u XDG_DATA_HOME -u MIRVO_DATA_DIR HOME='" + home.getFullPathName()
                               + "' MIRVO_REGISTRY_FILE='" + registry.getFullPathName() + "' '" MIRVO_INSTALL_SCRIPT "' >/dev/null";
    ASSERT_EQ (std::system (command.toRawUTF8()), 0);

    EXPECT_TRUE (data.getChildFile ("Mirvo TQ/Wavebanks/Vox 1.MirvoWavebank").existsAsFile());
    EXPECT_TRUE (data.getChildFile ("Mirvo TQ/Skins/Default/Skin Settings.xml").existsAsFile());
    EXPECT_TRUE (data.getChildFile ("Mirvo TQ/Banks/Default.MirvoTQBank").existsAsFile());

    const auto before = juce::SystemStats::getEnvironmentVariable ("MIRVO_REGISTRY_FILE", {});
    setenv ("MIRVO_REGISTRY_FILE", registry.getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (MRegistry::getString ("Software\\Mirvo\\Mirvo Engine", "Data Path"), data.getFullPathName());
    if (before.isEmpty())
        unsetenv ("MIRVO_REGISTRY_FILE");
    else
        setenv ("MIRVO_REGISTRY_FILE", before.toRawUTF8(), 1);
    home.deleteRecursively();
}
