/*
 * Creates a Pressa for the given host callback and returns it.
 */
#include "Pressa.h"

AudioEffect* createEffectInstance (audioMasterCallback audioMaster)
{
    return new Pressa (audioMaster);
}
