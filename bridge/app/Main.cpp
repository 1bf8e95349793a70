/*
 * Starts the bridge program, with BridgeGUIApplication as its JUCE application object.
 */
#include "BridgeGUIApplication.h"

START_JUCE_APPLICATION (BridgeGUIApplication)
