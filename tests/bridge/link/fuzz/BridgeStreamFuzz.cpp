// The stream pipe's readers as each end uses them, and the ping pipe's program-names refresh: the first
// byte picks the message, the rest is what the peer sent. Block messages are read twice into one buffer, as
// the bridge's stream thread reuses it.
#include "bridge/link/BridgeBlockMessage.h"
#include "bridge/link/BridgeBlockReply.h"
#include "bridge/link/BridgeFieldReader.h"
#include "bridge/link/BridgeHandshake.h"
#include "bridge/link/BridgeNameTexts.h"
#include "bridge/link/BridgePrepareMessage.h"
#include "wire/LinkBytes.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;

    LinkReader r (data + 1, size - 1);
    BridgeFieldReader::FromMemory fields (r);

    switch (data[0] % 5)
    {
        case 0:
        {
            BridgeBlockMessage m;
            juce::AudioBuffer<float> buffer;
            juce::MidiBuffer midi;
            for (int i = 0; i < 2 && m.receive (fields, buffer, midi); ++i)
            {
                (void) BridgeBlockMessage::peakOf (buffer, m.numChannels, m.numSamples);
                for (const auto meta : midi)
                    (void) meta.getMessage();
            }
            break;
        }
        case 1:
        {
            // Two bytes give the size of the block answered.
            uint8_t dims[2] = {};
            if (! fields.readField (dims, 2, 0))
                break;
            BridgeBlockReply reply;
            reply.numChannels = dims[0] % 9;
            reply.numSamples = dims[1];
            if (reply.receive (fields))
            {
                juce::AudioBuffer<float> host (2, 100);
                reply.copyTo (host);
            }
            break;
        }
        case 2:
        {
            BridgeHandshake h;
            if (h.receive (fields, [] { return false; }))
                for (auto& s : h.parameterNames)
                    (void) s.toStdString();
            break;
        }
        case 3:
        {
            juce::StringArray names;
            if (BridgeNameTexts::receiveRefresh (fields, 300, names))
                for (auto& s : names)
                    (void) s.toStdString();
            break;
        }
        default:
        {
            BridgePrepareMessage n;
            if (n.receive (fields))
                (void) n.isUsable();
            break;
        }
    }
    return 0;
}
