// The hand-off file is written by the shell and read by the engine before anything else: any bytes must decode.
#include "engine/link/HandOffFile.h"
#include "wire/LinkBytes.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    HandOffFile decoded;
    LinkReader r (data, size);
    decoded.read (r);
    (void) decoded.hostInfo.length();
    (void) decoded.hostInfo.substring (1, 3);
    return 0;
}
