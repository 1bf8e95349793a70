// The plug-in table's per-row actions: the row menu, modifier-click toggles and the text editors.
#include "MPluginListComponent.h"
#include "MPluginListTableModel.h"

using mirvo::PluginDescription;

namespace
{
    // A dialog answers later, when the list may have changed (a scan adds at the top): the row is found again
    // by its file and uid.
    struct RowKey
    {
        juce::String file;
        int uid = 0;
    };

    // Copies both values, so the key stays usable after the description it came from has moved or
    // been deleted.
    RowKey keyOf (const PluginDescription& d) { return { d.fileOrIdentifier, d.uid }; }

    // Walks the list from the top and returns the first type whose file and uid both match, or
    // null when it has gone meanwhile. It takes no lock itself: the dialog callbacks hold the
    // types lock for as long as they use the pointer.
    PluginDescription* find (MKnownPluginList& list, const RowKey& key)
    {
        for (int i = 0; i < list.getNumTypes(); ++i)
            if (auto* d = list.getType (i); d->fileOrIdentifier == key.file && d->uid == key.uid)
                return d;

        return nullptr;
    }

    const juce::String extraFolderMessage = "Insert just the name of the extra subfolder, not a complete path. "
                                            "You can also add \"\\\" or / to create a multi-level subfolder.";
}

// The item ids are the results that rowMenuCallback switches on, so the two must change together.
// A row without a description gets an empty menu.
juce::PopupMenu MPluginListComponent::createRowMenu (int row) const
{
    const juce::ScopedLock sl (list.getTypesArrayLock());
    juce::PopupMenu menu;
    auto* d = descriptionAt (row);

    if (d == nullptr)
        return menu;

    menu.addItem (1, "Edit Custom Name");
    // The tick shows the opposite of the stored flag: an active type is unticked. "Bridged" below
    // is inverted in the same way, from dontBridge.
    menu.addItem (6, ignoreWording ? "Ignored" : "Is Hidden", true, ! d->active);

    if (! TableModel::failedToScan (*d))
    {
        menu.addItem (60, "Bridged", true, ! d->dontBridge);
        menu.addItem (4, "Set As Instrument", true, d->isInstrument);
    }

    if (showFirstOnListItem)
        menu.addItem (12, "Show First On List", true, d->topOfList);

    const auto selected = table.getSelectedRows();
    // Selected rows come in ascending order, so the last exceeds the first as soon as two are
    // selected: rows 3 and 7 give 7 > 3, row 3 alone gives 3 > 3 and the singular wording. With
    // either wording the item acts on the table's selection, not on the row passed in.
    const bool spansRows = ! selected.isEmpty() && selected[selected.size() - 1] > selected[0];
    menu.addItem (2, spansRows ? "Remove Selected From List" : "Remove From List");

    // The identifier need not be a path, and juce::File expects an absolute one, so that is tested
    // first.
    if (juce::File::isAbsolutePath (d->fileOrIdentifier) && juce::File (d->fileOrIdentifier).existsAsFile())
        menu.addItem (992, "Reveal File");

    return menu;
}

// Works in two stages: flag changes and the file browser are dealt with under the types lock,
// while results that open a dialog or the test editor fall through to the second switch, after the
// lock has been released.
void MPluginListComponent::rowMenuCallback (int row, int result)
{
    {
        const juce::ScopedLock sl (list.getTypesArrayLock());
        auto* d = descriptionAt (row);

        if (d == nullptr || result == 0)
            return;

        switch (result)
        {
            case 4:   d->isInstrument = ! d->isInstrument; break;
            case 6:   d->active = ! d->active; break;
            case 12:  d->topOfList = ! d->topOfList; break;
            case 60:
            {
                // Every type of a shell file runs in one process, so they are bridged together.
                const bool dontBridge = ! d->dontBridge;
                // The new value is worked out once, from the clicked type, and given to each type
                // of the file rather than toggling them one by one. If the clicked type has false
                // and a sibling has true, both end up true.
                const auto file = d->fileOrIdentifier;

                for (int i = 0; i < list.getNumTypes(); ++i)
                    if (list.getType (i)->fileOrIdentifier == file)
                        list.getType (i)->dontBridge = dontBridge;
                break;
            }
            case 992:
                if (juce::File::isAbsolutePath (d->fileOrIdentifier))
                    dialogs.openInFileBrowser (juce::File (d->fileOrIdentifier).getParentDirectory());
                // Nothing in the list has changed, so this leaves without listChanged.
                return;
            default:
                break;
        }

        // The results that changed a flag above. A new toggle has to be added here too, or the
        // table and the list's listeners will not hear of it.
        if (result == 4 || result == 6 || result == 12 || result == 60)
            return listChanged();
    }

    switch (result)
    {
        case 1:   editCustomName (row); break;
        case 2:   askToRemoveSelected(); break;
        case 8:   openTestEditor (row); break;
        case 66:  editExtraFolder (row); break;
        default:  break;
    }
}

// Flips the flag that the row menu shows inverted as hidden or ignored; a row without a
// description is left alone.
void MPluginListComponent::toggleActive (int row)
{
    if (auto* d = descriptionAt (row))
    {
        d->active = ! d->active;
        listChanged();
    }
}

void MPluginListComponent::toggleTopOfList (int row)
{
    if (auto* d = descriptionAt (row))
    {
        d->topOfList = ! d->topOfList;
        listChanged();
    }
}

// Only starts the dialog; the names are written in the callback, once the user has answered.
void MPluginListComponent::editCustomName (int row)
{
    auto* d = descriptionAt (row);

    if (d == nullptr)
        return;

    juce::StringArray labels { "Normal: " }, values { d->customName };

    // The answers come back in the order of the labels: index 0 is the normal name, index 1 the
    // short one, which exists only with this flag set.
    if (showShortNames)
    {
        labels.add ("Short: ");
        values.add (d->shortCustomName);
    }

    // The callback captures a key instead of d, because the pointer may no longer be valid when
    // the answer arrives. The SafePointer turns null if the component is deleted while the dialog
    // is open.
    dialogs.editTexts ("Edit Custom Name", {}, labels, values,
                       [safe = SafePointer<MPluginListComponent> (this), key = keyOf (*d)] (auto texts)
                       {
                           if (safe == nullptr || ! texts.has_value())
                               return;

                           auto& self = *safe;
                           // Held from the search to the end of the callback, so the found type
                           // cannot be removed by another holder of the lock while it is written.
                           const juce::ScopedLock sl (self.list.getTypesArrayLock());
                           auto* type = find (self.list, key);

                           if (type == nullptr)
                               return;

                           type->customName = (*texts)[0];

                           if (self.showShortNames)
                               type->shortCustomName = (*texts)[1];

                           // Clearing the text restores the plug-in's own name, so this dialog
                           // leaves no blank custom name. A blank short name is kept as it is.
                           if (type->customName.isEmpty())
                               type->customName = type->name;

                           self.listChanged();
                       });
}

// Follows the same pattern as editCustomName, with a key and a SafePointer carried into the
// answer.
void MPluginListComponent::editExtraFolder (int row)
{
    auto* d = descriptionAt (row);

    if (d == nullptr)
        return;

    dialogs.editTexts ("Edit Extra Folder(s)", extraFolderMessage, { "Normal: " }, { d->extraFolder },
                       [safe = SafePointer<MPluginListComponent> (this), key = keyOf (*d)] (auto texts)
                       {
                           if (safe == nullptr || ! texts.has_value())
                               return;

                           const juce::ScopedLock sl (safe->list.getTypesArrayLock());

                           if (auto* type = find (safe->list, key))
                           {
                               // Stored as typed; an empty answer is kept and has no fallback.
                               type->extraFolder = (*texts)[0];
                               safe->listChanged();
                           }
                       });
}

// The selection is not captured here: removeSelectedPlugins reads it once the user has agreed.
void MPluginListComponent::askToRemoveSelected()
{
    dialogs.askOkCancel (juce::MessageBoxIconType::NoIcon,
                         "Remove Plugin From List\n(this does not delete the actual file)", "Are you sure?", {}, {},
                         [safe = SafePointer<MPluginListComponent> (this)] (bool ok)
                         {
                             if (ok && safe != nullptr)
                                 safe->removeSelectedPlugins();
                         });
}

// Copies the description under the lock and opens the editor after releasing it, so opening
// neither blocks other users of the list nor depends on a pointer into it.
void MPluginListComponent::openTestEditor (int row)
{
    PluginDescription description;

    {
        const juce::ScopedLock sl (list.getTypesArrayLock());
        auto* d = descriptionAt (row);

        if (d == nullptr)
            return;

        description = *d;
    }

    testEditor.open (description, formatManager, dialogs);
}
