/*
 * Turns a skin's settings and PNG files into values and pictures ready to draw. The static parse
 * functions read one text value each and hold no state. loadValues fills the fields through them
 * and ends with the About box, while loadImages reads the other pictures, cuts two of them with
 * sliceSkinImage and then drops alpha channels that carry nothing. Both go through loadPng, which
 * keeps the first problem in the shared imageProblem. Nothing here resets that text, so a caller
 * that loads twice decides itself which problem survives.
 */
#include "MSkinDescription.h"
#include "MSettingsKeys.h"
#include "platform/MImageFile.h"

namespace K = MSettingsKeys::Skin;

// Compared for exact equality, alpha included: a magenta that is slightly off or translucent does
// not count as a marker.
const juce::Colour MSkinDescription::markerColour { 0xffff00ff };

namespace
{
    // Splits off the text before the next comma; with no comma left the field is the whole rest.
    juce::String takeField (juce::String& rest)
    {
        // From "10,20,30" this takes "10" and leaves "20,30". Once the last field is taken, rest
        // is empty, so further calls return empty text, which the number readers turn into 0.
        auto field = rest.upToFirstOccurrenceOf (",", false, true);
        rest = rest.fromFirstOccurrenceOf (",", false, true);
        return field;
    }


    // Copies a rectangle into a new ARGB image. Parts of the rectangle outside the source are
    // skipped and stay transparent, because the new image is cleared on creation.
    juce::Image copyRows (const juce::Image& source, int sourceX, int sourceY, int width, int height)
    {
        // JUCE does not allow images without area, so an empty piece becomes a null image.
        // sliceSkinImage relies on this for cuts that leave no rows and for a source that is
        // itself null.
        if (width <= 0 || height <= 0)
            return {};
        juce::Image piece (juce::Image::ARGB, width, height, true);
        const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData out (piece, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < height; ++y)
        {
            const int sy = sourceY + y;
            if (sy < 0 || sy >= source.getHeight())
                continue;
            for (int x = 0; x < width; ++x)
            {
                const int sx = sourceX + x;
                if (sx >= 0 && sx < source.getWidth())
                    out.setPixelColour (x, y, in.getPixelColour (sx, sy));
            }
        }
        return piece;
    }
}

// The fields are taken strictly from left to right, each call shortening rest. "10,20" gives x 10,
// y 20 and a width and height of 0.
juce::Rectangle<int> MSkinDescription::parseRectangle (const juce::String& text)
{
    auto rest = text;
    const int x = takeField (rest).getIntValue();
    const int y = takeField (rest).getIntValue();
    const int w = takeField (rest).getIntValue();
    // The number reader stops at the first character that is not a digit, so text after a fourth
    // comma is ignored.
    const int h = rest.getIntValue();
    return { x, y, w, h };
}

MSkinDescription::FontAndColour MSkinDescription::parseFont (const juce::String& text)
{
    auto rest = text;
    const auto typeface = takeField (rest);
    const float height = takeField (rest).getFloatValue();
    // What remains after two fields is the colour in hexadecimal, alpha first. Six digits such as
    // "ff0000" therefore read as alpha 0, which is invisible; opaque red is "ffff0000".
    return { juce::Font (typeface, height, juce::Font::plain), juce::Colour::fromString (rest) };
}

// The default text stands in only for an absent key. A key that is present but malformed goes to
// parseRectangle as it is and may give zeros.
juce::Rectangle<int> MSkinDescription::parseSkinRectangle (const juce::PropertySet& settings, const juce::String& key)
{
    return parseRectangle (settings.getValue (key, defaultRectangleText));
}

MSkinDescription::FontAndColour MSkinDescription::parseSkinFont (const juce::PropertySet& settings, const juce::String& key)
{
    return parseFont (settings.getValue (key, defaultFontText));
}

// Unlike rectangles and fonts, colours have no default text: an absent key reads as 0, which is
// fully transparent black.
juce::Colour MSkinDescription::parseSkinColour (const juce::PropertySet& settings, const juce::String& key)
{
    return juce::Colour::fromString (settings.getValue (key));
}

// The cuts count interior rows, those between the top and bottom frame rows. With height 10 and
// markers at rows 3 and 7, cut1 is 1 and cut2 is 6: the pieces take row 1, rows 2 to 6 and rows 7
// to 8. The marker column itself is left out of the pieces.
void MSkinDescription::sliceSkinImage (const juce::Image& image, juce::Image pieces[3], int width, int markerColumn)
{
    const int H = image.getHeight();
    const int W = width > 0 ? width : image.getWidth();

    auto isMarker = [&] (int row) { return image.getPixelAt (markerColumn, row) == markerColour; };

    // Scans down and stops at the first marker, leaving cut1 two below that marker's row number. A
    // marker at row 0 leaves the initial 0, and one at row 1 gives -1, which the limits below
    // raise to 0.
    int cut1 = 0;
    for (int row = 0; row < H && ! isMarker (row); ++row)
        cut1 = row - 1;
    // Scans up from the last row, so it finds the lowest marker and leaves cut2 one below its row
    // number.
    int cut2 = 0;
    for (int row = H - 1; row >= 0 && ! isMarker (row); --row)
        cut2 = row - 2;

    // Markers missing, misplaced or in the wrong order would give negative or oversized pieces: keep both
    // cuts inside the framed interior so the pieces always partition it.
    const int interior = juce::jmax (0, H - 2);
    // Without a marker in a 10-row image, cut1 is 8 and cut2 is -2. The second limit uses the
    // corrected cut1 as its lower bound and lifts cut2 to 8, so the first piece takes the whole
    // interior and the others are empty.
    cut1 = juce::jlimit (0, interior, cut1);
    cut2 = juce::jlimit (cut1, interior, cut2);

    // Starting one column past the markers and copying W - 2 columns leaves out the frame on both
    // sides.
    const int sourceX = markerColumn + 1;
    pieces[0] = copyRows (image, sourceX, 1, W - 2, cut1);
    pieces[1] = copyRows (image, sourceX, cut1 + 1, W - 2, cut2 - cut1);
    pieces[2] = copyRows (image, sourceX, cut2 + 1, W - 2, interior - cut2);
}

juce::Image MSkinDescription::loadPng (const juce::File& folder, const juce::String& baseName)
{
    auto loaded = MImageFile::load (folder.getChildFile (baseName + ".png"));
    // Only the first problem is kept, so the text names the picture that failed first even when
    // later ones fail too.
    if (loaded.problem.isNotEmpty() && imageProblem.isEmpty())
        imageProblem = loaded.problem;
    return loaded.image;
}

juce::String MSkinDescription::getImageFileName (int index)
{
    // Must stay in step with ImageIndex from envelope on. "SequencedLayerBackground" stands three
    // times to fill the places of its three pieces; without the repeats, later names would shift.
    // For example, staticLayerBackground is 17, and 17 - 12 finds entry 5.
    static const char* const singles[] = { "Envelope", "SequencedLayersBar", "SequencedLayerBackground",
                                           "SequencedLayerBackground", "SequencedLayerBackground",
                                           "StaticLayerBackground", "StaticLayersBar", "Waveform1", "Waveform2",
                                           "EffectsBar", "ZoneSelectors", "WaveformWindow",
                                           "EffectsLayerBackground", "LayersShow", "LayersHide" };
    if (index >= 0 && index < envelope)
        return "Knob" + juce::String (index);
    if (index >= envelope && index < numImages)
        return singles[index - envelope];
    return {};
}

void MSkinDescription::loadImages (const juce::File& skinFolder)
{
    // The three places of the sliced picture are skipped here, since each would otherwise receive
    // the whole uncut file.
    for (int i = 0; i < numImages; ++i)
        if (i < sequencedLayerTop || i > sequencedLayerBottom)
            images[i] = loadPng (skinFolder, getImageFileName (i));

    juce::Image pieces[3];
    sliceSkinImage (loadPng (skinFolder, "SequencedLayerBackground"), pieces, 0, 0);
    for (int i = 0; i < 3; ++i)
        images[sequencedLayerTop + i] = pieces[i];

    // Reusing pieces is fine: slicing assigns new image objects to the array, and the ones already
    // stored in images keep their own pixels.
    sliceSkinImage (loadPng (skinFolder, "Background"), pieces, 0, 0);
    backgroundTop = pieces[0];
    backgroundMiddle = pieces[1];
    backgroundBottom = pieces[2];

    // This has to follow the slicing, because copyRows makes ARGB pieces whatever the format of
    // the file was.
    for (auto* image : { &backgroundTop, &backgroundMiddle, &backgroundBottom })
        *image = withoutUnusedAlpha (*image);
    for (auto& image : images)
        image = withoutUnusedAlpha (image);
}

// A single pixel that is not fully opaque keeps the image as it is. Null images and those in
// another format are returned unchanged, so repeated calls do no harm.
juce::Image MSkinDescription::withoutUnusedAlpha (const juce::Image& image)
{
    // Every frame paints the background and the strips: an opaque picture kept without its alpha channel is
    // copied instead of blended, about three times as fast.
    if (! image.isValid() || image.getFormat() != juce::Image::ARGB)
        return image;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour (x, y).getAlpha() != 0xff)
                return image;
    return image.convertedToFormat (juce::Image::RGB);
}

void MSkinDescription::loadValues (const juce::PropertySet& s, const juce::File& skinFolder)
{
    using Self = MSkinDescription;
    // Each table pairs a settings key with the member it fills, so a new font, rectangle or colour
    // needs just the field, its key and one entry here.
    const std::pair<const char*, FontAndColour Self::*> fonts[] = {
        { K::presetFont, &Self::presetFont }, { K::displayValueFont, &Self::displayValueFont },
        { K::waveBanksFont, &Self::waveBanksFont }, { K::stepFont, &Self::stepFont },
        { K::effectLabelFont, &Self::effectLabelFont }, { K::effectNameFont, &Self::effectNameFont },
        { K::versionFont, &Self::versionFont } };
    const std::pair<const char*, juce::Rectangle<int> Self::*> rectangles[] = {
        { K::nextPreset, &Self::nextPreset }, { K::previousPreset, &Self::previousPreset },
        { K::presetName, &Self::presetName }, { K::stepPosition, &Self::stepPosition },
        { K::effectNamePosition, &Self::effectNamePosition }, { K::effectPresetPosition, &Self::effectPresetPosition },
        { K::logo, &Self::logo }, { K::version, &Self::version }, { K::envelopeSelector, &Self::envelopeSelector },
        { K::zoneSelector, &Self::zoneSelector }, { K::effectLabelPosition, &Self::effectLabelPosition },
        { K::waveformWindowBig, &Self::waveformWindowBig } };
    const std::pair<const char*, juce::Colour Self::*> colours[] = {
        { K::waveformColour, &Self::waveformColour }, { K::valueDisplayBackground, &Self::valueDisplayBackground },
        { K::valueDisplayRectangle, &Self::valueDisplayRectangle }, { K::scrollColour, &Self::scrollColour },
        { K::waveformWindowSelectedColour, &Self::waveformWindowSelectedColour } };

    for (const auto& [key, member] : fonts)
        this->*member = parseSkinFont (s, key);
    for (const auto& [key, member] : rectangles)
        this->*member = parseSkinRectangle (s, key);
    for (const auto& [key, member] : colours)
        this->*member = parseSkinColour (s, key);
    // The keys count from 1 and the arrays from 0: the key ending in 1 fills element 0.
    for (int i = 0; i < 4; ++i)
    {
        wavebank[i] = parseSkinRectangle (s, K::wavebankPrefix + juce::String (i + 1));
        zoneLED[i] = parseSkinRectangle (s, K::zoneLEDPrefix + juce::String (i + 1));
    }

    // The fallbacks repeat the initial values in the class; change both together, or an absent key
    // will differ from a skin that was never loaded.
    valueRectangleThickness = s.getIntValue (K::valueRectangleThickness, 4);
    valueDisplayWidth = s.getIntValue (K::valueDisplayWidth, 0);
    valueDisplayHeight = s.getIntValue (K::valueDisplayHeight, 0);
    scrollThickness = s.getDoubleValue (K::scrollThickness, 0.0);
    effectScrollStep = s.getIntValue (K::effectScrollStep, 82);
    effectScrollBottomOffset = s.getIntValue (K::effectScrollBottomOffset, 12);

    // May set imageProblem, so a caller has to look at it after loadValues as well as after
    // loadImages.
    loadAboutBox (skinFolder);
}

void MSkinDescription::loadAboutBox (const juce::File& skinFolder)
{
    aboutBox = loadPng (skinFolder, "AboutBox");
}

// imageProblem stays too, which lets a caller release the pictures first and report the problem
// afterwards.
void MSkinDescription::releaseImages()
{
    for (auto& image : images)
        image = {};
    for (auto* image : { &backgroundTop, &backgroundMiddle, &backgroundBottom, &aboutBox })
        *image = {};
}
