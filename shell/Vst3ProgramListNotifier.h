#pragma once

namespace Steinberg { class FUnknown; }

/** Tells a VST3 host that the program names changed. The framework's VST3 wrapper answers the host's
    program-name requests from the processor but never says that the names changed, so a host keeps the
    (empty) names it read while the engine was still starting. The host's component handler comes in through
    the wrapper's extensions; outside a VST3 host there is none and notify does nothing. */
class Vst3ProgramListNotifier
{
public:
    Vst3ProgramListNotifier() = default;
    ~Vst3ProgramListNotifier();

    /** The host's component handler (message thread); holds a reference to its unit handler, if it has one. */
    void setComponentHandler (Steinberg::FUnknown* handler);

    /** Message thread: every program's name may have changed. */
    void notify();

private:
    void release();

    void* unitHandler = nullptr;   // Steinberg::Vst::IUnitHandler, referenced

    Vst3ProgramListNotifier (const Vst3ProgramListNotifier&) = delete;
    Vst3ProgramListNotifier& operator= (const Vst3ProgramListNotifier&) = delete;
};
