#include "MUserMessages.h"
#include "MLogFile.h"

// The framework's X display, to know whether a window can be opened at all.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

#include <mutex>

namespace
{
    std::mutex presenterLock;
    MUserMessages::Presenter presenter;

    juce::MessageBoxIconType toIconType (MUserMessages::Icon icon)
    {
        switch (icon)
        {
            case MUserMessages::Icon::info:    return juce::MessageBoxIconType::InfoIcon;
            case MUserMessages::Icon::warning: return juce::MessageBoxIconType::WarningIcon;
            case MUserMessages::Icon::error:   return juce::MessageBoxIconType::WarningIcon;   // no error icon here
            case MUserMessages::Icon::none:    break;
        }
        return juce::MessageBoxIconType::NoIcon;
    }

    void present (const juce::String& title, const juce::String& text, MUserMessages::Icon icon)
    {
        MUserMessages::Presenter current;
        {
            std::lock_guard<std::mutex> g (presenterLock);
            current = presenter;
        }

        if (current)
            current (title, text, icon);
        else if (MUserMessages::canShowWindows())
            juce::AlertWindow::showMessageBoxAsync (toIconType (icon), title, text);
        else
            MUserMessages::log (title, text);
    }
}

void MUserMessages::show (const juce::String& title, const juce::String& text, Icon icon)
{
    // Never shown in place: the caller may be an audio or pipe thread that must not wait for a user.
    juce::MessageManager::callAsync ([title, text, icon] { present (title, text, icon); });
}

void MUserMessages::setPresenter (Presenter newPresenter)
{
    std::lock_guard<std::mutex> g (presenterLock);
    presenter = std::move (newPresenter);
}

bool MUserMessages::canShowWindows()
{
   #if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstance();
    return windowSystem != nullptr && windowSystem->getDisplay() != nullptr;
   #else
    return true;
   #endif
}

void MUserMessages::log (const juce::String& title, const juce::String& text)
{
    // One line whatever the text holds, so a log reader keeps messages apart.
    const auto line = (title + ": " + text).replace ("\n", " ").replace ("\r", " ");
    std::fprintf (stderr, "%s\n", line.toRawUTF8());
    std::fflush (stderr);
    // Whoever started the program may throw its standard error away (the shell does the engine's): the
    // product's log keeps what no one saw.
    MLogFile::write ("message not shown (no display): " + line);
}
