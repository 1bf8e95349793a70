// Input events as the shell sends them on the input pipe (8 bytes each, as the input thread reads them),
// replayed on a small editor tree: a window, an editor with a zone panel, knobs, a button, a tooltip window.
// Every event type, position, flag and key code must replay without touching anything it should not; a
// knob that deletes its neighbour on a click checks that deleted components are forgotten.
#include "engine/app/RemoteEditorHost.h"
#include "engine/link/RemoteInputEvent.h"
#include "wire/LinkBytes.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace
{
    struct Knob : juce::Component
    {
        std::unique_ptr<juce::Component>* victim = nullptr;
        bool consume = false;

        void mouseDown (const juce::MouseEvent& e) override
        {
            if (victim != nullptr && e.mods.isRightButtonDown())
                victim->reset();
        }

        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& w) override
        {
            consume = w.deltaY > 0;
        }

        bool keyPressed (const juce::KeyPress& key) override   { return consume && key.getKeyCode() != 0; }
    };

    struct Tree
    {
        juce::Component window, editor, panel;
        Knob knobA;
        std::unique_ptr<juce::Component> knobB = std::make_unique<Knob>();
        juce::TextButton button { "b" };
        juce::TooltipWindow tip { &editor, 700 };

        Tree()
        {
            window.setBounds (0, 0, 64, 48);
            editor.setBounds (0, 0, 64, 40);
            panel.setBounds (8, 8, 40, 30);
            panel.setComponentID ("Zone 1");
            knobA.setBounds (2, 2, 10, 10);
            knobB->setBounds (20, 2, 10, 10);
            button.setBounds (50, 0, 14, 8);
            window.addAndMakeVisible (editor);
            editor.addAndMakeVisible (panel);
            editor.addAndMakeVisible (button);
            panel.addAndMakeVisible (knobA);
            panel.addAndMakeVisible (*knobB);
            knobA.victim = &knobB;
        }
    };
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Set up once and never shut down: the framework's own statics go before any of ours would.
    static const bool gui = (juce::initialiseJuce_GUI(), true);
    (void) gui;

    Tree tree;
    RemoteEditorHost host;
    juce::uint32 now = 0;
    host.clock = [&] { return now; };
    host.attach (tree.window, tree.editor, {});
    host.zonePanelId = "Zone 1";

    LinkReader r (data, size);
    for (int i = 0; i < 4096; ++i)
    {
        RemoteInputEvent event;
        if (! event.read (r))
            break;

        // The reserved byte steers the test: tooltips, time, replays, resets, a resize.
        const auto steer = data[(size_t) i * RemoteInputEvent::wireSize + 7];
        if (steer & 1)   host.tooltipText = "tip";
        if (steer & 2)   now += 700;
        if (steer & 4)   host.resetInput();
        if (steer & 8)   tree.window.setSize (32 + (steer >> 4), 48);

        host.pushInput (event);
        if ((steer & 0x30) == 0x30 || i % 16 == 15)
        {
            host.replayInput();
            host.frameSent();
        }
    }

    host.replayInput();
    host.detach();
    return 0;
}
