/*
 * Gates MIDI with the flag active, which keys at or below the zone top control. Unset keys are
 * learned before the parameters are read; then each event is consumed as a zone key, or passed or
 * dropped by the flag. The flag outlives the block, and a change of Default overwrites it.
 */
#include "MMIDIProcessor_KeySwitching.h"

MMIDIProcessor_KeySwitching::MMIDIProcessor_KeySwitching()
{
    addParameter ("Key Switch", -1, -1, 127, 1, 60, true, 0, "Learn", "", "", "", true);
    addParameter ("Low K.Zone", -1, -1, 127, 1, 60, true, 0, "Learn", "", "", "", true);
    addParameter ("Default", 0, 0, 1, 1, 0, true, 0, "Off", "On", "", "", false);
    addParameter ("Type", 0, 0, 1, 1, 0, true, 0, "Switch", "Hold", "", "", false);
    addParameter ("Hold", 0, 0, 1, 1, 0, true, 0, "Normal", "Inverted", "", "", false);
}

void MMIDIProcessor_KeySwitching::parameterChanged (int index)
{
    if (index == defaultOn)
        active = paramValue (defaultOn) > 0;
}

void MMIDIProcessor_KeySwitching::learnKeys (const juce::MidiBuffer& midi)
{
    for (const auto event : midi)
    {
        const auto msg = event.getMessage();
        if (! msg.isNoteOn())
            continue;
        if (paramInt (keySwitch) == -1)
            setOwnValue (keySwitch, msg.getNoteNumber());
        else if (paramInt (lowZone) == -1)
            setOwnValue (lowZone, msg.getNoteNumber());
    }
}

void MMIDIProcessor_KeySwitching::process (juce::MidiBuffer& midi, int, juce::AudioBuffer<float>*)
{
    if (midi.isEmpty())
        return;
    // Learning runs ahead of the main loop, so the notes that teach the keys already act as zone
    // keys: 24 and 36 in one block become key switch and zone top, and neither sounds.
    if (paramInt (keySwitch) == -1 || paramInt (lowZone) == -1)
        learnKeys (midi);

    const int switchKey = paramInt (keySwitch);
    const int zoneTop = paramInt (lowZone);
    const bool holdType = paramValue (type) > 0;
    const bool inverted = paramInt (hold) != 0;

    auto& out = freshOutput();
    for (const auto event : midi)
    {
        const auto msg = event.getMessage();
        if (msg.isNoteOn() && msg.getNoteNumber() <= zoneTop)
        {
            if (holdType)
            {
                if (msg.getNoteNumber() == switchKey)
                    active = ! inverted;
            }
            else
            {
                // With key switch 24 and zone top 36, key 24 opens the gate and key 30 closes it.
                active = msg.getNoteNumber() == switchKey;
            }
            continue;
        }
        if (holdType && msg.isNoteOff() && msg.getNoteNumber() == switchKey)
        {
            active = inverted;
            out.pass (event);
            continue;
        }
        // Note-offs pass even when the gate is closed, so notes begun while it was open can end.
        // Other events, controllers included, need it open.
        if (active || msg.isNoteOff())
            out.pass (event);
    }
    replaceWithOutput (midi);
}
