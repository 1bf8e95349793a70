/*
 * Supplies the panel methods as placeholders: buildZonePanels only clears busy, which starts out
 * true, and the others leave the editor unchanged.
 */
#include "MirvoTqAudioProcessorEditor.h"
#include "MirvoKnob.h"

// Placeholders: the zone panels are built here.
void MirvoTqAudioProcessorEditor::buildZonePanels()          { busy = false; }
void MirvoTqAudioProcessorEditor::clearZonePanel (int)       {}
void MirvoTqAudioProcessorEditor::showEditorPage (bool)      {}
void MirvoTqAudioProcessorEditor::showZone (bool, bool)      {}
void MirvoTqAudioProcessorEditor::tearDownPanels()           {}
