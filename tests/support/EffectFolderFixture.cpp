#include "EffectFolderFixture.h"
#include "WaitFor.h"

void EffectFolderFixture::SetUp()
{
    root = temp.get();
    ASSERT_TRUE (root.isDirectory());
    environment = std::make_unique<TestRegistryAndMessages> (root.getChildFile ("registry.xml"), messages);

    // The build's stage folder is a whole data folder; its programs are not needed here.
    const juce::File stage (MIRVO_STAGE_DIR);
    data = root.getChildFile ("Mirvo");
    // Each path is copied separately, and a failed copy ends SetUp with the path in the failure
    // text.
    for (const auto* folder : { "Shared", "Mirvo TQ/Banks", "Mirvo TQ/Skins", "Mirvo TQ/Wavebanks" })
        ASSERT_TRUE (stage.getChildFile (folder).copyDirectoryTo (data.getChildFile (folder))) << folder;
    for (const auto* file : { "Mirvo TQ/Required File.xml", "Mirvo TQ/Main Settings Mirvo TQ.xml" })
        ASSERT_TRUE (stage.getChildFile (file).copyFileTo (data.getChildFile (file))) << file;
    MirvoDataFiles::setRegistryValue ("Mirvo Engine", "Data Path", data.getFullPathName());

    files = std::make_unique<MirvoDataFiles>();
    ASSERT_TRUE (files->folder.getErrorMessage().isEmpty()) << files->folder.getErrorMessage();
}

void EffectFolderFixture::TearDown()
{
    files.reset();
    deliverMessages();
    environment.reset();
}

mirvo::PluginDescription EffectFolderFixture::described (const juce::String& name) const
{
    for (const auto& d : files->plugins.getPluginMenuEntries())
        if (d.name == name)
            return d;
    // This failure does not stop the test, so the caller goes on with an empty description.
    ADD_FAILURE() << "no menu entry " << name;
    return {};
}

mirvo::PluginDescription EffectFolderFixture::addToList (const juce::String& path)
{
    juce::VSTPluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, path);
    // A file that yields several types is refused as well as one that yields none, since the code
    // below takes the first as the only one.
    if (found.size() != 1)
    {
        ADD_FAILURE() << "no plug-in in " << path;
        return {};
    }
    const auto entry = mirvo::PluginDescription::fromJuce (*found[0]);
    EXPECT_TRUE (files->plugins.knownPlugins->addType (entry));
    // described searches the menu entries, so the menu is rebuilt before the new name is looked
    // up.
    files->plugins.rebuildPluginMenu();
    return described (entry.name);
}

std::unique_ptr<MEffectVST> EffectFolderFixture::hostedSlot (const juce::String& identifier)
{
    auto slot = std::make_unique<MEffectVST> (files.get(), files->plugins.formatManager.get());
    slot->identifier = identifier;
    slot->name = identifier;
    return slot;
}

std::unique_ptr<MEffectVSTdual> EffectFolderFixture::dualSlot()
{
    return std::make_unique<MEffectVSTdual> (MEffectVSTdual::builtInName, files.get(),
                                             files->plugins.formatManager.get());
}

std::vector<std::unique_ptr<MEffectsDetails>> EffectFolderFixture::slotOfEachKind()
{
    std::vector<std::unique_ptr<MEffectsDetails>> slots;
    slots.push_back (hostedSlot (described ("Aero Hall Echo").createIdentifierString()));
    slots.push_back (dualSlot());
    return slots;
}

void EffectFolderFixture::deliverMessages()
{
    ASSERT_TRUE (deliverPostedMessages());
}

juce::AudioBuffer<float> EffectFolderFixture::testSignal (int numSamples, int seed)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    juce::Random random (seed);
    // The noise factor is 0.4 on the left and 0.8 on the right, so it starts within 0.2 and 0.4 of
    // zero, and sample 0 adds the 0.9 click. By sample 300 the envelope has fallen to about 37%.
    // The left channel is drawn first, so the right one depends on numSamples as well as on the
    // seed.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, (i == 0 ? 0.9f : 0.0f)
                                              + (random.nextFloat() - 0.5f) * std::exp (-(float) i / 300.0f) * (channel + 1) * 0.4f);
    return buffer;
}

float EffectFolderFixture::maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float worst = 0.0f;
    // Only the shared length is compared: buffers of 512 and 480 samples are judged on the first
    // 480, and an empty one gives 0. Both need two channels.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
            worst = juce::jmax (worst, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));
    return worst;
}
