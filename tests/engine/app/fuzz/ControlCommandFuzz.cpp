// The engine's control-pipe server: the fuzz input is what the shell sent on the control pipe before it went.
// The server reads it command by command through its handler table, as the running engine does, on a link
// whose processor is not ready yet (the window between the handshake and the processor's install).
#include "engine/app/MThreadMain.h"
#include "engine/link/EngineProtocol.h"
#include "engine/link/ParamChangeQueue.h"
#include "tests/support/FuzzPipeFeed.h"

namespace
{
    /** Takes every request and does nothing with it; a state handed on must be one the link allows. */
    class IdleEngine final : public EngineContext
    {
    public:
        MirvoTqAudioProcessor* readyProcessor() override               { return nullptr; }
        juce::CriticalSection& processorLock() override                { return lock; }
        void submitState (const void* data, size_t size) override
        {
            if (data == nullptr || size == 0 || size > EngineProtocol::maxStateBytes)
                __builtin_trap();
        }
        bool isApplyingState() override                                { return false; }
        void hurryState() override                                     {}
        ParamChangeQueue& outgoingChanges() override                   { return changes; }
        void setStreamFormat (double, int) override                    {}
        bool openLink (const juce::String&) override                   { return false; }
        void installProcessor (std::unique_ptr<MirvoTqAudioProcessor>, double) override {}
        void startServing() override                                   {}
        void pingReceived() override                                   {}
        void requestEditor (bool) override                             {}
        void beginShutdown() override                                  {}
        MirvoDataFiles* retireProcessor (int) override                 { return nullptr; }

    private:
        juce::CriticalSection lock;
        ParamChangeQueue changes;
    };
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static IdleEngine engine;
    EngineChannel control;
    const FuzzPipeFeed feed (control, data, size);
    MThreadMain server (control, engine);
    (void) server.serveCommands();
    return 0;
}
