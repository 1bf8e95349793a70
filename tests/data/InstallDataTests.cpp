#include "MRegistry.h"
#include "ScopedEnv.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <cstdlib>

TEST (InstallStep, LaysOutADataFolderAndRegistersIt)
{
    TempFolder temp;
    const auto& home = temp.get();
    const auto registry = home.getChildFile ("registry.xml");
    const auto data = home.getChildFile (".local/share/Mirvo");

    const juce::String command = "env -u XDG_DATA_HOME -u MIRVO_DATA_DIR HOME='" + home.getFullPathName()
                               + "' MIRVO_REGISTRY_FILE='" + registry.getFullPathName() + "' '" MIRVO_INSTALL_SCRIPT "' >/dev/null";
    ASSERT_EQ (std::system (command.toRawUTF8()), 0);

    EXPECT_TRUE (data.getChildFile ("Mirvo TQ/Wavebanks/Vox 1.MirvoWavebank").existsAsFile());
    EXPECT_TRUE (data.getChildFile ("Mirvo TQ/Skins/Default/Skin Settings.xml").existsAsFile());
    EXPECT_TRUE (data.getChildFile ("Mirvo TQ/Banks/Default.MirvoTQBank").existsAsFile());

    ScopedEnv registryFile ("MIRVO_REGISTRY_FILE", registry.getFullPathName().toRawUTF8());
    EXPECT_EQ (MRegistry::getString ("Software\\Mirvo\\Mirvo Engine", "Data Path"), data.getFullPathName());
}
