#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_data_structures/juce_data_structures.h>

/** What one skin gives the editor: the values of "Skin Settings.xml" (rectangles, fonts with colours,
    colours and numbers) and the skin folder's images, with "Background" and "SequencedLayerBackground"
    cut into top, middle and bottom pieces at the artist's magenta marker rows. */
class MSkinDescription
{
public:
    struct FontAndColour
    {
        juce::Font font { "Verdana", 12.0f, juce::Font::plain };
        juce::Colour colour { 0xff000000 };
    };

    /** Positions in `images`: twelve knobs, then the single images in their file order, with the three
        pieces of "SequencedLayerBackground" in place of that file. */
    enum ImageIndex
    {
        knob0 = 0,
        envelope = 12, sequencedLayersBar, sequencedLayerTop, sequencedLayerMiddle, sequencedLayerBottom,
        staticLayerBackground, staticLayersBar, waveform1, waveform2, effectsBar, zoneSelectors,
        waveformWindow, effectsLayerBackground, layersShow, layersHide,
        numImages
    };

    static constexpr const char* defaultRectangleText = "0,0,100,100";
    static constexpr const char* defaultFontText = "Verdana,12,ff000000";
    static const juce::Colour markerColour;

    //==============================================================================
    /** "x,y,w,h"; missing or unreadable fields read as 0. */
    static juce::Rectangle<int> parseRectangle (const juce::String& text);
    /** "typeface,height,AARRGGBB". */
    static FontAndColour parseFont (const juce::String& text);

    static juce::Rectangle<int> parseSkinRectangle (const juce::PropertySet& settings, const juce::String& key);
    static FontAndColour parseSkinFont (const juce::PropertySet& settings, const juce::String& key);
    static juce::Colour parseSkinColour (const juce::PropertySet& settings, const juce::String& key);

    /** Cuts an image with a one-pixel frame into three pieces at the two magenta rows of markerColumn
        (width 0: the image's width). Images without proper markers give pieces that still lie inside
        the image: missing cuts leave the remaining pieces empty. */
    static void sliceSkinImage (const juce::Image& image, juce::Image pieces[3], int width, int markerColumn);

    //==============================================================================
    /** Reads every image of the skin folder; missing files give empty images, and so do refused ones
        (not a PNG, damaged, not a regular file), whose first problem stays in imageProblem. */
    void loadImages (const juce::File& skinFolder);
    /** Reads the fonts, colours, rectangles and numbers, and the About box picture. */
    void loadValues (const juce::PropertySet& settings, const juce::File& skinFolder);
    /** Reads the About box picture alone (loadValues reads it with the values). */
    void loadAboutBox (const juce::File& skinFolder);
    /** Lets every picture go (the images, the background pieces and the About box); the values stay. */
    void releaseImages();

    static juce::String getImageFileName (int index);   // base name of images[index] (knobs, single images)

    //==============================================================================
    juce::Image images[numImages];
    juce::Image backgroundTop, backgroundMiddle, backgroundBottom;
    juce::Image aboutBox;
    juce::String imageProblem;   // the first image file refused, with why; empty when none was

    FontAndColour presetFont, displayValueFont, waveBanksFont, stepFont, effectLabelFont, effectNameFont,
                  versionFont;

    juce::Rectangle<int> nextPreset, previousPreset, presetName, stepPosition, wavebank[4],
                         effectNamePosition, effectPresetPosition, logo, version, envelopeSelector,
                         zoneSelector, effectLabelPosition, waveformWindowBig, zoneLED[4];

    juce::Colour waveformColour, valueDisplayBackground, valueDisplayRectangle, scrollColour,
                 waveformWindowSelectedColour;

    int valueRectangleThickness = 4, valueDisplayWidth = 0, valueDisplayHeight = 0;
    double scrollThickness = 0.0;
    int effectScrollStep = 82, effectScrollBottomOffset = 12;

    /** The image without its alpha channel when every pixel is opaque (the same pixels, drawn faster). */
    static juce::Image withoutUnusedAlpha (const juce::Image& image);

private:
    juce::Image loadPng (const juce::File& folder, const juce::String& baseName);
};
