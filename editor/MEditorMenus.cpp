/*
 * Builds the editor's two popup menus and carries out what the user picks in them. Each show
 * method creates its menu afresh from the current state, waits for the answer and hands the chosen
 * id to performOption() or performProgram(). Those either act on the model at once or go through
 * an ask method, which opens a box or chooser first. File work on programs and banks is left to
 * the files member, whose reports all end in finish(). The dialogs run their own message loops, so
 * the editor's state can change while one is open.
 */
#include "MEditorMenus.h"
#include "MAboutBox.h"
#include "MEditorDialogs.h"
#include "MEditorHost.h"
#include "MTQPluginListWindow.h"
#include "MirvoTqAudioProcessorEditor.h"
#include "engine/datafiles/MEnginePlugins.h"
#include "engine/datafiles/MSettingsKeys.h"
#include "engine/processor/MEditorModel.h"
#include "platform/MWindowFocus.h"

namespace
{
    // Closing the box gives 0 just as Cancel does, so askOkCancel() is true only for a real OK.
    const std::vector<MEditorDialogs::Button> okCancel { { "OK", 1, juce::KeyPress (juce::KeyPress::returnKey) },
                                                         { "Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey) } };

    bool askOkCancel (const juce::String& title, const juce::String& message)
    {
        return MEditorDialogs::showBox (title, message, okCancel) == 1;
    }

    // For example, "Data+" with controller 20 becomes "Data+ CC# 20 (learn new)".
    juce::String learnText (const char* what, int controller)
    {
        return juce::String (what) + " CC# " + juce::String (controller) + " (learn new)";
    }
}

// The model is read from the editor right here, so it must be set up in the editor before this
// object is made.
MEditorMenus::MEditorMenus (MirvoTqAudioProcessorEditor& e) : editor (e), files (e.model) {}

//==============================================================================
juce::PopupMenu MEditorMenus::createOptionsMenu() const
{
    auto& model = editor.model;
    const auto* settings = editor.folder.getMainSettings();

    juce::PopupMenu controllers;
    // Without controller settings the submenu stays empty.
    if (const auto* numbers = editor.folder.getControllers())
    {
        using Controller = MControllerSettings::Controller;
        controllers.addItem (learnDataUp, learnText ("Data+", numbers->get (Controller::dataUp)));
        controllers.addItem (learnDataDown, learnText ("Data-", numbers->get (Controller::dataDown)));
        controllers.addItem (learnDataRate, learnText ("Data Rate", numbers->get (Controller::dataShift)));
        controllers.addSeparator();
        controllers.addItem (learnPresetNext, learnText ("Preset+", numbers->get (Controller::presetNext)));
        controllers.addItem (learnPresetPrevious, learnText ("Preset-", numbers->get (Controller::presetPrevious)));
    }

    juce::PopupMenu options;
    // The box is ticked when the setting is missing. performOption() uses the same default of
    // true, and the two must agree or the first click would seem to do nothing.
    options.addItem (showConfirmationBoxes, "Show Confirmation Boxes", true,
                     settings == nullptr || settings->getBoolValue (MSettingsKeys::Main::askConfirmBox, true));
    options.addItem (editTuning, "Edit 'A' Note In HZ");
    options.addSeparator();
    options.addSubMenu ("MIDI CC Extras", controllers);

    juce::PopupMenu menu;
    if (model.getEditorState().isStandalone)
    {
        menu.addItem (audioMidiSettings, "Audio/MIDI Settings");
        menu.addSeparator();
    }
    menu.addItem (pluginsManager, "Plugins Manager");
    menu.addItem (panicId, "Panic");
    menu.addSubMenu ("Options", options);
    menu.addSeparator();
    menu.addItem (about, "About Mirvo TQ");
    return menu;
}

void MEditorMenus::showOptionsMenu()
{
    // The menu runs its own message loop, in which the editor may go.
    juce::Component::SafePointer<juce::Component> alive (&editor);
    const int chosen = MEditorDialogs::showMenu (createOptionsMenu());
    // A null pointer means the editor was deleted while the menu was open; nothing that belongs to
    // it may be used after that.
    if (alive != nullptr)
        performOption (chosen);
}

void MEditorMenus::performOption (int id)
{
    auto& model = editor.model;
    // Without a usable data folder there is no skin, plug-in list or format manager behind these.
    if (model.isInert() && (id == about || id == pluginsManager))
        return;

    switch (id)
    {
        case about:           showAboutBox(); break;
        case pluginsManager:  openPluginList(); break;
        case panicId:         panic(); break;
        case editTuning:      askTuning(); break;

        case audioMidiSettings:
            // The menu offers this item only in the standalone program; the test is repeated for
            // an id that reaches this method another way.
            if (model.getEditorState().isStandalone)
                model.requestAudioSettings();
            break;

        case showConfirmationBoxes:
            // Stores the opposite of the present value. With nothing stored yet, the default true
            // is read and false is written.
            if (auto* settings = editor.folder.getMainSettings())
                settings->setValue (MSettingsKeys::Main::askConfirmBox,
                                    ! settings->getBoolValue (MSettingsKeys::Main::askConfirmBox, true));
            break;

        case learnDataUp: case learnDataDown: case learnDataRate: case learnPresetNext: case learnPresetPrevious:
            learnController (id);
            break;

        default:   // dismissed
            break;
    }
}

void MEditorMenus::panic()
{
    editor.model.silenceVoices();
}

void MEditorMenus::askTuning()
{
    auto& model = editor.model;
    // The field starts with the present frequency at four decimals, so 440 is shown as 440.0000.
    const auto text = MEditorDialogs::askText ("Type the value", "Min: 0.0 / Max: 99999", "Value", "Value: ",
                                               juce::String (model.getAFrequency(), 4), "OK");
    // Cancelling and confirming an empty field both leave the tuning alone.
    if (! text.has_value() || text->isEmpty())
        return;
    // Input outside the range is clamped rather than refused: -5 becomes 0. Text that does not
    // start with a number reads as 0 too.
    model.setAFrequency (juce::jlimit (0.0f, maxTuning, text->getFloatValue()));
    model.markChanged();
}

void MEditorMenus::learnController (int id)
{
    // This waits until the box is closed, so the learn target is set only after that.
    MEditorDialogs::showMessage ("Learn MIDI CC Data/Preset", "Move the MIDI CC controller in your MIDI Keyboard.");
    // The target is calculated from the menu id, so renumbering the learn ids also changes the
    // targets passed on here.
    if (auto* controllers = editor.folder.getControllers())
        controllers->setLearnTarget (-id - 22000);
}

void MEditorMenus::showAboutBox()
{
    // A click only hides the box, so the one made the first time is shown again, with the text and
    // position it got then.
    if (editor.aboutBox != nullptr)
    {
        editor.aboutBox->setVisible (true);
        return;
    }

    // performOption() turns this command away for an inert model, which matters because getSkin()
    // needs an opened data folder.
    const auto& skin = editor.folder.getSkin();
    auto box = std::make_unique<MAboutBox> (skin.aboutBox, skin.version);
    box->setAlwaysOnTop (true);
    box->textColour = skin.versionFont.colour;
    box->font = skin.versionFont.font;
    // Only level 2 names AVX/FMA; any other level is shown as SSE2.
    box->text = editor.model.getEditorState().hostInfo + (editor.folder.getCpuLevel() == 2 ? " AVX/FMA" : " SSE2");
    // Centres the box in the editor: with an editor 800 wide and a box 300 wide, x is 400 - 150 =
    // 250.
    box->setTopLeftPosition (editor.getWidth() / 2 - box->getWidth() / 2, editor.getHeight() / 2 - box->getHeight() / 2);
    // Adding a child does not hand over ownership; the editor's aboutBox pointer takes that on the
    // next line.
    editor.addAndMakeVisible (*box);
    editor.aboutBox = std::move (box);
    // The menu ran its own loop: input the host replayed meanwhile is stale.
    if (auto* host = MEditorHost::getCurrent())
        host->resetInput();
}

void MEditorMenus::openPluginList()
{
    auto* plugins = editor.folder.getPlugins();
    // The list window is opened only when both the format manager and the list of known plug-ins
    // exist.
    if (plugins == nullptr || plugins->formatManager == nullptr || plugins->knownPlugins == nullptr)
        return;

    // A fresh window each time: opening applies the crash file again.
    editor.pluginListWindow.reset();
    auto window = std::make_unique<MTQPluginListWindow> (editor, editor.folder);
    window->setAlwaysOnTop (true);
    // The focus request refers to the window itself, which stays at the same address when its
    // owning pointer is moved below.
    MWindowFocus::takeWhenShown (*window);
    editor.pluginListWindow = std::move (window);
}

//==============================================================================
juce::PopupMenu MEditorMenus::createProgramsMenu() const
{
    auto& model = editor.model;

    juce::PopupMenu banks;
    banks.addItem (saveBank, "Save Bank");
    banks.addItem (renameBank, "Rename Bank");
    banks.addItem (deleteBank, "Delete Bank");
    banks.addSeparator();
    // A bank's id is firstBank plus its index in this list, and performProgram() subtracts
    // firstBank again: the third name has the id firstBank + 2 and comes back as index 2.
    const auto names = editor.folder.getBankNames();
    for (int i = 0; i < names.size(); ++i)
        banks.addItem (firstBank + i, names[i], true, names[i] == model.getBankName());

    juce::PopupMenu menu;
    menu.addSubMenu ("Banks", banks);
    menu.addSeparator();
    menu.addItem (renameProgram, "Rename Program");
    menu.addItem (copyProgram, "Copy Program");
    // Paste and Load are greyed out while the files member says they cannot be done.
    menu.addItem (pasteProgram, "Paste Program", files.canPaste());
    menu.addItem (saveProgram, "Save Program");
    menu.addItem (loadProgram, "Load Program", files.canLoadProgram());
    menu.addSeparator();
    // Program ids start at 1 because 0 is the answer of a dismissed menu; performProgram() takes
    // the 1 off again.
    for (int i = 0; i < model.getNumPrograms(); ++i)
        menu.addItem (i + 1, model.getProgramName (i), true, i == model.getCurrentProgram());
    return menu;
}

void MEditorMenus::showProgramsMenu()
{
    juce::Component::SafePointer<juce::Component> alive (&editor);
    const int chosen = MEditorDialogs::showMenu (createProgramsMenu());
    if (alive != nullptr)
        performProgram (chosen);
}

void MEditorMenus::performProgram (int id)
{
    auto& model = editor.model;
    if (model.isInert())
        return;

    // The order of these tests matters: ids from 1 to the number of programs are programs, and
    // those from firstBank up are banks. A command id reaches the switch only if it lies outside
    // both ranges, which any new command must respect.
    if (id >= 1 && id <= model.getNumPrograms())
    {
        model.setCurrentProgram (id - 1);
        return;
    }
    if (id >= firstBank)
    {
        askLoadBank (id - firstBank);
        return;
    }

    switch (id)
    {
        case renameProgram:  askRenameProgram(); break;
        case copyProgram:    finish (files.copyProgram()); break;
        case pasteProgram:
            // The current program is overwritten only after the editor's confirmation; copying
            // changes nothing and needs none.
            if (editor.askConfirmation ("Paste Program"))
                finish (files.pasteProgram());
            break;
        case saveProgram:    askSaveProgram(); break;
        case loadProgram:    askLoadProgram(); break;
        case saveBank:       askSaveBank(); break;
        case renameBank:     askRenameBank(); break;
        case deleteBank:     askDeleteBank(); break;
        default:             break;   // dismissed
    }
}

void MEditorMenus::askRenameProgram()
{
    auto& model = editor.model;
    const auto name = MEditorDialogs::askText ("Rename Program Name", {}, "Name", "Name",
                                               model.getProgramName (model.getCurrentProgram()), "OK");
    // Only cancelling stops here; a name the user emptied is passed on to the model.
    if (! name.has_value())
        return;
    model.changeProgramName (model.getCurrentProgram(), *name);
    editor.repaint();
}

void MEditorMenus::askSaveProgram()
{
    const auto folder = files.getProgramsFolder();
    // Made before the chooser opens, so that it has an existing folder to start in.
    folder.createDirectory();
    // The last argument selects saving, where the chooser itself asks before a file is replaced;
    // no second question is needed here.
    const auto target = MEditorDialogs::chooseFile ("Save Current Program", folder, MProgramFiles::programPattern, true);
    // A cancelled chooser returns an invalid file, which equals a default File.
    if (target != juce::File())
        finish (files.saveProgram (target));
}

void MEditorMenus::askLoadProgram()
{
    const auto folder = files.getProgramsFolder();
    folder.createDirectory();
    // With false the chooser opens an existing file instead of saving one.
    const auto source = MEditorDialogs::chooseFile ("Load Program", folder, MProgramFiles::programPattern, false);
    if (source != juce::File())
        finish (files.loadProgram (source));
}

void MEditorMenus::askSaveBank()
{
    auto& model = editor.model;
    const auto name = MEditorDialogs::askText ("Save Bank Of Programs", {}, "Name", "Name",
                                               model.getProgramName (model.getCurrentProgram()), "Save");
    // A name that is refused names no existing file, so it is refused without the question.
    if (! name.has_value() || (files.bankExists (*name) && ! askOkCancel ("Bank File Exists", "Replace File?")))
        return;
    // A refused name gets this far as well, so that saveBank() can answer it with a report.
    finish (files.saveBank (*name));
}

void MEditorMenus::askRenameBank()
{
    auto& model = editor.model;
    const auto name = MEditorDialogs::askText ("Rename Bank", {}, "Name", "Name",
                                               model.getProgramName (model.getCurrentProgram()), "OK");
    if (name.has_value())
        finish (files.renameBank (*name));
}

void MEditorMenus::askDeleteBank()
{
    // Asked directly through askOkCancel(), not through the editor's askConfirmation(), and the
    // title names the bank that is about to go.
    if (askOkCancel ("Delete Bank File: " + editor.model.getBankName(), "Are You Sure?"))
        finish (files.deleteBank());
}

void MEditorMenus::askLoadBank (int index)
{
    // The index counts within the list of bank names the menu was built from.
    if (editor.askConfirmation ("Load New Bank File"))
        finish (files.loadBank (index));
}

void MEditorMenus::finish (const MProgramFiles::Report& report)
{
    // A report that tests false has nothing to tell, and no box appears. Otherwise the message
    // waits for its OK before the repaint.
    if (report)
        MEditorDialogs::showMessage (report.title, report.text);
    // Repaints in either case, as the action may have changed names or values on show.
    editor.repaint();
}
