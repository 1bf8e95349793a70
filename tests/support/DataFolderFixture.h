// DataFolderFixture: a test fixture with a complete default data folder, registered in a registry of its own.
#pragma once

#include "engine/datafiles/MirvoDataFiles.h"
#include "TempFolder.h"
#include "TestRegistryAndMessages.h"

#include <gtest/gtest.h>

/** A complete default data folder in a temporary directory (the generated content and a stand-in limiter
    file), registered as "Data Path" in a registry stand-in of its own. */
class DataFolderFixture : public ::testing::Test
{
public:
    /** Every file and folder below a folder, with sizes and times: equal snapshots mean nothing was touched. */
    static juce::StringArray snapshotOf (const juce::File& folder);

protected:
    void SetUp() override;
    void TearDown() override;

    /** Creates a data folder at the given path below the temporary directory and registers it. */
    void makeDataFolder (const juce::String& relativePath);

    std::unique_ptr<MirvoDataFiles> open (MirvoDataFiles::Options options = MirvoDataFiles::Options());

    /** Every file and folder below the temporary directory, with sizes and times. */
    juce::StringArray snapshot() const   { return snapshotOf (root); }

    juce::File root, data, product;
    juce::StringArray messages;   // "title|text" of every message the code showed

private:
    TempFolder temp;
    std::unique_ptr<TestRegistryAndMessages> environment;
};
