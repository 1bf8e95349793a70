#pragma once

#include <cstddef>
#include <cstdint>

class LinkWriter;
class LinkReader;

/** One parameter change on the audio pipe, in either direction: float32 value, then int32 index. */
struct EngineParamChange
{
    static constexpr size_t wireSize = 8;

    float value = 0;
    int32_t index = 0;

    void write (LinkWriter&) const;
    bool read (LinkReader&);

    bool operator== (const EngineParamChange& o) const noexcept { return value == o.value && index == o.index; }
};
