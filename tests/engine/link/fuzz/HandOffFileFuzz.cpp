// The hand-off file is written by the shell and read by the engine before anything else: any bytes must decode.
#include "HandOffFile.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto decoded = HandOffFile::decode (data, size);
    (void) decoded.hostInfo.length();
    return 0;
}
