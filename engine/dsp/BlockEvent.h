#pragma once

#include "MMidiEvent.h"

/** One event of a block's list: the decoded message and the sample of the block it plays at. Plain data, so
    the audio thread fills a list it reserved once and the core reads it without allocating. */
struct BlockEvent
{
    int sample = 0;
    MMidiEvent event;
};
