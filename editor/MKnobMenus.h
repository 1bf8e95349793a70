#pragma once
#include "engine/processor/MEditorModel.h"

class MirvoTQParameter;

/** The menus a knob runs through the editor's dialogs, and the "L.Add" value that holds both the merge
    switch and its volume boost (0 / 0.12 / 0.22 off, 0.32 / 0.42 / 0.62 on; no boost, x2, x4). */
namespace MKnobMenus
{
    /** The parameter's choices, the current one ticked; the chosen k (1 to n), 0 when dismissed. */
    int runChoices (const MirvoTQParameter& parameter);

    /** Learn, remove or cancel a MIDI remote, and for "L.Add" (layerAdd) the boost, set without telling
        the host. */
    void runRemote (MEditorModel model, MirvoTQParameter& parameter, int parameterIndex, bool layerAdd);

    /** "L.Add" switched on or off, keeping its boost; any other value turns it off without boost. */
    float toggledLayerAdd (float value) noexcept;
}
