// What the command pipe carries from the peer: a state applied the way ';' applies it, a text or state
// result as the engine reads it, and the bridge's command line. The first byte picks one.
#include "bridge/link/BridgeCommandFrame.h"
#include "bridge/link/BridgeFieldReader.h"
#include "bridge/link/BridgeLaunchArguments.h"
#include "bridge/link/BridgeState.h"
#include "wire/LinkBytes.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;

    const auto* rest = data + 1;
    const size_t restSize = size - 1;
    LinkReader r (rest, restSize);
    BridgeFieldReader::FromMemory fields (r);

    switch (data[0] % 4)
    {
        case 0:
        {
            const auto s = BridgeState::accept (rest, restSize);
            if (s.kind == BridgeState::Kind::versioned)
                (void) s.toBlob();
            break;
        }
        case 1:
        {
            juce::String text;
            if (BridgeCommandFrame::receiveText (fields, text, 0))
                (void) text.toStdString();
            break;
        }
        case 2:
        {
            juce::MemoryBlock state;
            if (BridgeCommandFrame::receiveState (fields, state, 0))
                (void) BridgeState::accept (state.getData(), state.getSize());
            break;
        }
        default:
        {
            // Parameters separated by 0 bytes, as the program's argument vector holds them.
            juce::StringArray parameters;
            size_t start = 0;
            for (size_t i = 0; i <= restSize; ++i)
                if (i == restSize || rest[i] == 0)
                {
                    parameters.add (juce::String::fromUTF8 ((const char*) rest + start, (int) (i - start)));
                    start = i + 1;
                }
            const auto a = BridgeLaunchArguments::fromCommandLine (parameters);
            (void) a.toArgumentList ("bridge");
            (void) a.isVst3();
            break;
        }
    }
    return 0;
}
