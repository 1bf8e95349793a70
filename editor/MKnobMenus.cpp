/*
 * Runs a knob's pop-up menus and carries out the pick. runChoices just reports the chosen number,
 * while runRemote writes to the parameter or the model itself. runRemote and toggledLayerAdd rely
 * on the same six merge and boost values, matched through near, so a value changed in one has to
 * change in the other.
 */
#include "MKnobMenus.h"
#include "engine/processor/MEditorModel.h"
#include "engine/processor/MirvoTQParameter.h"
#include "MEditorDialogs.h"

namespace MKnobMenus
{
namespace
{
    // Far below the 0.1 that separates the closest two values in use, so a float matches at most
    // one of them.
    constexpr float layerAddTolerance = 0.005f;

    bool near (float a, float b) noexcept   { return std::abs (a - b) < layerAddTolerance; }
}

float toggledLayerAdd (float value) noexcept
{
    // Each pair is a value and its partner with the same boost: 0.12 (off, x2) becomes 0.42 (on,
    // x2), and 0.42 goes back to 0.12.
    static constexpr float cycle[][2] = { { 0.0f, 0.32f }, { 0.12f, 0.42f }, { 0.22f, 0.62f },
                                          { 0.32f, 0.0f }, { 0.42f, 0.12f }, { 0.62f, 0.22f } };
    for (const auto& step : cycle)
        if (near (value, step[0]))
            return step[1];
    return 0.0f;
}

int runChoices (const MirvoTQParameter& parameter)
{
    const float value = parameter.getValue();
    // A value of 0.5 with a row maximum of 4 gives 2 and ticks the second choice; a product below
    // 1 ticks none, as k starts at 1.
    const int current = (int) (value * parameter.row.maximum);
    juce::PopupMenu menu;
    for (int k = 1; k <= parameter.row.choices.size(); ++k)
        menu.addItem (k, parameter.row.choices[k - 1], true, current == k);

    return MEditorDialogs::showMenu (menu);
}

void runRemote (MEditorModel model, MirvoTQParameter& parameter, int parameterIndex, bool layerAdd)
{
    enum { removeRemote = 1, learnRemote = 2, cancelLearn = 4, noBoost = 40, boostTwice = 42, boostFourTimes = 44 };

    const int cc = parameter.remoteCC;
    juce::PopupMenu menu;
    // -1 means that no learn is running. During one, whichever parameter it is for, cancel
    // replaces the learn and remove entries.
    if (model.getLearnParameter() == -1)
    {
        if (cc == MirvoTQParameter::remoteNone)
            menu.addItem (learnRemote, "Learn MIDI Remote");
        else if (cc == MirvoTQParameter::remoteAftertouch)
            menu.addItem (removeRemote, "Remove ATouch Remote");
        else if (cc == MirvoTQParameter::remotePitchWheel)
            menu.addItem (removeRemote, "Remove PBend Remote");
        else
            menu.addItem (removeRemote, "Remove MIDI Remote CC# " + juce::String (cc));
    }
    else
    {
        menu.addItem (cancelLearn, "Cancel Learn MIDI Remote");
    }

    const float value = parameter.getValue();
    if (layerAdd)
    {
        menu.addSeparator();
        menu.addItem (noBoost, "Don't Boost Volume", true, near (value, 0.0f) || near (value, 0.32f));
        menu.addItem (boostTwice, "Boost Volume x2", true, near (value, 0.12f) || near (value, 0.42f));
        menu.addItem (boostFourTimes, "Boost Volume x4", true, near (value, 0.22f) || near (value, 0.62f));
    }

    // Keeps the merge switch as it was when the boost changes: x4 turns 0.42 into 0.62, but 0.12
    // into 0.22.
    const bool off = value <= 0.22f;
    switch (MEditorDialogs::showMenu (menu))
    {
        case removeRemote:
            // Cleared before the rebuild, so the map is made with this remote already gone.
            parameter.remoteCC = MirvoTQParameter::remoteNone;
            model.rebuildMidiRemoteMap();
            break;
        case learnRemote:    model.setLearnParameter (parameterIndex); break;
        case cancelLearn:    model.setLearnParameter (-1); break;
        // The boost choices are not automation: the host is not told.
        case noBoost:        if (layerAdd) parameter.setValue (off ? 0.0f : 0.32f); break;
        case boostTwice:     if (layerAdd) parameter.setValue (off ? 0.12f : 0.42f); break;
        case boostFourTimes: if (layerAdd) parameter.setValue (off ? 0.22f : 0.62f); break;
        default: break;
    }
}
}
