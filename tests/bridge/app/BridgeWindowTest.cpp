#include "bridge/app/MPluginWindow.h"
#include "BridgeTestPlugins.h"

#include <gtest/gtest.h>

using namespace BridgeTestPlugins;

// Needs a display (the suite runs under Xvfb).
TEST (MPluginWindow, PlacementFollowsTheRememberedPositionAndPublishesItself)
{
    BridgeSession session;
    session.host.configure (probeUid(), 44100.0, nullptr, nullptr);
    ASSERT_TRUE (session.host.load (probePath()));
    const int menuBar = juce::LookAndFeel::getDefaultLookAndFeel().getDefaultMenuBarHeight();

    struct Case { int x, y; bool follow; int expectedY; };
    for (const auto& c : { Case { 120, 80, false, 80 + MPluginWindow::standaloneOffsetY }, Case { 120, 80, true, 80 } })
    {
        session.windowX = c.x;
        session.windowY = c.y;
        session.windowYFromEngine = true;   // as '@' and 'A' leave it
        session.followEngineWindow = c.follow;
        {
            MPluginWindow window (session);
            EXPECT_TRUE (session.windowExists.load());
            EXPECT_FALSE (session.editorExists.load()) << "the probe has no editor";
            EXPECT_EQ (window.getX(), c.x);
            EXPECT_EQ (window.getY(), c.expectedY);
            EXPECT_EQ (window.getWidth(), MPluginWindow::emptySize);
            EXPECT_EQ (window.getHeight(), MPluginWindow::emptySize + menuBar);
            EXPECT_EQ (session.windowLeft.load(), c.x);
            EXPECT_EQ (session.windowTop.load(), c.expectedY);
            EXPECT_EQ (session.windowWidth.load(), window.getWidth());
            EXPECT_EQ (window.isAlwaysOnTop(), c.follow);
            EXPECT_EQ (window.getEditorHandle(), 0);

            session.windowX = 300;
            window.moveToRemembered();
            EXPECT_EQ (session.windowLeft.load(), 300);
        }
        EXPECT_FALSE (session.windowExists.load());
    }

    // Nothing remembered: centred, and the centre becomes the remembered position.
    session.windowX = 0;
    session.windowY = 0;
    MPluginWindow centred (session);
    EXPECT_NE (session.windowX.load() + session.windowY.load(), 0);
    EXPECT_EQ (session.windowX.load(), centred.getX());
}

TEST (MPluginWindow, AWindowComesBackWhereItWas)
{
    BridgeSession session;
    session.host.configure (probeUid(), 44100.0, nullptr, nullptr);
    ASSERT_TRUE (session.host.load (probePath()));

    // Not following the engine's window: the first window sits below the engine's position; closing it
    // (its close button, the engine's close command, a reload) and opening it again keeps it there, and so
    // does a window the user moved.
    session.followEngineWindow = false;
    session.windowX = 120;
    session.windowY = 80;
    session.windowYFromEngine = true;
    int expectedY = 80 + MPluginWindow::standaloneOffsetY;
    for (int reopen = 0; reopen < 4; ++reopen)
    {
        MPluginWindow window (session);
        EXPECT_EQ (window.getX(), 120) << "reopen " << reopen;
        EXPECT_EQ (window.getY(), expectedY) << "reopen " << reopen;
        if (reopen == 2)
        {
            window.setTopLeftPosition (120, 300);
            expectedY = 300;
        }
        window.rememberPosition();
        EXPECT_EQ (session.windowY.load(), expectedY);
    }
}
