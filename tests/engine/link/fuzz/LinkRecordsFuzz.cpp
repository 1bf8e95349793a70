// The fixed and counted records of the link, as the peer sends them: the first byte picks the record, the
// rest is read as a stream of that record until a read fails. Every value read is used the way its users do.
#include "engine/link/EngineSnapshot.h"
#include "engine/link/FrameReply.h"
#include "engine/link/HostPositionRecord.h"
#include "engine/link/PrepareMessage.h"
#include "engine/link/RemoteInputEvent.h"
#include "wire/EngineParamChange.h"
#include "wire/EngineString.h"
#include "wire/LinkBytes.h"
#include "wire/LinkScalar.h"
#include "wire/MidiEventBytes.h"
#include "wire/ParamChangeList.h"

namespace
{
    template <typename Record, typename Use>
    void readAll (LinkReader& r, Use&& use)
    {
        for (int i = 0; i < 64; ++i)
        {
            Record record;
            if (! record.read (r))
                return;
            use (record);
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    LinkReader r (data + 1, size - 1);
    juce::MidiBuffer midi;

    switch (data[0] % 10)
    {
        case 0: readAll<EngineString> (r, [] (auto& s) { (void) s.text.substring (1).toLowerCase().length(); }); break;
        case 1: readAll<PrepareMessage> (r, [] (auto& p) { (void) p.isUsable(); }); break;
        case 2: readAll<HostPositionRecord> (r, [] (auto& p) { (void) p.toPositionInfo().getFrameRate(); }); break;
        case 3: readAll<RemoteInputEvent> (r, [] (auto& e) { (void) e.getKeyCode(); }); break;
        case 4: readAll<FrameReply> (r, [] (auto& f) { (void) f.width; }); break;
        case 5: readAll<EngineParamChange> (r, [] (auto& c) { (void) c.index; }); break;
        case 6: readAll<MidiEventBytes> (r, [&] (auto& m) { m.addTo (midi, 1000, 512); m.addTo (midi); }); break;
        case 7:
            readAll<ParamChangeList> (r, [] (auto& list)
            {
                for (int i = 0; i < list.count; ++i)
                    (void) list[i].value;
            });
            break;
        case 9:
        {
            // A whole snapshot block, as the shell's parameter refresh takes it.
            EngineSnapshot snapshot;
            if (snapshot.readBlock (data + 1, size - 1))
                for (const auto& p : snapshot.parameters)
                    (void) (p.name.toLowerCase().length() + p.label.length() + snapshot.programNames.size());
            break;
        }
        default: readAll<LinkScalar<float>> (r, [] (auto& v) { (void) v.value; }); break;
    }

    return 0;
}
