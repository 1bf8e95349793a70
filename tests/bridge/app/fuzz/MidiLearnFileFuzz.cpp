// The MIDI-learn defaults file, as the bridge reads it at start-up.
#include "bridge/app/MidiLearnFile.h"
#include "tests/support/FuzzInputFile.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = writeFuzzInputFile ("plug-in.mdat", data, size);
    const auto entries = MidiLearnFile::read (file);
    if (size <= MidiLearnFile::maxBytes && entries.size() != size / 16)
        __builtin_trap();
    return 0;
}
