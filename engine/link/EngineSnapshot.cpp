/*
 * Turns a snapshot into one flat record and back. Nothing in the record names its fields, so write
 * and read must keep the same order. The writer cuts its lists to the limits the reader enforces,
 * and the reader checks a count before it makes room for the entries.
 */
#include "EngineSnapshot.h"
#include "wire/EngineString.h"
#include "wire/LinkBytes.h"

#include <algorithm>

void EngineSnapshot::write (LinkWriter& w) const
{
    w.writeInt16 (currentProgram);

    // The cut count is the one sent, so it matches the strings behind it: 1100 names go out as
    // 1024 and then 1024 strings.
    const int programs = std::min (programNames.size(), maxPrograms);
    w.writeInt16 ((int16_t) programs);
    for (int i = 0; i < programs; ++i)
        EngineString { programNames[i] }.write (w);

    const int params = std::min ((int) parameters.size(), maxParameters);
    w.writeInt16 ((int16_t) params);
    for (int i = 0; i < params; ++i)
    {
        const auto& p = parameters[(size_t) i];
        w.writeFloat32 (p.value);
        EngineString { p.name }.write (w);
        EngineString { p.label }.write (w);
    }
}

bool EngineSnapshot::read (LinkReader& r)
{
    programNames.clearQuick();
    parameters.clear();

    currentProgram = r.readInt16();

    const auto programs = r.readInt16();
    // Tested before storage is reserved, so a bad count never turns into an allocation.
    if (r.hasFailed() || programs < 0 || programs > maxPrograms)
        return false;

    programNames.ensureStorageAllocated (programs);
    for (int i = 0; i < programs; ++i)
    {
        EngineString name;
        if (! name.read (r))
            return false;
        programNames.add (name.text);
    }

    const auto params = r.readInt16();
    if (r.hasFailed() || params < 0 || params > maxParameters)
        return false;

    parameters.reserve ((size_t) params);
    for (int i = 0; i < params; ++i)
    {
        Parameter p;
        p.value = r.readFloat32();
        EngineString name, label;
        // The order of the calls is the order on the wire: name first, then label.
        if (r.hasFailed() || ! name.read (r) || ! label.read (r))
            return false;
        p.name = name.text;
        p.label = label.text;
        parameters.push_back (std::move (p));
    }

    return ! r.hasFailed();
}

bool EngineSnapshot::readBlock (const void* data, size_t size)
{
    LinkReader r (data, size);
    return read (r) && r.getRemaining() == 0;
}
