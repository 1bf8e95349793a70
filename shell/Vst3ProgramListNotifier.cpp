/*
 * Tells a VST3 host that the program list has changed, through the IUnitHandler that
 * setComponentHandler obtains and holds until it is replaced or released; without one, notify does
 * nothing.
 */
#include "Vst3ProgramListNotifier.h"

#include <pluginterfaces/vst/ivstunits.h>

namespace
{
    // The framework's VST3 wrapper names its one program list after its program parameter ('prst').
    constexpr Steinberg::Vst::ProgramListID programListId = 0x70727374;

    Steinberg::Vst::IUnitHandler* asUnitHandler (void* p)   { return static_cast<Steinberg::Vst::IUnitHandler*> (p); }
}

Vst3ProgramListNotifier::~Vst3ProgramListNotifier()
{
    release();
}

void Vst3ProgramListNotifier::release()
{
    if (auto* h = asUnitHandler (unitHandler))
        h->release();
    unitHandler = nullptr;
}

void Vst3ProgramListNotifier::setComponentHandler (Steinberg::FUnknown* handler)
{
    // The old reference goes first, so a null handler simply clears it.
    release();

    // queryInterface already adds the reference that release gives back.
    void* found = nullptr;
    if (handler != nullptr && handler->queryInterface (Steinberg::Vst::IUnitHandler::iid, &found) == Steinberg::kResultOk)
        unitHandler = found;
}

void Vst3ProgramListNotifier::notify()
{
    if (auto* h = asUnitHandler (unitHandler))
        h->notifyProgramListChange (programListId, Steinberg::Vst::kAllProgramInvalid);
}
