/*
 * Paints the default skin's images in code and returns each with its name. paintAll calls one
 * painter per kind of image, and these share a few helpers: blank makes a transparent canvas,
 * panel draws a rounded box and filmStrip stacks the frames of a control. Positions come from
 * MDefaultSkinLayout and knob backdrops from MDefaultSkinKnobs. The two backgrounds made of a top,
 * middle and bottom piece are joined by frameWithMarkers, which also sets the marks by which they
 * are cut apart again.
 */
#include "MDefaultSkinImages.h"
#include "MDefaultSkinKnobs.h"
#include "MDefaultSkinLayout.h"

#include <optional>

namespace MDefaultSkinImages
{
namespace L = MDefaultSkinLayout;

namespace
{
    using juce::Colour;
    using juce::Graphics;
    using juce::Image;

    juce::Font font (float height, bool bold = false)
    {
        return juce::Font (L::typeface, height, bold ? juce::Font::bold : juce::Font::plain);
    }

    // The last argument clears the pixels, so whatever a painter leaves out stays transparent.
    Image blank (int w, int h) { return Image (Image::ARGB, w, h, true); }

    Image solid (int w, int h, Colour colour)
    {
        auto image = blank (w, h);
        image.clear (image.getBounds(), colour);
        return image;
    }

    void panel (Graphics& g, juce::Rectangle<float> r, Colour fill, float corner = 6.0f)
    {
        g.setColour (fill);
        g.fillRoundedRectangle (r, corner);
        g.setColour (fill.brighter (0.35f));
        // Moving the outline in by half a pixel puts the one-pixel stroke inside r; centred on the
        // edge it would spill half its width outside.
        g.drawRoundedRectangle (r.reduced (0.5f), corner, 1.0f);
    }

    // frames stacked vertically; draw (g, frame index, frame bounds)
    template <typename Draw>
    Image filmStrip (int width, int frameHeight, int frames, Draw draw)
    {
        // A 64-pixel square knob of 101 frames becomes an image 64 wide and 6464 high, with frame
        // f starting at row f * 64.
        auto image = blank (width, frameHeight * frames);
        Graphics g (image);
        // The frame bounds are passed on but not set as a clip region, so draw has to stay inside
        // them or it paints into the neighbouring frame.
        for (int f = 0; f < frames; ++f)
            draw (g, f, juce::Rectangle<float> (0.0f, (float) (f * frameHeight), (float) width, (float) frameHeight));
        return image;
    }

    Image rotaryKnob (int size, int frames)
    {
        return filmStrip (size, size, frames, [frames] (Graphics& g, int f, juce::Rectangle<float> r) {
            // Runs from 0 in the first frame to 1 in the last, which needs at least two frames to
            // avoid dividing by zero.
            const auto v = (float) f / (float) (frames - 1);
            // The margin leaves room for the arc, whose 3-pixel stroke lies half outside the
            // circle. Even the 28-pixel knob has 3.36 pixels here against the 1.5 needed.
            const auto c = r.reduced (r.getWidth() * 0.12f);
            // Angles are in radians, clockwise from the top, so the sweep is symmetrical with its
            // gap at the bottom. Frame 50 of 101 has v = 0.5 and angle 0, pointing straight up.
            const float start = -2.4f, end = 2.4f, angle = start + v * (end - start);
            g.setColour (L::panelLight);
            g.fillEllipse (c);
            juce::Path arc;
            arc.addCentredArc (c.getCentreX(), c.getCentreY(), c.getWidth() * 0.5f, c.getHeight() * 0.5f, 0.0f, start, angle, true);
            g.setColour (L::accent);
            g.strokePath (arc, juce::PathStrokeType (3.0f));
            const auto tip = c.getCentre().getPointOnCircumference (c.getWidth() * 0.36f, angle);
            g.setColour (L::text);
            g.drawLine ({ c.getCentre(), tip }, 2.5f);
        });
    }

    Image toggle (int w, int h, const juce::String& label)
    {
        // Frame 0 is the off state and frame 1 the on state, told apart by both fill and text
        // colour.
        return filmStrip (w, h, 2, [label] (Graphics& g, int f, juce::Rectangle<float> r) {
            panel (g, r.reduced (1.0f), f == 0 ? L::panelLight : L::accent.darker (0.2f), 4.0f);
            g.setColour (f == 0 ? L::dim : L::text);
            g.setFont (font (r.getHeight() * 0.5f, true));
            g.drawText (label, r, juce::Justification::centred);
        });
    }

    Image bar (const juce::String& label)
    {
        auto image = blank (L::barWidth, L::barHeight);
        Graphics g (image);
        panel (g, image.getBounds().toFloat().reduced (1.0f), L::panelLight, 4.0f);
        g.setColour (L::text);
        g.setFont (font (14.0f, true));
        g.drawText ("+  " + label, image.getBounds().withTrimmedLeft (40), juce::Justification::centredLeft);
        return image;
    }

    using Place = MDefaultSkinKnobs::Place;

    // Without a knobs argument no backdrops are painted, and an empty title draws nothing. The
    // title keeps 110 pixels free at either side and ends 8 pixels above the bottom edge, so w has
    // to be well above 220 for it to show.
    Image strip (int w, int h, const juce::String& title, std::optional<Place> knobs = {})
    {
        auto image = blank (w, h);
        Graphics g (image);
        panel (g, image.getBounds().toFloat().reduced (2.0f), L::panel);
        g.setColour (L::dim);
        g.setFont (font (11.0f));
        g.drawText (title, juce::Rectangle<int> (110, h - 22, w - 220, 14), juce::Justification::centredLeft);
        if (knobs)
            MDefaultSkinKnobs::paintBackdrops (g, *knobs);
        return image;
    }

    /** The cross of a strip's remove square (knob image 5 in its two states). */
    void removeMark (Graphics& g, juce::Rectangle<float> square, bool hot)
    {
        g.setColour (hot ? Colour (0xffe05050) : L::dim);
        const auto c = square.reduced (5.0f);
        g.drawLine ({ c.getTopLeft(), c.getBottomRight() }, 2.0f);
        g.drawLine ({ c.getBottomLeft(), c.getTopRight() }, 2.0f);
    }

    /** A strip background with the cross at its remove point, so the user sees where a click removes it. */
    Image stripWithRemoveMark (Image image, juce::Point<int> at)
    {
        // An Image is a handle to shared pixels, so this paints into the picture that was passed
        // in, not into a copy. The callers here hand over freshly painted strips, which nothing
        // else uses.
        Graphics g (image);
        removeMark (g, juce::Rectangle<int> (at.x, at.y, L::removeSquare, L::removeSquare).toFloat(), false);
        return image;
    }

    /** The frame of a waveform knob: the knob draws the waveform over the whole image, so the frame takes
        the whole image too. */
    Image waveformFrame (int w, int h)
    {
        auto image = blank (w, h);
        Graphics g (image);
        panel (g, image.getBounds().toFloat(), L::panel, 2.0f);
        return image;
    }

    Image effectStrip()
    {
        // The strip with its knob backdrops and cross comes first; the panels below are painted
        // over it and cover whatever lies beneath them.
        auto image = stripWithRemoveMark (strip (L::effectStripWidth, L::effectStripHeight, {}, Place::effectStrip),
                                          L::effectDelete);
        Graphics g (image);
        panel (g, juce::Rectangle<float> (70, 7, 326, 92), L::panelLight.darker (0.3f), 4.0f);
        panel (g, L::effectPresetPosition.toFloat(), L::panelLight, 4.0f);
        g.setColour (L::text);
        g.setFont (font (12.0f, true));
        g.drawText ("P", L::effectPresetPosition, juce::Justification::centred);
        return image;
    }

    // State s highlights button s, so states normally equals the number of labels. An empty label
    // list gives a blank image, because the inner loop, and with it the division by n, is not
    // entered.
    Image selector (int stateWidth, int stateHeight, int states, bool stackedButtons, const juce::StringArray& labels)
    {
        // one state per selected item, stacked vertically; inside a state the buttons run across (or down)
        auto image = blank (stateWidth, stateHeight * states);
        Graphics g (image);
        const int n = labels.size();
        for (int s = 0; s < states; ++s)
            for (int b = 0; b < n; ++b)
            {
                // Positions multiply before dividing, so rounding does not add up from button to
                // button. Three buttons across 100 pixels start at 0, 33 and 66, each 33 wide,
                // which leaves the last column transparent.
                juce::Rectangle<float> r = stackedButtons
                    ? juce::Rectangle<float> (0.0f, (float) (s * stateHeight + b * stateHeight / n), (float) stateWidth, (float) (stateHeight / n))
                    : juce::Rectangle<float> ((float) (b * stateWidth / n), (float) (s * stateHeight), (float) (stateWidth / n), (float) stateHeight);
                panel (g, r.reduced (2.0f), b == s ? L::accent.darker (0.3f) : L::panelLight, 4.0f);
                g.setColour (b == s ? L::text : L::dim);
                g.setFont (font (13.0f, true));
                // In a horizontal selector the text is centred in what remains after 14 pixels on
                // the left, which moves it 7 pixels to the right of the button's middle.
                g.drawText (labels[b], r.withTrimmedLeft (stackedButtons ? 0.0f : 14.0f), juce::Justification::centred);
            }
        return image;
    }

    Image background()
    {
        auto top = blank (L::editorWidth, L::backgroundTop);
        {
            // The inner scope ends this Graphics before top is used as a source image below, so
            // all its drawing is complete by then.
            Graphics g (top);
            // The gradient reaches its lower colour at the bottom edge of the piece. The middle
            // piece is filled with that same colour, so no seam shows between them; change both
            // together.
            g.setGradientFill (juce::ColourGradient (Colour (0xff252d3a), 0, 0, Colour (0xff151a22), 0, (float) L::backgroundTop, false));
            g.fillAll();
            g.setColour (Colour (0xff10141a));
            g.fillRect (0, 0, L::editorWidth, 56);
            g.setColour (L::accent);
            g.setFont (font (26.0f, true));
            g.drawText ("Mirvo TQ", L::logo, juce::Justification::centredLeft);
            panel (g, L::presetName.toFloat(), L::panel);
            for (auto r : { L::previousPreset, L::nextPreset })
                panel (g, r.toFloat(), L::panelLight);
            g.setColour (L::text);
            g.setFont (font (18.0f, true));
            g.drawText ("<", L::previousPreset, juce::Justification::centred);
            g.drawText (">", L::nextPreset, juce::Justification::centred);
            for (int i = 0; i < 4; ++i)
                panel (g, L::wavebank (i).toFloat(), L::panel, 4.0f);
            panel (g, juce::Rectangle<float> (8, 100, L::editorWidth - 56.0f, 192), L::panel.withAlpha (0.6f), 8.0f);
            // Painted after the translucent zone panel, so that the panel does not tint the
            // backdrops.
            MDefaultSkinKnobs::paintBackdrops (g, Place::zonePanel);
        }
        return frameWithMarkers (top, solid (L::editorWidth, L::backgroundMiddle, Colour (0xff151a22)),
                                 solid (L::editorWidth, L::backgroundBottom, Colour (0xff10141a)));
    }

    // Joins a strip-like top, one step row and a plain bottom. The top comes from strip, with its
    // title, backdrops and cross, and the add button is painted over it.
    Image sequencedBackground()
    {
        auto top = stripWithRemoveMark (strip (L::sequencedWidth, L::sequencedTop, "SEQUENCED LAYER", Place::sequencedTop),
                                        L::sequencedDelete);
        {
            Graphics g (top);
            panel (g, L::seqAddStep.toFloat(), L::panelLight, 4.0f);
            g.setColour (L::text);
            g.setFont (font (12.0f, true));
            g.drawText ("+ STEP", L::seqAddStep, juce::Justification::centred);
        }
        auto middle = blank (L::sequencedWidth, L::sequencedStep);
        {
            Graphics g (middle);
            // The row is filled edge to edge, without the rounded corners of panel, so rows placed
            // below one another join without gaps.
            g.fillAll (L::panel);
            g.setColour (L::panelLight);
            // The separator lies on the row's last pixel line, so stacked rows are divided by a
            // single line.
            g.drawHorizontalLine (L::sequencedStep - 1, 8.0f, L::sequencedWidth - 8.0f);
            g.setColour (L::dim);
            g.setFont (font (14.0f, true));
            g.drawText ("-", L::seqRemoveStep, juce::Justification::centred);
            MDefaultSkinKnobs::paintBackdrops (g, Place::stepRow);
        }
        return frameWithMarkers (top, middle, solid (L::sequencedWidth, L::sequencedBottom, L::panel));
    }

    Image waveformWindow()
    {
        auto image = blank (L::waveformWindowWidth, L::waveformWindowHeight);
        Graphics g (image);
        g.fillAll (Colour (0xff10141a));
        for (int i = 0; i < 48; ++i)
        {
            // Cells run down a column of six before moving right, giving eight columns. Cell 13 is
            // in column 2, row 1, both counted from 0.
            const int x = L::cellStart.x + (i / 6) * L::cellPitch.x, y = L::cellStart.y + (i % 6) * L::cellPitch.y;
            panel (g, juce::Rectangle<int> (x, y, L::cellSize.x, L::cellSize.y).toFloat(), L::panel, 3.0f);
        }
        panel (g, L::waveformWindowBig.toFloat(), L::panel);
        return image;
    }

    Image aboutBox()
    {
        auto image = blank (L::aboutWidth, L::aboutHeight);
        Graphics g (image);
        panel (g, image.getBounds().toFloat().reduced (1.0f), Colour (0xff151a22), 10.0f);
        g.setColour (L::accent);
        g.setFont (font (40.0f, true));
        g.drawText ("Mirvo TQ", juce::Rectangle<int> (0, 50, L::aboutWidth, 60), juce::Justification::centred);
        g.setColour (L::dim);
        g.setFont (font (14.0f));
        g.drawText ("Wavetable synthesizer", juce::Rectangle<int> (0, 112, L::aboutWidth, 24), juce::Justification::centred);
        return image;
    }
}

// Stacks the three pieces inside a one-pixel black border and puts two magenta marks in the left
// border column. Pieces narrower than the widest are aligned left, and the space to their right
// stays transparent.
Image frameWithMarkers (const Image& top, const Image& middle, const Image& bottom)
{
    // The extra 2 in both sizes is the border on opposite sides. Pieces 100, 30 and 20 high give
    // an image 152 high.
    const int w = juce::jmax (top.getWidth(), middle.getWidth(), bottom.getWidth()) + 2;
    const int h = top.getHeight() + middle.getHeight() + bottom.getHeight() + 2;
    auto image = blank (w, h);
    {
        Graphics g (image);
        g.setColour (Colour (0xff000000));
        g.drawRect (image.getBounds());
        // The pieces start at 1, 1 so that they do not cover the border.
        g.drawImageAt (top, 1, 1);
        g.drawImageAt (middle, 1, 1 + top.getHeight());
        g.drawImageAt (bottom, 1, 1 + top.getHeight() + middle.getHeight());
    }
    // The cutter takes the first marker as two rows below the top piece's end and the last one as the
    // first row of the bottom piece.
    image.setPixelAt (0, top.getHeight() + 2, Colour (0xffff00ff));
    // With a top of 100 and a middle of 30 rows, the marks are at rows 102 and 131. The top fills
    // rows 1 to 100 and the middle 101 to 130, so the bottom starts at 131. Both marks are set
    // after the border, which would otherwise paint over them.
    image.setPixelAt (0, top.getHeight() + middle.getHeight() + 1, Colour (0xffff00ff));
    return image;
}

// The names become file names when the skin is written, with ".png" added, so renaming an entry
// here renames its file.
juce::Array<NamedImage> paintAll()
{
    juce::Array<NamedImage> images;
    auto add = [&images] (const juce::String& name, Image image) { images.add ({ name, std::move (image) }); };

    add ("Knob0", toggle (40, 40, "0"));
    add ("Knob1", rotaryKnob (64, 101));
    add ("Knob2", rotaryKnob (74, 101));
    add ("Knob3", filmStrip (40, 128, 88, [] (Graphics& g, int f, juce::Rectangle<float> r) {
        const float v = (float) f / 87.0f;
        // The track is 112 pixels high in a frame of 128, leaving 8 at either end. The thumb
        // reaches 6 pixels past its centre, so it stays within its own frame even at the two
        // extremes.
        const auto track = r.withSizeKeepingCentre (6.0f, r.getHeight() - 16.0f);
        g.setColour (L::panelLight);
        g.fillRoundedRectangle (track, 3.0f);
        g.setColour (L::accent);
        g.fillRoundedRectangle (track.withTop (track.getBottom() - v * track.getHeight()), 3.0f);
        // Frame 0 puts the thumb at the bottom of the track and frame 87 at the top, because y
        // grows downwards. The filled part of the track ends at the same height.
        const float y = track.getBottom() - v * track.getHeight();
        panel (g, juce::Rectangle<float> (r.getX() + 6.0f, y - 6.0f, r.getWidth() - 12.0f, 12.0f), L::text.darker (0.3f), 3.0f);
    }));
    add ("Knob4", toggle (40, 40, "4"));
    // Uses the same cross as the strip backgrounds, at the same size, so the knob's frame 0
    // matches the mark painted there and frame 1 turns it red.
    add ("Knob5", filmStrip (L::removeSquare, L::removeSquare, 2, [] (Graphics& g, int f, juce::Rectangle<float> r) {
        removeMark (g, r, f != 0);
    }));
    add ("Knob6", toggle (22, 22, "I"));
    add ("Knob7", toggle (40, 26, "SYNC"));
    add ("Knob8", rotaryKnob (28, 101));
    add ("Knob9", toggle (22, 22, "+"));
    add ("Knob10", filmStrip (60, 22, 101, [] (Graphics& g, int f, juce::Rectangle<float> r) {
        const auto track = r.reduced (2.0f, 7.0f);
        g.setColour (L::panelLight);
        g.fillRoundedRectangle (track, 3.0f);
        g.setColour (L::accent);
        // The track is 56 pixels wide, so frame 50 fills 28 of them and frame 100 all of it.
        g.fillRoundedRectangle (track.withWidth (track.getWidth() * (float) f / 100.0f), 3.0f);
    }));
    add ("Knob11", filmStrip (10, 10, 2, [] (Graphics& g, int f, juce::Rectangle<float> r) {
        g.setColour (f == 0 ? Colour (0xff3a4250) : Colour (0xff50f070));
        g.fillEllipse (r.reduced (1.0f));
    }));

    // Three states for three labels; each state holds the whole column of buttons with one of them
    // highlighted.
    add ("Envelope", selector (L::envelopeSelector.getWidth(), L::envelopeSelector.getHeight(), 3, true, { "A", "F", "P" }));
    add ("SequencedLayersBar", bar ("SEQUENCED LAYER"));
    add ("SequencedLayerBackground", sequencedBackground());
    add ("StaticLayerBackground", stripWithRemoveMark (strip (L::staticStripWidth, L::staticStripHeight, "STATIC LAYER",
                                                              Place::staticStrip), L::staticDelete));
    add ("StaticLayersBar", bar ("STATIC LAYER"));
    add ("Waveform1", waveformFrame (80, 56));
    add ("Waveform2", waveformFrame (60, 28));
    add ("EffectsBar", bar ("EFFECT"));
    add ("ZoneSelectors", selector (L::zoneSelector.getWidth(), L::zoneSelector.getHeight(), 4, false,
                                    { "ZONE 1", "ZONE 2", "ZONE 3", "ZONE 4" }));
    add ("WaveformWindow", waveformWindow());
    add ("EffectsLayerBackground", effectStrip());
    // Takes the off frame of a two-frame toggle. getClippedImage only refers to a part of the
    // larger picture, so createCopy turns it into an image of its own with just that frame.
    add ("LayersShow", toggle (L::barHeight, L::barHeight, "+").getClippedImage ({ 0, 0, L::barHeight, L::barHeight }).createCopy());
    // The clip starts one frame further down, so this one shows the highlighted on state.
    add ("LayersHide", toggle (L::barHeight, L::barHeight, "-").getClippedImage ({ 0, L::barHeight, L::barHeight, L::barHeight }).createCopy());
    add ("Background", background());
    add ("AboutBox", aboutBox());
    return images;
}
}
