/*
 * Tests how MSkinDescription reads a skin: values from text, images from a folder, and the cutting
 * of a background into top, middle and bottom pieces at magenta marker pixels. The slicing tests
 * build their images in memory with codedImage, whose pixel colours give away their coordinates.
 * The folder tests share MissingSkinFolder, which starts out empty; a test writes the image files
 * it needs before it calls loadImages. The last test covers the dropping of an alpha channel that
 * no pixel uses.
 */
#include "engine/datafiles/MSkinDescription.h"

#include <gtest/gtest.h>

namespace
{
    const juce::Colour magenta { 0xffff00ff };

    // Every pixel tells where it came from: red = x, green = y (both below 256 here).
    juce::Image codedImage (int w, int h, std::initializer_list<int> markerRows, int markerColumn = 0)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixelAt (x, y, juce::Colour ((juce::uint8) x, (juce::uint8) y, 7, (juce::uint8) 255));
        // Blue is 7 in every coded pixel and 255 in magenta, so only the rows listed here can be
        // taken for markers.
        for (int row : markerRows)
            image.setPixelAt (markerColumn, row, magenta);
        return image;
    }

    int heightOf (const juce::Image& image) { return image.isValid() ? image.getHeight() : 0; }
}

TEST (SkinValueText, RectangleFieldsAreSplitAtCommasAndMissingOnesReadZero)
{
    struct Case { const char* text; juce::Rectangle<int> expected; };
    // Each field keeps its position: text that is no number reads 0 without shifting the fields
    // after it, so abc,5,x,7 gives 0, 5, 0, 7.
    const Case cases[] = {
        { "1,2,3,4", { 1, 2, 3, 4 } },
        { "10,20,30", { 10, 20, 30, 0 } },
        { "abc,5,x,7", { 0, 5, 0, 7 } },
        { "", { 0, 0, 0, 0 } },
        { "0,0,100,100", { 0, 0, 100, 100 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (MSkinDescription::parseRectangle (c.text), c.expected) << c.text;
}

TEST (SkinValueText, FontGivesTypefaceHeightAndColour)
{
    const auto f = MSkinDescription::parseFont ("Arial,14.5,ffff0000");
    EXPECT_EQ (f.font.getTypefaceName(), "Arial");
    EXPECT_FLOAT_EQ (f.font.getHeight(), 14.5f);
    EXPECT_FALSE (f.font.isBold());
    EXPECT_EQ (f.colour, juce::Colour (0xffff0000));

    const auto fallback = MSkinDescription::parseFont (MSkinDescription::defaultFontText);
    EXPECT_EQ (fallback.font.getTypefaceName(), "Verdana");
    EXPECT_FLOAT_EQ (fallback.font.getHeight(), 12.0f);
    EXPECT_EQ (fallback.colour, juce::Colour (0xff000000));
}

TEST (SkinSlicing, MarkedBackgroundGivesThreePiecesCoveringTheFramedInterior)
{
    const auto image = codedImage (102, 52, { 10, 40 });
    juce::Image pieces[3];
    // A width of 0 takes the image's own width less the frame, 102 - 2 = 100.
    MSkinDescription::sliceSkinImage (image, pieces, 0, 0);

    // The outer frame of one pixel is dropped, leaving 100 by 50. With markers on rows 10 and 40
    // the top piece is rows 1 to 8 (10 - 2), the middle rows 9 to 39 (40 - 10 + 1 = 31) and the
    // bottom the remaining 11, rows 40 to 50.
    const int heights[] = { 8, 31, 11 }, starts[] = { 0, 8, 39 };
    for (int p = 0; p < 3; ++p)
    {
        ASSERT_EQ (pieces[p].getWidth(), 100);
        ASSERT_EQ (pieces[p].getHeight(), heights[p]);
        // The four corner pixels are enough: their coded colours fix the offset and the extent of
        // a piece.
        for (int y : { 0, heights[p] - 1 })
            for (int x : { 0, 99 })
                EXPECT_EQ (pieces[p].getPixelAt (x, y), image.getPixelAt (x + 1, starts[p] + 1 + y))
                    << "piece " << p << " at " << x << "," << y;
    }
}

TEST (SkinSlicing, ImagesWithoutProperMarkersStayInsideTheImage)
{
    struct Case { const char* what; int w, h; std::vector<int> markers; int markerColumn; int width; };
    const Case cases[] = {
        { "empty image", 0, 0, {}, 0, 0 },
        { "one pixel", 1, 1, {}, 0, 0 },
        { "two by two, all marked", 2, 2, { 0, 1 }, 0, 0 },
        { "no markers", 20, 30, {}, 0, 0 },
        { "one marker", 20, 30, { 12 }, 0, 0 },
        { "markers on the first and last rows", 20, 30, { 0, 29 }, 0, 0 },
        { "marker on row 1", 20, 30, { 1, 20 }, 0, 0 },
        { "marker column outside", 20, 30, { 5, 10 }, 40, 0 },
        { "width wider than the image", 20, 30, { 5, 10 }, 0, 500 },
        { "marker column near the right edge", 20, 30, { 5, 10 }, 18, 0 },
    };

    for (const auto& c : cases)
    {
        juce::Image image;
        if (c.w > 0)
        {
            image = codedImage (c.w, c.h, {});
            // For the column outside the image the marker is drawn in the last column, 19, while
            // sliceSkinImage is still asked to look in column 40.
            for (int row : c.markers)
                image.setPixelAt (juce::jmin (c.markerColumn, c.w - 1), row, magenta);
        }
        juce::Image pieces[3];
        MSkinDescription::sliceSkinImage (image, pieces, c.width, c.markerColumn);

        int total = 0;
        for (auto& piece : pieces)
        {
            EXPECT_GE (heightOf (piece), 0) << c.what;
            total += heightOf (piece);
        }
        // Whatever the markers say, the three pieces together may not be higher than the interior,
        // 28 rows for a height of 30. The limit stays 0 for images of two rows or fewer.
        EXPECT_LE (total, juce::jmax (0, c.h - 2)) << c.what;
    }
}

TEST (SkinSlicing, NoMarkersLeaveTheWholeInteriorInTheTopPiece)
{
    juce::Image pieces[3];
    MSkinDescription::sliceSkinImage (codedImage (20, 30, {}), pieces, 0, 0);
    EXPECT_EQ (heightOf (pieces[0]), 28);
    EXPECT_EQ (heightOf (pieces[1]), 0);
    EXPECT_EQ (heightOf (pieces[2]), 0);
}

// TemporaryFile only picks an unused name, so SetUp creates the folder. TearDown deletes it with
// its contents, as a folder that still holds files would survive the plain delete in the
// destructor of TemporaryFile.
class MissingSkinFolder : public ::testing::Test
{
protected:
    juce::TemporaryFile folder;
    void SetUp() override { ASSERT_TRUE (folder.getFile().createDirectory()); }
    void TearDown() override { folder.getFile().deleteRecursively(); }
};

TEST_F (MissingSkinFolder, LeavesEveryValueAtItsDefaultAndEveryImageEmpty)
{
    MSkinDescription skin;
    // Nothing is set in here and the folder has no files, so what is checked below can only be
    // defaults.
    juce::PropertySet noSettings;
    skin.loadImages (folder.getFile());
    skin.loadValues (noSettings, folder.getFile());

    for (const auto& image : skin.images)
        EXPECT_FALSE (image.isValid());
    EXPECT_FALSE (skin.backgroundTop.isValid());
    EXPECT_FALSE (skin.aboutBox.isValid());
    EXPECT_EQ (skin.presetName, juce::Rectangle<int> (0, 0, 100, 100));
    EXPECT_EQ (skin.zoneLED[3], juce::Rectangle<int> (0, 0, 100, 100));
    EXPECT_EQ (skin.versionFont.font.getTypefaceName(), "Verdana");
    EXPECT_EQ (skin.waveformColour, juce::Colour());
    EXPECT_EQ (skin.valueRectangleThickness, 4);
    EXPECT_EQ (skin.valueDisplayWidth, 0);
    EXPECT_EQ (skin.effectScrollStep, 82);
    EXPECT_EQ (skin.effectScrollBottomOffset, 12);
    EXPECT_DOUBLE_EQ (skin.scrollThickness, 0.0);
}

TEST_F (MissingSkinFolder, ImagesLandInTheirOrderWithTheSequencedBackgroundCut)
{
    // Each file is as wide as its index plus 3, so the position of every loaded image shows.
    juce::PNGImageFormat png;
    auto save = [&] (const juce::String& name, const juce::Image& image) {
        juce::FileOutputStream out (folder.getFile().getChildFile (name + ".png"));
        ASSERT_TRUE (png.writeImageToStream (image, out));
    };
    // The three sequenced layer pieces have no file of their own: they are cut from
    // SequencedLayerBackground, so their indexes are skipped.
    for (int i = 0; i < MSkinDescription::numImages; ++i)
        if (i < MSkinDescription::sequencedLayerTop || i > MSkinDescription::sequencedLayerBottom)
            save (MSkinDescription::getImageFileName (i), juce::Image (juce::Image::ARGB, i + 3, 4, true));
    save ("SequencedLayerBackground", codedImage (12, 20, { 6, 15 }));
    save ("Background", codedImage (50, 40, { 10, 30 }));

    MSkinDescription skin;
    skin.loadImages (folder.getFile());

    EXPECT_EQ (MSkinDescription::getImageFileName (0), "Knob0");
    EXPECT_EQ (MSkinDescription::getImageFileName (11), "Knob11");
    EXPECT_EQ (MSkinDescription::getImageFileName (MSkinDescription::layersHide), "LayersHide");
    for (int i = 0; i < MSkinDescription::numImages; ++i)
    {
        if (i < MSkinDescription::sequencedLayerTop || i > MSkinDescription::sequencedLayerBottom)
        {
            EXPECT_EQ (skin.images[i].getWidth(), i + 3) << i;
        }
    }
    // Twenty rows with markers on 6 and 15 give 6 - 2 = 4, 15 - 6 + 1 = 10 and the remaining 18 -
    // 14 = 4; the 50 by 40 background gives width 48 and a middle of 30 - 10 + 1 = 21.
    EXPECT_EQ (skin.images[MSkinDescription::sequencedLayerTop].getHeight(), 4);
    EXPECT_EQ (skin.images[MSkinDescription::sequencedLayerMiddle].getHeight(), 10);
    EXPECT_EQ (skin.images[MSkinDescription::sequencedLayerBottom].getHeight(), 4);
    EXPECT_EQ (skin.backgroundTop.getWidth(), 48);
    EXPECT_EQ (skin.backgroundMiddle.getHeight(), 21);
}

TEST_F (MissingSkinFolder, RefusedImagesStayEmptyAndTheFirstProblemIsKept)
{
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (codedImage (50, 40, { 10, 30 }), png));
    const auto dir = folder.getFile();
    // A truncated PNG, a valid 1x1 GIF (JUCE's GIF reader reads before its buffer on it) and a good knob.
    ASSERT_TRUE (dir.getChildFile ("Background.png").replaceWithData (png.getData(), png.getDataSize() / 2));
    const unsigned char gif[] = { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff,
                                  0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3b };
    // The name says PNG but the bytes do not, so the refusal has to come from the content.
    ASSERT_TRUE (dir.getChildFile ("Knob3.png").replaceWithData (gif, sizeof (gif)));
    ASSERT_TRUE (dir.getChildFile ("Knob0.png").replaceWithData (png.getData(), png.getDataSize()));

    MSkinDescription skin;
    skin.loadImages (dir);

    EXPECT_TRUE (skin.images[0].isValid());
    EXPECT_FALSE (skin.images[3].isValid());
    EXPECT_FALSE (skin.backgroundTop.isValid());
    EXPECT_TRUE (skin.imageProblem.startsWith (dir.getChildFile ("Knob3.png").getFullPathName()))
        << skin.imageProblem << ": images load in their order, the first refused one is named";
    EXPECT_TRUE (skin.imageProblem.contains ("not a PNG"));
}

TEST (SkinImages, OpaqueImagesLoseOnlyTheirAlphaChannelAndOthersStayAsTheyAre)
{
    juce::Image opaque (juce::Image::ARGB, 6, 4, false), holed (juce::Image::ARGB, 6, 4, false);
    opaque.clear (opaque.getBounds(), juce::Colour (0xff336699));
    // One pixel of another colour shows that the conversion copies each pixel to its own place.
    opaque.setPixelAt (2, 1, juce::Colour (0xff010203));
    holed.clear (holed.getBounds(), juce::Colour (0xff336699));
    // A single half-transparent pixel in the last corner must be enough to keep the alpha channel,
    // so a check that stops early fails.
    holed.setPixelAt (5, 3, juce::Colour (0x80336699));

    const auto plain = MSkinDescription::withoutUnusedAlpha (opaque);
    EXPECT_EQ (plain.getFormat(), juce::Image::RGB);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ (plain.getPixelAt (x, y), opaque.getPixelAt (x, y)) << x << "," << y;

    EXPECT_EQ (MSkinDescription::withoutUnusedAlpha (holed).getFormat(), juce::Image::ARGB);
    EXPECT_FALSE (MSkinDescription::withoutUnusedAlpha (juce::Image()).isValid());
}
