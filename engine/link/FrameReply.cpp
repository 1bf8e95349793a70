/*
 * Moves only the head's two fields, loading state before width.
 */
#include "FrameReply.h"
#include "wire/LinkBytes.h"

void FrameReply::write (LinkWriter& w) const
{
    w.writeInt16 (loading);
    w.writeInt16 (width);
}

bool FrameReply::read (LinkReader& r)
{
    loading = r.readInt16();
    width = r.readInt16();
    return ! r.hasFailed();
}
