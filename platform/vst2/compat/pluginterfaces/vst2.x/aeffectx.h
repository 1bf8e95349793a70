// The extended VST 2.4 interface lives in the same header set here (see aeffect.h).
#pragma once
#include "aeffect.h"
