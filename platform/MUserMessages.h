#pragma once

#include <juce_core/juce_core.h>
#include <functional>

/** Messages to the user from any thread. show() returns at once; the box appears asynchronously on the
    message thread, so it never blocks an audio or pipe thread. Without a display to show it on (a render
    server, a headless session) the text goes to standard error and the product's log instead and the program
    goes on. Tests replace the presenter to record what would have been shown. */
namespace MUserMessages
{
    enum class Icon { none, info, warning, error };

    void show (const juce::String& title, const juce::String& text, Icon icon = Icon::none);

    using Presenter = std::function<void (const juce::String& title, const juce::String& text, Icon icon)>;

    /** Replaces how messages are shown (an empty function restores the message box). The presenter is
        called on the message thread. */
    void setPresenter (Presenter presenter);

    /** True when windows can be opened: an X display was found. Message thread only. Whatever opens a
        window of its own asks first, since the framework's windows crash without a display. */
    bool canShowWindows();

    /** Where a message goes without a display: one line on standard error and in the product's log. */
    void log (const juce::String& title, const juce::String& text);
}
