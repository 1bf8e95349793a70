/*
 * Builds the functions through which the plug-in table talks to the user, out of JUCE menus, alert
 * windows and a file browser. The functions with a window are asynchronous: they return once it is
 * up, and the answer arrives later through a modal callback. Where no window can be shown they
 * answer before they return, so a caller must cope with a callback that runs inside its own call.
 * standard() puts the functions together into one replaceable set.
 */
#include "MPluginListDialogs.h"
#include "MFileBrowser.h"
#include "platform/MUserMessages.h"
#include "platform/MWindowFocus.h"

namespace
{
    // Wraps a function as a modal callback and lets it be empty. The object is allocated here, and
    // the menu or window it is passed to takes ownership.
    juce::ModalComponentManager::Callback* onResult (std::function<void (int)> f)
    {
        return juce::ModalCallbackFunction::create ([f] (int result) { if (f) f (result); });
    }

    void realShowMenu (const juce::PopupMenu& menu, juce::Component* target, MPluginListDialogs::MenuDone done)
    {
        // Without a display the framework's windows crash: every dialog then ends as if cancelled.
        if (! MUserMessages::canShowWindows())
            return done (0);

        // Without a target the menu opens where the mouse is, which suits a click on a table row.
        auto options = target != nullptr ? juce::PopupMenu::Options().withTargetComponent (target)
                                         : juce::PopupMenu::Options().withMousePosition();
        // Shown from a temporary copy, because the caller's menu is const and showing one is not a
        // const operation.
        juce::PopupMenu (menu).showMenuAsync (options, onResult (std::move (done)));
        MWindowFocus::takeForCurrentModal();
    }

    void realShowMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                      std::function<void()> done)
    {
        if (! MUserMessages::canShowWindows())
        {
            // The text goes to the log instead, and done still runs so that the caller's next step
            // is not lost.
            MUserMessages::log (title, message);
            if (done)
                done();
            return;
        }

        juce::AlertWindow::showMessageBoxAsync (icon, title, message, {}, nullptr,
                                                onResult ([done] (int) { if (done) done(); }));
        MWindowFocus::takeForCurrentModal();
    }

    void realAskOkCancel (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                      const juce::String& okText, const juce::String& cancelText, MPluginListDialogs::BoolDone done)
    {
        if (! MUserMessages::canShowWindows())
            return done (false);

        // JUCE reports 1 for the OK button and 0 for Cancel or a dismissed box, so r != 0 becomes
        // true only for a real yes.
        juce::AlertWindow::showOkCancelBox (icon, title, message, okText, cancelText, nullptr,
                                            onResult ([done] (int r) { if (done) done (r != 0); }));
        MWindowFocus::takeForCurrentModal();
    }

    void realEditTexts (const juce::String& title, const juce::String& message, const juce::StringArray& labels,
                    const juce::StringArray& values, MPluginListDialogs::TextsDone done)
    {
        if (! MUserMessages::canShowWindows())
            return done (std::nullopt);

        // Not leaked: enterModalState below is told to delete the window when it is dismissed.
        auto* window = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon);

        // The names are the keys by which the callback finds the fields again: two labels give
        // "Value1" and "Value2". Labels and values are matched by index, and a missing value
        // leaves its field empty.
        for (int i = 0; i < labels.size(); ++i)
            window->addTextEditor ("Value" + juce::String (i + 1), values[i], labels[i]);

        window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));

        // The fields are read in the callback, which runs before the window is deleted.
        const int numFields = labels.size();
        // The number of fields is captured by value, since labels is a reference that may be gone
        // when the user answers.
        window->enterModalState (true, onResult ([window, numFields, done] (int result)
        {
            // Nothing is returned for a cancel, so the caller can tell it from an OK with empty
            // fields.
            if (result != 1)
                return done (std::nullopt);

            juce::StringArray texts;
            for (int i = 0; i < numFields; ++i)
                texts.add (window->getTextEditorContents ("Value" + juce::String (i + 1)));
            done (texts);
        }), true);
        MWindowFocus::takeWhenShown (*window);
    }

    void realChooseFolders (const juce::String& title, const juce::FileSearchPath& folders,
                        MPluginListDialogs::FoldersDone done)
    {
        if (! MUserMessages::canShowWindows())
            return done (std::nullopt);

        auto* window = new juce::AlertWindow (title, {}, juce::MessageBoxIconType::NoIcon);
        // An AlertWindow does not own its custom components. The callback shares ownership, which
        // keeps the list alive for as long as the window can show it.
        auto list = std::make_shared<juce::FileSearchPathListComponent>();
        list->setPath (folders);
        // The size must be set before the list is added, because the alert window lays itself out
        // around it.
        list->setSize (500, 300);
        window->addCustomComponent (list.get());
        window->addButton ("Scan", 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        window->setAlwaysOnTop (true);

        window->enterModalState (true, onResult ([list, done] (int result)
        {
            // The path is read and the list detached while the window still exists, as the two are
            // destroyed separately.
            auto chosen = list->getPath();
            if (auto* parent = list->getParentComponent())
                parent->removeChildComponent (list.get());

            if (result == 1)
                done (chosen);
            else
                done (std::nullopt);
        }), true);
        MWindowFocus::takeWhenShown (*window);
    }
}

MPluginListDialogs MPluginListDialogs::standard()
{
    // One browser object is shared by every copy of the returned set and lives until the last copy
    // is gone.
    auto browser = std::make_shared<MFileBrowser>();

    MPluginListDialogs d;
    d.showMenu = realShowMenu;
    d.showMessage = realShowMessage;
    d.askOkCancel = realAskOkCancel;
    d.editTexts = realEditTexts;
    d.chooseFolders = realChooseFolders;
    d.openInFileBrowser = [browser] (const juce::File& f) { browser->open (f); };
    return d;
}
