// A processor state blob (a host project's data, a bank or a program file) as the reader parses it. What
// parses is written again; that blob must parse and give the same bytes once more.
#include "engine/state/MStateReader.h"
#include "engine/state/MStateWriter.h"

#include <cstdint>
#include <cstdlib>

namespace
{
    juce::MemoryBlock written (const MParsedState& state)
    {
        juce::MemoryBlock blob;
        MStateWriter::writeParsed (blob, state);
        return blob;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    MParsedState state;
    if (! MStateReader::read (data, size, state))
        return 0;

    if (state.programs.size() > MStateFormat::numPrograms || (state.oneProgram && state.programs.size() != 1)
        || state.zoneValueCounts.size() != (size_t) state.programs.size())
        std::abort();
    for (auto* program : state.programs)
        for (auto& layers : program->layers)
            for (auto* layer : layers)
                if (layer->stepCount < 1 || layer->stepCount > MStateFormat::maxSteps)
                    std::abort();

    const auto first = written (state);
    MParsedState again;
    if (! MStateReader::read (first.getData(), first.getSize(), again) || written (again) != first)
        std::abort();
    return 0;
}
