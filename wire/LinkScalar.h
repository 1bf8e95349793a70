#pragma once

#include "LinkBytes.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

/** A message that is one explicit-width number: the control replies (a parameter's value, the current
    program, the quit answer), an index argument, and the count in front of every sized block. */
template <typename Value>
struct LinkScalar
{
    static constexpr size_t wireSize = sizeof (Value);

    Value value {};

    void write (LinkWriter& w) const
    {
        if constexpr (std::is_same_v<Value, float>)        w.writeFloat32 (value);
        else if constexpr (std::is_same_v<Value, int16_t>) w.writeInt16 (value);
        else if constexpr (std::is_same_v<Value, int32_t>) w.writeInt32 (value);
        else
        {
            static_assert (std::is_same_v<Value, uint8_t>, "a link number is float32, int16, int32 or uint8");
            w.writeUint8 (value);
        }
    }

    bool read (LinkReader& r)
    {
        if constexpr (std::is_same_v<Value, float>)        value = r.readFloat32();
        else if constexpr (std::is_same_v<Value, int16_t>) value = r.readInt16();
        else if constexpr (std::is_same_v<Value, int32_t>) value = r.readInt32();
        else                                                value = r.readUint8();
        return ! r.hasFailed();
    }
};

/** float32: the reply to EngineCommand::getParameterValue. */
using ParameterValueReply = LinkScalar<float>;
/** int16: the index after a command, the current program reply, the quit reply. */
using LinkInt16 = LinkScalar<int16_t>;
/** int32: the count in front of a sized block. */
using BlockCount = LinkScalar<int32_t>;
