// A component tree standing in for the engine's editor: every component writes what it receives into one
// log, so a test reads the delivery order and positions as text.
#pragma once

#include "engine/app/RemoteEditorHost.h"
#include "engine/link/RemoteInputEvent.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <string>
#include <vector>

// Logs each callback as its name, the event and the position in its own coordinates, such as
// "knobA down 5,5". The mouse and key overrides do not call the base class, so a line stands for
// one delivery by the host.
struct RecordingComponent : public juce::Component
{
    RecordingComponent (const juce::String& name, std::vector<std::string>& eventLog) : juce::Component (name), log (eventLog) {}

    void note (const char* what, const juce::MouseEvent& e)
    {
        log.push_back ((getName() + " " + what + " " + juce::String (e.x) + "," + juce::String (e.y)).toStdString());
    }

    // Only a press stores its modifiers, so a test can still read them after the drag and release
    // that follow.
    void mouseDown (const juce::MouseEvent& e) override          { note ("down", e); lastModifiers = e.mods; }
    void mouseUp (const juce::MouseEvent& e) override            { note ("up", e); }
    void mouseMove (const juce::MouseEvent& e) override          { note ("move", e); }
    void mouseDrag (const juce::MouseEvent& e) override          { note ("drag", e); }
    void mouseDoubleClick (const juce::MouseEvent& e) override   { note ("double", e); }
    void mouseEnter (const juce::MouseEvent& e) override         { note ("enter", e); }
    void mouseExit (const juce::MouseEvent& e) override          { note ("exit", e); }

    // JUCE's default handler passes the wheel on to the parent; this one keeps it, so one wheel
    // event gives one line.
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w) override
    {
        log.push_back ((getName() + " wheel " + juce::String (e.x) + "," + juce::String (e.y) + " "
                        + juce::String (w.deltaX) + "/" + juce::String (w.deltaY)).toStdString());
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        log.push_back ((getName() + " key " + juce::String::toHexString (key.getKeyCode())).toStdString());
        lastKey = key;
        // False unless a test sets it, so that a key is offered to the next target as well and the
        // whole chain shows in the log.
        return consumesKeys;
    }

    void paint (juce::Graphics& g) override
    {
        if (! fill.isTransparent())
            g.fillAll (fill);
    }

    // A reference to a log shared by the tree, which has to outlive the component.
    std::vector<std::string>& log;
    bool consumesKeys = false;
    juce::KeyPress lastKey;
    juce::ModifierKeys lastModifiers;
    juce::Colour fill;
};

/** window (400 x 300) > editor (at 0,0, 400 x 300) > "Zone 1" panel at (50, 40), 200 x 150 > two knobs at
    (10, 10) and (100, 10), 40 x 40 each; a second panel "Zone 2" hidden at the same place; a button at
    (300, 0), 50 x 20 directly in the editor. */
struct EditorTree
{
    // Declared ahead of the components that refer to it: members are destroyed in reverse order,
    // so the log goes after them.
    std::vector<std::string> log;
    RecordingComponent window { "window", log }, editor { "editor", log }, panel { "panel", log },
                       hiddenPanel { "hidden", log }, knobA { "knobA", log }, knobB { "knobB", log },
                       button { "button", log };
    // Time in milliseconds as the host sees it. It stands still until a test adds to it.
    juce::uint32 now = 100000;
    // Declared after the components it is attached to, so it is destroyed before them.
    RemoteEditorHost host;

    EditorTree()
    {
        window.setBounds (0, 0, 400, 300);
        editor.setBounds (0, 0, 400, 300);
        panel.setBounds (50, 40, 200, 150);
        hiddenPanel.setBounds (50, 40, 200, 150);
        knobA.setBounds (10, 10, 40, 40);
        knobB.setBounds (100, 10, 40, 40);
        button.setBounds (300, 0, 50, 20);
        panel.setComponentID ("Zone 1");
        hiddenPanel.setComponentID ("Zone 2");
        hiddenPanel.setVisible (false);

        window.addAndMakeVisible (editor);
        editor.addAndMakeVisible (panel);
        // addAndMakeVisible would undo the setVisible (false) above.
        editor.addChildComponent (hiddenPanel);
        editor.addAndMakeVisible (button);
        panel.addAndMakeVisible (knobA);
        panel.addAndMakeVisible (knobB);

        host.clock = [this] { return now; };
        host.attach (window, editor, {});
        host.zonePanelId = "Zone 1";
    }

    // x and y are the record's two raw numbers: a window position for pointer events, deltas for
    // the wheel, and the key code in x for a key. The event is only queued here and reaches a
    // component at the next replay. A failed ASSERT leaves this function but not the calling test.
    void send (uint8_t type, int x, int y, uint8_t flags = 0)
    {
        RemoteInputEvent e;
        e.type = type;
        e.x = (int16_t) x;
        e.y = (int16_t) y;
        e.buttonFlags = flags;
        ASSERT_TRUE (host.pushInput (e));
    }

    /** Replays what was sent and returns the log since the last call. */
    std::vector<std::string> replay()
    {
        // Also drops what was logged between two replays; a test that wants those lines reads log
        // directly.
        log.clear();
        host.replayInput();
        // Plays the image side taking the frame, so a frame found ready later was rendered after
        // this call.
        host.frameSent();
        return log;
    }
};
