#include "PluginTableFixture.h"

#include "tests/support/WaitFor.h"

void PluginTableFixture::SetUp()
{
    auto fake = std::make_unique<FakePluginFormat>();
    // The pointer is kept before release() hands the object to formats, which owns it from then
    // on.
    format = fake.get();
    formats.addFormat (fake.release());
}

void PluginTableFixture::TearDown()
{
    // The table goes while list and formats still exist. Messages left over are then delivered
    // here and not during the next test.
    table.reset();
    deliver();
}

void PluginTableFixture::makeTable (bool showShortNames, bool ignoreWording)
{
    table = std::make_unique<MPluginListComponent> (formats, list, temp / "Recently Crashed Plugins", nullptr,
                                                    (temp / "Shared").getFullPathName() + "/", true, showShortNames,
                                                    false, true, ignoreWording);
    auto& d = table->dialogs;
    // The hooks call done before they return, so the code behind a dialog has already run when the
    // call that opened it comes back. Answers are read at that moment, which lets a test change
    // them between two dialogs.
    d.showMenu = [this] (const juce::PopupMenu& m, juce::Component*, auto done)
    {
        asked.add ("menu|");
        lastMenu = m;
        done (menuAnswer);
    };
    d.showMessage = [this] (auto, const juce::String& title, const juce::String& message, auto done)
    {
        asked.add ("message|" + title);
        lastMessage = message;
        // A message may come without a callback, and calling an empty one would fail.
        if (done)
            done();
    };
    d.askOkCancel = [this] (auto, const juce::String& title, const juce::String& message, auto&, auto&, auto done)
    {
        asked.add ("okcancel|" + title);
        lastMessage = message;
        done (okAnswer);
    };
    d.editTexts = [this] (const juce::String& title, const juce::String& message, const juce::StringArray& labels,
                          const juce::StringArray& values, auto done)
    {
        asked.add ("texts|" + title);
        lastMessage = message;
        lastLabels = labels;
        lastValues = values;
        done (textsAnswer);
    };
    d.chooseFolders = [this] (const juce::String& title, const juce::FileSearchPath&, auto done)
    {
        asked.add ("folders|" + title);
        done (foldersAnswer);
    };
    d.openInFileBrowser = [this] (const juce::File& f) { opened.add (f); };

    table->setSize (1400, 600);
    deliver();
}

void PluginTableFixture::select (std::initializer_list<int> rows)
{
    auto& t = table->getTable();
    t.deselectAllRows();
    // The last argument keeps the rows already selected, so the selection grows to all the rows
    // given.
    for (int row : rows)
        t.selectRow (row, false, false);
}

void PluginTableFixture::click (int row, juce::ModifierKeys mods)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::MouseEvent e (source, {}, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                              table.get(), table.get(), juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(),
                              1, false);
    // Goes straight to the model, so the table's own handling of a click, such as selecting the
    // row, does not take place; use select() for that.
    model().cellClicked (row, Model::nameCol, e);
}

void PluginTableFixture::deliver()
{
    ASSERT_TRUE (deliverPostedMessages());
}

std::vector<PluginTableFixture::MenuItem> PluginTableFixture::itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;

    // Separators are left out, so an index into the result counts only the other items. Sub-menus
    // are not entered.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        if (! item.isSeparator)
            items.push_back ({ item.itemID, item.text, item.isTicked, item.isEnabled });
    }

    return items;
}
