#include "EngineThread.h"
#include "BridgeGUIApplication.h"

void EngineThread::failLink()
{
    BridgeGUIApplication::requestQuit();
}
