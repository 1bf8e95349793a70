// Seen only by JUCE's VST2 wrapper in the shell: the project's interface header, plus one adaptation.
// The wrapper stores two host opcodes (display and I/O changed) in a variable of the opcode enum type, but
// the project header declares their real values in a plain enum; the wrapper's variable is made an int.
#pragma once

#include "../../../../platform/vst2/compat/pluginterfaces/vst2.x/aeffectx.h"

typedef int mirvoWrapperHostOpcode;
#define AudioMasterOpcodesX mirvoWrapperHostOpcode
