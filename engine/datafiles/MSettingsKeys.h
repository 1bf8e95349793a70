#pragma once

// The key names of the main settings ("Main Settings Mirvo TQ.xml") and of a skin's "Skin Settings.xml":
// one spelling for the engine, which reads them, and the default data folder, which writes them.
namespace MSettingsKeys
{
namespace Main
{
    constexpr const char* skin = "Skin";
    constexpr const char* dataUp = "Data Up";
    constexpr const char* dataDown = "Data Down";
    constexpr const char* dataShift = "Data Shift";
    constexpr const char* presetNext = "Preset Next";
    constexpr const char* presetPrevious = "Preset Previous";
    constexpr const char* useExternalScanner = "UseExternalScanner";
    constexpr const char* askConfirmBox = "Ask Confirm Box";
    constexpr const char* guiHeight = "GUI Height";
}

/** The controllers of the main settings where a file does not name its own. The program controllers are
    two of the undefined ones: hosts send volume (7) and pan (10) at every project start and move, which
    would step the program each time. */
namespace MainDefaults
{
    constexpr int dataUp = 96;
    constexpr int dataDown = 97;
    constexpr int dataShift = 66;
    constexpr int presetNext = 103;
    constexpr int presetPrevious = 102;
}

namespace Skin
{
    constexpr const char* presetFont = "Preset Font";
    constexpr const char* displayValueFont = "Display Value Font";
    constexpr const char* waveBanksFont = "Wave Banks Font";
    constexpr const char* stepFont = "Step Font";
    constexpr const char* effectLabelFont = "Effect Label Font";
    constexpr const char* effectNameFont = "Effect Name Font";
    constexpr const char* versionFont = "Version Font";
    constexpr const char* nextPreset = "Next Preset";
    constexpr const char* previousPreset = "Previous Preset";
    constexpr const char* presetName = "Preset Name";
    constexpr const char* stepPosition = "Step Position";
    constexpr const char* effectNamePosition = "Effect Name Position";
    constexpr const char* effectPresetPosition = "Effect Preset Position";
    constexpr const char* logo = "Logo";
    constexpr const char* version = "Version";
    constexpr const char* envelopeSelector = "Envelope Selector";
    constexpr const char* zoneSelector = "Zone Selector";
    constexpr const char* effectLabelPosition = "Effect Label Position";
    constexpr const char* waveformWindowBig = "Waveform Window Big";
    constexpr const char* waveformColour = "WaveformColour";
    constexpr const char* valueDisplayBackground = "Value Display Background";
    constexpr const char* valueDisplayRectangle = "Value Display Rectangle";
    constexpr const char* scrollColour = "Scroll Colour";
    constexpr const char* waveformWindowSelectedColour = "Waveform Window Selected Colour";
    constexpr const char* valueRectangleThickness = "Value Rectangle Thickness";
    constexpr const char* valueDisplayWidth = "Value Display Width";
    constexpr const char* valueDisplayHeight = "Value Display Height";
    constexpr const char* scrollThickness = "Scroll Thickness";
    constexpr const char* effectScrollStep = "Effect Scroll Step";
    constexpr const char* effectScrollBottomOffset = "Effect Scroll Bottom Offset";
    // Followed by 1 to 4.
    constexpr const char* wavebankPrefix = "Wavebank ";
    constexpr const char* zoneLEDPrefix = "Zone LED ";
}
}
