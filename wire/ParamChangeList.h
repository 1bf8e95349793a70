#pragma once

#include "EngineParamChange.h"

class LinkWriter;
class LinkReader;

/** The parameter changes of a block message or reply: an int16 count, then the records. Written from an
    array of records; read, it is a view into the received bytes. */
struct ParamChangeList
{
    /** The int16 count bounds a list: changes beyond it wait for the next block. */
    static constexpr int maxCount = 32767;

    const EngineParamChange* records = nullptr;   // writing
    const uint8_t* wire = nullptr;                // read
    int count = 0;

    /** Writes at most maxCount of the records. */
    void write (LinkWriter&) const;
    bool read (LinkReader&);

    /** Change i of a list that was read. */
    EngineParamChange operator[] (int i) const;

    static size_t wireSize (int numChanges)   { return 2 + (size_t) numChanges * EngineParamChange::wireSize; }
};
