/*
 * Generates a complete default data folder in a temporary place and reads it back, to check that
 * the files hold what loaders expect. The fixture generates once for the suite and its tests share
 * the result, so a test that changes a file has to put it back. Wavebanks go through a small
 * reader written here, the bank through MStateReader, the settings through PropertiesFile and the
 * skin through MSkinDescription. The knob layout test needs no files and looks for overlaps in the
 * layout tables.
 */
#include "data/MDefaultBank.h"
#include "data/MDefaultDataFolder.h"
#include "data/MDefaultSkinKnobs.h"
#include "data/MDefaultSkinLayout.h"
#include "data/MDefaultWaveforms.h"
#include "engine/datafiles/MSkinDescription.h"
#include "engine/state/MStateReader.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
    // Tag and value start at -1, so a record that was never filled cannot pass for the zeros the
    // tests expect.
    struct WaveRecord
    {
        std::vector<float> samples;
        int tag = -1;
        float value = -1.0f;
    };

    // Reads a wavebank as the engine's loader does: header, zlib stream, markers around every record.
    bool readWavebank (const juce::File& file, std::vector<WaveRecord>& records, juce::String& error)
    {
        juce::FileInputStream in (file);
        if (! in.openedOk())
            return error = "cannot open", false;
        // readString() stops after the terminating null, which leaves the stream on the first byte
        // of the zlib data.
        if (in.readString() != "MirvoWavebank<2019>Mirvo_dat")
            return error = "header", false;
        // The false leaves ownership of the file stream with this function; it is declared first
        // and so outlives the decompressor that reads from it.
        juce::GZIPDecompressorInputStream z (&in, false, juce::GZIPDecompressorInputStream::zlibFormat);
        if (z.readByte() != 'F')
            return error = "F", false;
        z.readByte();
        if (z.readByte() != 'W')
            return error = "W", false;
        // Read as a signed byte, so the count tops out at 127: a byte of 200 becomes -56, the loop
        // reads no record and the next marker has to be 'X' at once.
        const int count = (juce::int8) z.readByte();
        for (int i = 0; i < count; ++i)
        {
            WaveRecord r;
            if (z.readByte() != 'D')
                return error = "D of " + juce::String (i), false;
            // 1203 floats of 4 bytes are 4812 bytes. They are copied straight into memory, so the
            // file must hold them in the machine's own float byte order.
            r.samples.resize (1203);
            if (z.read (r.samples.data(), 4812) != 4812)
                return error = "samples of " + juce::String (i), false;
            if (z.readByte() != 'T')
                return error = "T of " + juce::String (i), false;
            r.tag = (juce::uint8) z.readByte();
            r.value = z.readFloat();
            if (z.readByte() != 'E')
                return error = "E of " + juce::String (i), false;
            records.push_back (std::move (r));
        }
        // The end marker also catches a wrong count: one that is too low finds the next record's
        // 'D' here instead.
        if (z.readByte() != 'X')
            return error = "X", false;
        return true;
    }
}

// Both members are static because SetUpTestSuite() runs once, before any test object exists; each
// test gets a new fixture object but the same folder on disk.
class GeneratedDataFolder : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        temp = std::make_unique<TempFolder>();
        folder = *temp / "data";
        ASSERT_TRUE (MDefaultDataFolder::generate (folder).wasOk());
    }
    static void TearDownTestSuite() { temp.reset(); }

    static juce::File product() { return folder.getChildFile ("Mirvo TQ"); }
    static juce::File skinFolder() { return product().getChildFile ("Skins/Default"); }

    static std::unique_ptr<TempFolder> temp;
    static juce::File folder;
};

std::unique_ptr<TempFolder> GeneratedDataFolder::temp;
juce::File GeneratedDataFolder::folder;

TEST_F (GeneratedDataFolder, WavebanksTheDefaultProgramsNameReadBackWithTwelveCycles)
{
    for (auto name : { "Basic", "Saws 1", "Game 1", "Vox 1" })
    {
        SCOPED_TRACE (name);
        std::vector<WaveRecord> records;
        juce::String error;
        ASSERT_TRUE (readWavebank (product().getChildFile ("Wavebanks").getChildFile (juce::String (name) + ".MirvoWavebank"),
                                   records, error)) << error;
        ASSERT_EQ (records.size(), 12u);
        for (size_t w = 0; w < records.size(); ++w)
        {
            const auto& s = records[w].samples;
            float peak = 0.0f;
            for (int i = 0; i < 1200; ++i)
            {
                ASSERT_TRUE (std::isfinite (s[(size_t) i]));
                peak = std::max (peak, std::abs (s[(size_t) i]));
            }
            // Each wave is scaled so that its largest sample reaches 0.95, measured over the 1200
            // samples of the cycle without the three extra ones.
            EXPECT_NEAR (peak, 0.95f, 1e-5f) << "wave " << w;
            // Samples 1200 to 1202 repeat 0 to 2, so a reader that looks up to three samples past
            // the end of the cycle meets its start without wrapping the index.
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ (s[(size_t) (1200 + i)], s[(size_t) i]) << "wave " << w;
            EXPECT_EQ (records[w].tag, 0);
            EXPECT_EQ (records[w].value, 0.0f);
        }
    }

    std::vector<WaveRecord> basic;
    juce::String error;
    ASSERT_TRUE (readWavebank (product().getChildFile ("Wavebanks/Basic.MirvoWavebank"), basic, error));
    // A quarter of 1200 samples is 300 and three quarters is 900, where a sine has its crest and
    // its trough; sample 0 is the zero crossing.
    EXPECT_NEAR (basic[0].samples[300], 0.95f, 1e-5f) << "the first basic wave is a sine";
    EXPECT_NEAR (basic[0].samples[900], -0.95f, 1e-5f);
    EXPECT_NEAR (basic[0].samples[0], 0.0f, 1e-6f);
}

TEST_F (GeneratedDataFolder, DefaultBankHoldsTheProgramsInTheStateFormat)
{
    const auto file = product().getChildFile ("Banks/Default.MirvoTQBank");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // The exact size guards the whole layout: one field more or less, or a program name of another
    // length, changes it.
    EXPECT_EQ (bytes.getSize(), 839859u);
    // Names end in a null and numbers are little-endian, so 440.0f, which is 0x43dc0000, appears
    // with its low bytes first. The parts take 9 + 4 + 4 + 12 + 8 + 9 = 46 bytes.
    const juce::uint8 golden[] = { 'M', 'i', 'r', 'v', 'o', ' ', 'T', 'Q', 0,
                                   9, 0, 0, 0,               // version
                                   0, 0, 0xdc, 0x43,         // 440.0f
                                   128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // programs, current, page
                                   'P', '0', 0, 'S', 'i', 'n', 'e', 0, 'Z', '0', 0, 'B', 'a', 's', 'i', 'c', 0 };
    ASSERT_GT (bytes.getSize(), sizeof (golden));
    EXPECT_EQ (juce::MemoryBlock (bytes.getData(), sizeof (golden)), juce::MemoryBlock (golden, sizeof (golden)));

    MParsedState bank;
    ASSERT_TRUE (MStateReader::read (bytes.getData(), bytes.getSize(), bank));
    ASSERT_EQ (bank.programs.size(), 128);
    EXPECT_EQ (bank.remoteCodes, std::vector<int> (67764, -1));

    // Program 0: one plain sine layer, nothing that detunes or bends it, on the zone parameters' defaults.
    const auto& sine = *bank.programs[0];
    ASSERT_EQ (sine.layers[0].size(), 1);
    const auto& layer = *sine.layers[0][0];
    EXPECT_TRUE (layer.isStatic());
    EXPECT_EQ (LayerRecord::decodeWaveIndex (layer.steps[0].wave), 0) << "the first wave of \"Basic\", a sine";
    EXPECT_EQ (layer.tune, 0.5f);
    EXPECT_EQ (layer.fine, 0.5f);
    EXPECT_EQ (layer.pitchEnvelope, 0.5f);
    EXPECT_EQ (layer.steps[0].tune, 0.5f);
    EXPECT_EQ (layer.steps[0].fine, 0.5f);
    EXPECT_EQ (layer.mergeType, 0.0f);
    const struct { int index; float value; } zoneDefaults[] = {
        { 0, 0.6f },     // M.Volume
        { 4, 0.0f },     // Unison off
        { 9, 0.5f },     // Octave 0
        { 10, 0.5f },    // M.Tune 0
        { 11, 0.5f },    // M.Fine 0
        { 14, 1.0f },    // A.ADSR.S
        { 43, 0.0f },    // Glide off
    };
    for (auto d : zoneDefaults)
        EXPECT_FLOAT_EQ (sine.zoneValues[0][d.index], d.value) << d.index;
    for (int z = 1; z < 4; ++z)
        EXPECT_TRUE (sine.layers[z].isEmpty() && sine.effects[z].isEmpty());

    // Every program plays something on the generated wavebanks.
    const auto bankNames = MDefaultWaveforms::getBankNames();
    for (auto* program : bank.programs)
    {
        ASSERT_FALSE (program->layers[0].isEmpty()) << program->name;
        for (auto& name : program->wavebankNames[0])
            EXPECT_TRUE (bankNames.contains (name)) << name;
        // A product replaces four checks: a zero in any one factor silences the layer. Mute
        // therefore has to be nonzero for a layer that plays.
        for (auto* l : program->layers[0])
            EXPECT_GT (l->volume * l->mute * l->solo * l->steps[0].volume, 0.0f) << program->name;
    }
    EXPECT_EQ (bank.programs[127]->name, "Init 128");
    EXPECT_FALSE (bank.programs[8]->layers[0][0]->isStatic()) << "a sequenced program among them";

    // Each layer plays the wave it was designed with, as the engine decodes it (a value of exactly w / 47 as a
    // float is often just below it, and would play wave w - 1: the triangle program played a sine).
    const struct { int program; std::vector<int> waves; } designed[] = {
        { 1, { 1 } },               // Triangle: "Basic" 1
        { 2, { 16, 16 } },          // Saw Duo: "Saws 1" 4
        { 3, { 3, 0 } },            // Square Bass
        { 4, { 25, 27 } },          // Chip Lead: "Game 1" 1 and 3
        { 5, { 36, 37 } },          // Vowel Pad: "Vox 1" 0 and 1
        { 7, { 18, 18, 18 } },      // Octave Saws: "Saws 1" 6
    };
    // Wave numbers run on across the banks, 12 to a bank: "Saws 1" comes second, so its wave 4 is
    // 12 + 4 = 16, "Game 1" wave 3 is 24 + 3 = 27 and "Vox 1" wave 1 is 36 + 1 = 37. Four banks
    // end at wave 47, hence the division by 47.
    for (auto& d : designed)
    {
        const auto& layers = bank.programs[d.program]->layers[0];
        ASSERT_EQ (layers.size(), (int) d.waves.size()) << bank.programs[d.program]->name;
        for (int l = 0; l < layers.size(); ++l)
            EXPECT_EQ (LayerRecord::decodeWaveIndex (layers[l]->steps[0].wave), d.waves[(size_t) l])
                << bank.programs[d.program]->name << " layer " << l;
    }
    // By the same count 14 is 12 + 2. The loop covers every step because a sequenced layer holds a
    // wave for each one.
    for (int step = 0; step < bank.programs[8]->layers[0][0]->stepCount; ++step)
        EXPECT_EQ (LayerRecord::decodeWaveIndex (bank.programs[8]->layers[0][0]->steps[step].wave), 14) << "Arpeggio step " << step;
}

TEST_F (GeneratedDataFolder, MainSettingsReadBackAsWritten)
{
    juce::PropertiesFile settings (product().getChildFile ("Main Settings Mirvo TQ.xml"), {});
    EXPECT_EQ (settings.getValue ("Skin"), "Default");
    // The fallback is the opposite of the expected value, here and on the next line, so a missing
    // key fails instead of passing by default.
    EXPECT_FALSE (settings.getBoolValue ("UseExternalScanner", true));
    EXPECT_TRUE (settings.getBoolValue ("Ask Confirm Box", false));
    EXPECT_EQ (settings.getIntValue ("Data Up"), 96);
    EXPECT_EQ (settings.getIntValue ("Data Down"), 97);
    EXPECT_EQ (settings.getIntValue ("Data Shift"), 66);
    EXPECT_EQ (settings.getIntValue ("Preset Next"), 103) << "no controller a host sends at project start";
    EXPECT_EQ (settings.getIntValue ("Preset Previous"), 102);
}

TEST_F (GeneratedDataFolder, RegeneratingKeepsTheUsersMainSettings)
{
    const auto file = product().getChildFile ("Main Settings Mirvo TQ.xml");
    {
        // PropertiesFile saves its changes when destroyed, so the end of this block puts 20 on
        // disk before generate() runs again.
        juce::PropertiesFile settings (file, {});
        settings.setValue ("Data Up", 20);
    }
    ASSERT_TRUE (MDefaultDataFolder::generate (folder).wasOk());
    juce::PropertiesFile settings (file, {});
    EXPECT_EQ (settings.getIntValue ("Data Up"), 20);
    // Restores 96 for the other tests on the shared folder, in whatever order they run;
    // MainSettingsReadBackAsWritten expects it. The value is saved as settings goes out of scope.
    settings.setValue ("Data Up", 96);
}

TEST_F (GeneratedDataFolder, RequiredFileListNamesTheGeneratedFiles)
{
    juce::StringArray lines;
    product().getChildFile ("Required File.xml").readLines (lines);
    lines.removeEmptyStrings();
    EXPECT_EQ (lines, MDefaultDataFolder::getRequiredFileLines());
    EXPECT_TRUE (lines.contains ("{ANY}{DATA}Mirvo TQ\\Skins\\{SKIN}\\Skin Settings.xml"));
}

TEST_F (GeneratedDataFolder, SkinImagesFitTheSkinSettings)
{
    namespace L = MDefaultSkinLayout;
    juce::PropertiesFile::Options readOnly;
    // Keeps this test from writing to the shared folder, whatever happens to the settings object.
    readOnly.doNotSave = true;
    juce::PropertiesFile settings (skinFolder().getChildFile ("Skin Settings.xml"), readOnly);
    MSkinDescription skin;
    skin.loadImages (skinFolder());
    skin.loadValues (settings, skinFolder());

    for (int i = 0; i < MSkinDescription::numImages; ++i)
        EXPECT_TRUE (skin.images[i].isValid()) << MSkinDescription::getImageFileName (i);
    EXPECT_TRUE (skin.aboutBox.isValid());

    EXPECT_EQ (skin.backgroundTop.getWidth(), L::editorWidth);
    EXPECT_EQ (skin.backgroundTop.getHeight(), L::backgroundTop);
    EXPECT_EQ (skin.backgroundMiddle.getHeight(), L::backgroundMiddle);
    EXPECT_EQ (skin.backgroundBottom.getHeight(), L::backgroundBottom);
    EXPECT_EQ (skin.backgroundBottom.getPixelAt (0, 0), juce::Colour (0xff10141a)) << "cut exactly at the markers";
    EXPECT_EQ (skin.images[MSkinDescription::sequencedLayerTop].getBounds(), juce::Rectangle<int> (0, 0, 600, 120));
    EXPECT_EQ (skin.images[MSkinDescription::sequencedLayerMiddle].getHeight(), L::sequencedStep);
    EXPECT_EQ (skin.images[MSkinDescription::sequencedLayerBottom].getHeight(), L::sequencedBottom);

    // film strips: frame height x frame count as the editor's knobs read them
    struct Strip { int knob, frameHeight, frames; };
    // A strip stacks its frames, so the image height is frame height times count: Knob1 is 64 x
    // 101 = 6464 pixels high, Knob3 is 128 x 88 = 11264. Any other height would cut frames at the
    // wrong rows.
    for (auto s : { Strip { 1, 64, 101 }, Strip { 2, 74, 101 }, Strip { 3, 128, 88 }, Strip { 6, 22, 2 },
                    Strip { 7, 26, 2 }, Strip { 8, 28, 101 }, Strip { 9, 22, 2 }, Strip { 10, 22, 101 } })
        EXPECT_EQ (skin.images[s.knob].getHeight(), s.frameHeight * s.frames) << "Knob" << s.knob;
    EXPECT_EQ (skin.images[11].getHeight(), 2 * skin.zoneLED[0].getHeight());

    // The selector pictures are stacked as well: three for the envelope and four for the zones,
    // each as large as its selector area.
    EXPECT_EQ (skin.images[MSkinDescription::envelope].getWidth(), skin.envelopeSelector.getWidth());
    EXPECT_EQ (skin.images[MSkinDescription::envelope].getHeight(), 3 * skin.envelopeSelector.getHeight());
    EXPECT_EQ (skin.images[MSkinDescription::zoneSelectors].getWidth(), skin.zoneSelector.getWidth());
    EXPECT_EQ (skin.images[MSkinDescription::zoneSelectors].getHeight(), 4 * skin.zoneSelector.getHeight());
    // The effect content sits at (70, 7) and measures 326 x 92, as in fixedAreas below, so the
    // strip has to be at least 396 x 99.
    EXPECT_GE (skin.images[MSkinDescription::effectsLayerBackground].getWidth(), 70 + 326);
    EXPECT_GE (skin.images[MSkinDescription::effectsLayerBackground].getHeight(), 7 + 92);
    EXPECT_LE (3 * skin.images[MSkinDescription::staticLayerBackground].getWidth(), L::editorWidth);
    EXPECT_LE (3 * skin.images[MSkinDescription::effectsLayerBackground].getWidth(), L::editorWidth);
    EXPECT_LE (2 * skin.images[MSkinDescription::sequencedLayerTop].getWidth(), L::editorWidth);

    const juce::Rectangle<int> header (0, 0, L::editorWidth, L::backgroundTop);
    for (auto r : { skin.presetName, skin.nextPreset, skin.previousPreset, skin.logo,
                    skin.envelopeSelector, skin.zoneSelector, skin.wavebank[0], skin.wavebank[3], skin.zoneLED[3] })
        EXPECT_TRUE (header.contains (r)) << r.toString();
    EXPECT_TRUE (skin.images[MSkinDescription::waveformWindow].getBounds().contains (skin.waveformWindowBig));
    // The About box draws the version line in its own picture: outside it the line is clipped away.
    EXPECT_FALSE (skin.version.isEmpty());
    EXPECT_TRUE (skin.aboutBox.getBounds().contains (skin.version)) << skin.version.toString();
    EXPECT_EQ (skin.images[MSkinDescription::knob0 + 5].getWidth(), L::removeSquare);
    EXPECT_EQ (skin.images[MSkinDescription::knob0 + 5].getHeight(), 2 * L::removeSquare);

    EXPECT_EQ (skin.presetFont.font.getTypefaceName(), L::typeface);
    // A font object keeps the name it was given even when another face stands in for it, so the
    // name is also looked up among the typefaces of the machine running the test.
    EXPECT_TRUE (juce::Font::findAllTypefaceNames().contains (L::typeface)) << "the skin's typeface is installed";
    EXPECT_EQ (skin.waveformColour, L::accent);
    EXPECT_EQ (skin.valueDisplayWidth, 90);
}

TEST (DefaultSkinKnobs, EveryKnobFitsItsPanelWithoutCoveringAnother)
{
    namespace L = MDefaultSkinLayout;
    using P = MDefaultSkinKnobs::Place;
    // Each rectangle is in its panel's own coordinates, so all but the zone panel start at 0, 0;
    // that one is the part of the header below y = 56.
    auto areaOf = [] (P place) -> juce::Rectangle<int> {
        switch (place)
        {
            case P::zonePanel:     return { 0, 56, L::editorWidth, L::backgroundTop - 56 };
            case P::staticStrip:   return { 0, 0, L::staticStripWidth, L::staticStripHeight };
            case P::sequencedTop:  return { 0, 0, L::sequencedWidth, L::sequencedTop };
            case P::stepRow:       return { 0, 0, L::sequencedWidth, L::sequencedStep };
            case P::effectStrip:   return { 0, 0, L::effectStripWidth, L::effectStripHeight };
            // 9999 leaves the height open, so in practice the width of 326 and the top and left
            // edges limit a knob here.
            case P::effectContent: return { 0, 0, 326, 9999 };
        }
        // A place missing from the switch gets an empty rectangle, which contains no knob, so it
        // fails the test instead of slipping through.
        return {};
    };
    // what else the panels hold: selectors, remove and action areas, step number, effect name and program
    auto fixedAreas = [] (P place) {
        using R = juce::Rectangle<int>;
        std::vector<R> areas;
        switch (place)
        {
            case P::zonePanel:     areas = { L::envelopeSelector, L::zoneSelector }; break;
            case P::staticStrip:   areas = { R (L::staticDelete.x, L::staticDelete.y, L::removeSquare, L::removeSquare) }; break;
            case P::sequencedTop:  areas = { R (L::sequencedDelete.x, L::sequencedDelete.y, L::removeSquare, L::removeSquare), L::seqAddStep }; break;
            case P::stepRow:       areas = { L::seqRemoveStep, L::stepPosition }; break;
            // The 26 x 72 column at (40, 8) ends at x = 66, four pixels short of the effect
            // content at x = 70.
            case P::effectStrip:   areas = { R (L::effectDelete.x, L::effectDelete.y, L::removeSquare, L::removeSquare), L::effectPresetPosition,
                                             R (70, 7, 326, 92), R (40, 8, 26, 72) }; break;
            case P::effectContent: break;
        }
        return areas;
    };

    // A click in one area must not land in another: the remove square first of all, which is tested first
    // and sits below no child (the effect list is a child of the effect strip).
    for (auto place : { P::zonePanel, P::staticStrip, P::sequencedTop, P::stepRow, P::effectStrip })
    {
        const auto areas = fixedAreas (place);
        for (size_t i = 0; i < areas.size(); ++i)
        {
            EXPECT_TRUE (areaOf (place).contains (areas[i])) << areas[i].toString();
            // Starting at i + 1 compares each pair once and no area with itself. Rectangles that
            // merely share an edge do not intersect, so areas may touch.
            for (size_t j = i + 1; j < areas.size(); ++j)
                EXPECT_FALSE (areas[i].intersects (areas[j])) << areas[i].toString() << " and " << areas[j].toString();
        }
    }

    const auto& knobs = MDefaultSkinKnobs::getKnobs();
    for (int i = 0; i < knobs.size(); ++i)
    {
        const auto& k = knobs.getReference (i);
        EXPECT_TRUE (areaOf (k.place).contains (k.bounds)) << k.key;
        for (auto fixed : fixedAreas (k.place))
            EXPECT_FALSE (fixed.intersects (k.bounds)) << k.key << " covers " << fixed.toString();
        for (int j = i + 1; j < knobs.size(); ++j)
        {
            // Knobs are compared within one place only: the same coordinates on two different
            // panels are different spots on screen.
            if (knobs[j].place == k.place)
            {
                EXPECT_FALSE (knobs[j].bounds.intersects (k.bounds)) << k.key << " and " << knobs[j].key;
            }
        }
    }
}

TEST_F (GeneratedDataFolder, WaveformKnobsDrawTheirWaveformInsideTheirFrameAndTheirCaptionStandsOut)
{
    juce::PropertiesFile::Options readOnly;
    readOnly.doNotSave = true;
    juce::PropertiesFile settings (skinFolder().getChildFile ("Skin Settings.xml"), readOnly);
    MSkinDescription skin;
    skin.loadImages (skinFolder());

    struct Case { int image; const char* key; };
    for (auto c : { Case { MSkinDescription::waveform1, "StaticLayer Waveform" },
                    Case { MSkinDescription::waveform2, "SeqStep Waveform" } })
    {
        SCOPED_TRACE (c.key);
        // The knob scales the waveform to the whole image: the frame must reach its edges.
        const auto& frame = skin.images[c.image];
        ASSERT_TRUE (frame.isValid());
        const int w = frame.getWidth(), h = frame.getHeight();
        // The middle of each edge is probed, with w - 1 and h - 1 as the last column and row. A
        // transparent margin would let the waveform run past the drawn frame.
        for (auto p : { juce::Point<int> (0, h / 2), juce::Point<int> (w - 1, h / 2), juce::Point<int> (w / 2, 0),
                        juce::Point<int> (w / 2, h - 1) })
            EXPECT_TRUE (frame.getPixelAt (p.x, p.y).isOpaque()) << p.toString();

        // Seven fields x,y,w,h,font,size,colour: the caption's colour against the frame's.
        const auto fields = juce::StringArray::fromTokens (settings.getValue (c.key), ",", {});
        // A missing key gives an empty string and so no tokens; the assertion stops that case
        // before the seventh field is read.
        ASSERT_EQ (fields.size(), 7);
        const auto caption = juce::Colour::fromString (fields[6]);
        const auto background = frame.getPixelAt (w / 2, h / 2);
        // Brightness runs from 0 to 1: a caption of 0.9 on 0.2 differs by 0.7 and passes, 0.6 on
        // 0.2 does not. The absolute value allows dark on light too.
        EXPECT_GT (std::abs (caption.getPerceivedBrightness() - background.getPerceivedBrightness()), 0.5f)
            << caption.toString() << " on " << background.toString();
    }
}
