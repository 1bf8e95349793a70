#pragma once

#include "editor/MEditorDialogs.h"
#include "editor/MirvoKnob.h"
#include "engine/processor/MEditorModel.h"
#include "engine/processor/MirvoTqAudioProcessor.h"
#include "tests/support/DataFolderFixture.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The generated default data folder opened as the engine opens it, a processor on it, and helpers to make
    knobs as the zone panels make them and to feed them mouse events and menu answers. */
class KnobFixture : public DataFolderFixture
{
public:
    /** A mouse event on the component at (x, y) with the buttons and keys in mods, pressed at (downX, downY). */
    static juce::MouseEvent event (juce::Component& target, juce::ModifierKeys mods, int x = 5, int y = 5,
                                   int downX = 5, int downY = 5);
    /** A key press as the remote editor host replays it. */
    static juce::KeyPress key (int code, juce::ModifierKeys mods = {})   { return juce::KeyPress (code, mods, 0); }

protected:
    void SetUp() override;
    void TearDown() override;

    /** The editor's view of the processor, as the editor hands it to its pieces. */
    MEditorModel model() const   { return MEditorModel (*processor); }
    MirvoTQParameter& parameter (int index);
    /** Index of the first parameter of zone 0 (layer 0, step 0) with that short name. */
    int indexOf (const juce::String& shortName);
    /** The skin with its pictures, as the editor's handle gives it to the pieces. */
    const MSkinDescription& skin() const   { files->loadSkinImages(); return files->skin; }

    /** A film-strip knob of the skin's knob image, bound to the parameter. */
    std::unique_ptr<MirvoKnob> filmStripKnob (int parameterIndex, int knobImage = 0);
    std::unique_ptr<MirvoKnob> textKnob (int parameterIndex);
    std::unique_ptr<MirvoKnob> waveformKnob (int parameterIndex, int layer = 0, int step = -1);

    /** A left click without a drag. */
    static void click (juce::Component& target, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
    /** Mouse-down, a drag to (0, dy) from the press, mouse-up. */
    static void drag (juce::Component& target, int dy, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);

    /** Menus answered with chosen (0: dismissed); every menu shown is kept in menus. */
    void answerMenus (int chosen);

    struct Item
    {
        int id;
        juce::String text;
        bool ticked;
    };
    static std::vector<Item> itemsOf (const juce::PopupMenu& menu);

    std::unique_ptr<MirvoDataFiles> files;
    std::unique_ptr<MirvoTqAudioProcessor> processor;
    std::vector<std::vector<Item>> menus;
};

/** Counts one parameter's gesture begins and ends and its host notifications, as the processor's listeners
    hear them. */
struct GestureCounter : juce::AudioProcessorListener
{
    GestureCounter (juce::AudioProcessor& p, int parameterIndex) : processor (p), index (parameterIndex)
    {
        processor.addListener (this);
    }
    ~GestureCounter() override   { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int i, float) override   { changes += i == index ? 1 : 0; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int i) override   { gesture (i, true); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int i) override     { gesture (i, false); }

    void gesture (int i, bool starting)
    {
        if (i != index)
            return;
        ++(starting ? begins : ends);
        open += starting ? 1 : -1;
        maxOpen = juce::jmax (maxOpen, open);
        minOpen = juce::jmin (minOpen, open);
    }
    /** Every begin was ended and no end came without its begin. */
    bool balanced() const   { return open == 0 && minOpen == 0 && maxOpen <= 1; }

    juce::AudioProcessor& processor;
    const int index;
    int begins = 0, ends = 0, changes = 0, open = 0, maxOpen = 0, minOpen = 0;
};
