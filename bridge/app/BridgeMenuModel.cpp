/*
 * Builds the bridge window's menus afresh from the session each time they are asked for, and turns
 * a chosen item id back into an action. Ids have meaning only together with the menu index, so the
 * two switch statements must agree on how each menu numbers its items. Plug-in access goes through
 * the host's withPlugin, while file, learn and oversampling actions are handed to the session. The
 * arrow menus do their work while being built and so have no case in the selection switch.
 */
#include "BridgeMenuModel.h"
#include "bridge/oversampling/OversampleFactors.h"
#include "MidiLearnFile.h"

namespace
{
    constexpr auto menuFactors = OversampleFactors::menu;
    // Matched to menuFactors by position, so both lists need the same order and length.
    const char* const menuFactorTexts[] = { "Off", "2 Times", "4 Times", "6 Times", "8 Times", "12 Times" };

    // Values need to be unique only within one menu. None is 0, which JUCE keeps for "nothing
    // chosen". The learned entries count up from firstEntry without an upper limit, so it must
    // stay the highest value here.
    enum ItemId
    {
        loadFxb = 10, loadFxp = 11, saveFxb = 20, saveFxp = 21,
        learnNew = 1, setDefaults = 100, clearDefaults = 102, removeAll = 104, firstEntry = 1000
    };
}

BridgeMenuModel::BridgeMenuModel (BridgeSession& s) : session (s) {}

juce::StringArray BridgeMenuModel::getMenuBarNames()
{
    const double factor = session.host.getOversamplingFactor();
    const juce::String oversample = factor == 1.0 ? juce::String ("Over Sample: Off")
                                                  : "Over Sample: " + juce::String ((int) factor) + "x";

    // This text stands if withPlugin does not run the lambda.
    juce::String program = "No Program";
    session.host.withPlugin ([&] (juce::AudioPluginInstance& p)
    {
        program = "Program: " + p.getProgramName (p.getCurrentProgram());
    });

    // JUCE passes a name's position here as topLevelMenuIndex, so the order must match MenuIndex.
    return { "File", "MIDI Learn", oversample, "<", ">", program };
}

void BridgeMenuModel::stepProgram (int delta)
{
    session.host.withPlugin ([&] (juce::AudioPluginInstance& p)
    {
        const int count = p.getNumPrograms();
        if (count <= 0)
            return;

        // Stops at the ends and does not wrap: with 16 programs, ">" on 15 asks for 16 and gets
        // 15, and "<" on 0 asks for -1 and gets 0.
        p.setCurrentProgram (juce::jlimit (0, count - 1, p.getCurrentProgram() + delta));
    });
    // Set even when there was no program to step to, as the menu has been opened and must close
    // either way.
    session.programStepped = true;
}

juce::PopupMenu BridgeMenuModel::getMenuForIndex (int topLevelMenuIndex, const juce::String&)
{
    juce::PopupMenu menu;

    switch (topLevelMenuIndex)
    {
        case fileMenu:
            menu.addItem (loadFxb, "Load FXB");
            menu.addItem (loadFxp, "Load FXP");
            menu.addSeparator();
            menu.addItem (saveFxb, "Save FXB");
            menu.addItem (saveFxp, "Save FXP");
            break;

        case learnMenu:
        {
            menu.addItem (learnNew, "Learn New");
            const auto entries = session.learn.getEntries();
            // With nothing learned, the menu offers only "Learn New", since the other items act on
            // existing entries.
            if (entries.empty())
                break;

            menu.addItem (removeAll, "Remove All Values");
            menu.addSeparator();
            menu.addItem (setDefaults, "Set Current Values as Default");
            menu.addItem (clearDefaults, "Clear Default Values");
            menu.addSeparator();

            for (size_t i = 0; i < entries.size(); ++i)
            {
                juce::String parameterName;
                session.host.withPlugin ([&] (juce::AudioPluginInstance& p)
                {
                    // An index outside the plug-in's parameters leaves the name empty, but the
                    // entry is still listed so that it can be removed.
                    if (juce::isPositiveAndBelow (entries[i].parameterIndex, p.getParameters().size()))
                        parameterName = p.getParameters()[entries[i].parameterIndex]->getName (256);
                });
                // The id carries the entry's position: the third entry gets 1002, and
                // learnItemSelected subtracts firstEntry to get 2 back.
                menu.addItem (firstEntry + (int) i, "MIDI CC: " + juce::String (entries[i].ccNumber) + " / "
                                                      + parameterName + " [X]");
            }
            break;
        }

        case oversampleMenu:
        {
            const double factor = session.host.getOversamplingFactor();
            // Ids are the position plus one, because 0 would read as no choice. The tick needs an
            // exact match, so a factor that is not in the list ticks nothing.
            for (int i = 0; i < (int) menuFactors.size(); ++i)
                menu.addItem (i + 1, menuFactorTexts[i], true, factor == menuFactors[i]);
            break;
        }

        case previousMenu:
        case nextMenu:
            if (session.host.isLoaded())
            {
                // A disabled item without text, there so that the menu is not empty; its id of -1
                // matches no action.
                menu.addItem (-1, {}, false);
                stepProgram (topLevelMenuIndex == previousMenu ? -1 : 1);
            }
            break;

        case programMenu:
            session.host.withPlugin ([&] (juce::AudioPluginInstance& p)
            {
                // Longer lists are cut: of 2000 programs the first 999 are shown, with ids 1 to
                // 999.
                const int count = juce::jmin (p.getNumPrograms(), maxProgramItems);
                const int current = p.getCurrentProgram();
                for (int i = 0; i < count; ++i)
                    menu.addItem (i + 1, p.getProgramName (i), true, i == current);
            });
            break;

        default:
            break;
    }

    return menu;
}

// Arming takes effect at once, while each change that removes entries or touches the defaults file
// is passed to confirm as a callback. The callbacks capture the session and not this model, so
// they don't depend on the menu still existing.
void BridgeMenuModel::learnItemSelected (int id)
{
    auto& s = session;

    if (id == learnNew)
    {
        s.learn.arm();
        s.inform ("MIDI Learn Activated", "Move the Parameter on THIS plugin and move your MIDI controller.");
    }
    else if (id == removeAll)
    {
        s.confirm ("Remove ALL MIDI CC Values?", "Are you sure?", [&s] { s.learn.removeAll(); });
    }
    else if (id == setDefaults)
    {
        s.confirm ("Set ALL MIDI CC Values as Default Values\n(for when inserting the same plugin)?", "Are you sure?",
                   [&s] { MidiLearnFile::write (s.learnDefaultsFile(), s.learn.getEntries()); });
    }
    else if (id == clearDefaults)
    {
        s.confirm ("Remove ALL Default MIDI CC Values?", "Are you sure?",
                   [&s] { s.learnDefaultsFile().deleteFile(); });
    }
    else if (id >= firstEntry)
    {
        s.confirm ("Remove MIDI CC?", "Are you sure?", [&s, id] { s.learn.remove (id - firstEntry); });
    }
}

void BridgeMenuModel::menuItemSelected (int id, int topLevelMenuIndex)
{
    switch (topLevelMenuIndex)
    {
        case fileMenu:
            if (id == loadFxb || id == loadFxp)
                session.loadFxFile (id == loadFxb);
            else if (id == saveFxb || id == saveFxp)
                session.saveFxFile (id == saveFxb);
            break;

        case learnMenu:
            learnItemSelected (id);
            break;

        case oversampleMenu:
            // Undoes the plus one of the menu: id 3 is index 2, "4 Times". Ids outside the list
            // are ignored. This only files a request; the application's timer does the reload,
            // because the window showing this menu has to close first.
            if (juce::isPositiveAndBelow (id - 1, (int) menuFactors.size()))
                session.oversampling.request (menuFactors[id - 1]);
            break;

        case programMenu:
            // Id 1 is program 0, as numbered when the menu was built.
            session.host.withPlugin ([id] (juce::AudioPluginInstance& p) { p.setCurrentProgram (id - 1); });
            // Makes the menu bar ask for its names again, so that the "Program: " title shows the
            // new choice.
            menuItemsChanged();
            break;

        default:
            break;
    }
}
