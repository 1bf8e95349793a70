#include "MDefaultBank.h"

namespace MDefaultBank
{
juce::MemoryBlock create()
{
    juce::MemoryOutputStream out;
    out.writeString ("Mirvo TQ");
    out.writeInt (8);          // version
    out.writeFloat (440.0f);   // 'A' frequency
    out.writeInt (0);          // program count
    out.writeInt (0);          // current program
    out.writeInt (0);          // editor page
    out.writeInt64 (0);        // parameter count (remote codes)
    out.writeString ("END");
    return out.getMemoryBlock();
}
}
