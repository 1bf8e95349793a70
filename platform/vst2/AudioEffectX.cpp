/*
 * Adds the 2.x opcodes on top of the base class and wraps the questions an effect can ask its
 * host. The dispatcher checks pointers and indexes, calls the matching virtual and turns its
 * result into the number the host expects; other opcodes go on to AudioEffect::dispatcher. Texts
 * in both directions pass through a scratch buffer and are cut to the interface's limits. Host
 * queries go through the base class's callHost, so without a callback they read as 0.
 */
#include "AudioEffectX.h"

AudioEffectX::AudioEffectX (audioMasterCallback master, VstInt32 programs, VstInt32 params)
    : AudioEffect (master, programs, params)
{
}

AudioEffectX::~AudioEffectX() = default;

VstPlugCategory AudioEffectX::getPlugCategory()
{
    // As the interface's own default: an effect that names no category is "unknown".
    return (cEffect.flags & effFlagsIsSynth) != 0 ? kPlugCategSynth : kPlugCategUnknown;
}

// Both results are cleared, so a host that ignores the false does not follow a stale pointer. The
// dispatcher has checked input and output for null, and a direct caller must do the same.
bool AudioEffectX::getSpeakerArrangement (VstSpeakerArrangement** input, VstSpeakerArrangement** output)
{
    *input = nullptr;
    *output = nullptr;
    return false;
}

namespace
{
// Unlike the base class's text requests, this one reports whether there was a text.
template <typename Write>
VstIntPtr answerIdentity (void* hostBuffer, VstInt32 maxChars, Write&& write)
{
    if (hostBuffer == nullptr)
        return 0;
    char scratch[AudioEffect::kScratchTextSize] = {};
    const bool written = write (scratch);
    scratch[AudioEffect::kScratchTextSize - 1] = 0;
    // When the virtual returns false the host gets an empty string, even if something was written
    // to the scratch buffer first.
    AudioEffect::copyString (static_cast<char*> (hostBuffer), written ? scratch : "", maxChars);
    return written ? 1 : 0;
}
} // namespace

// An override in a plug-in runs before this one and should pass on the opcodes it does not handle,
// or the virtuals below are not reached for them.
VstIntPtr AudioEffectX::dispatcher (VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    switch (opcode)
    {
        case effProcessEvents:
            return ptr != nullptr ? processEvents (static_cast<VstEvents*> (ptr)) : 0;
        case effCanBeAutomated:
            // The range test comes first, so canParameterBeAutomated sees only valid indexes.
            return (index >= 0 && index < numParams && canParameterBeAutomated (index)) ? 1 : 0;
        case effString2Parameter:
            return (ptr != nullptr && index >= 0 && index < numParams && string2parameter (index, static_cast<char*> (ptr))) ? 1 : 0;
        case effGetProgramNameIndexed:
            // Checked before the buffer is used: a bad index answers 0 and leaves the host's
            // buffer as it was.
            if (index < 0 || index >= numPrograms)
                return 0;
            // The opcode carries the category in value and the program in index, hence the order
            // of the arguments.
            return answerIdentity (ptr, kVstMaxProgNameLen,
                                   [&] (char* t) { return getProgramNameIndexed ((VstInt32) value, index, t); });
        case effGetInputProperties:
            // The index is passed on unchecked, so an override has to refuse pins it does not
            // have. It writes straight into the host's structure.
            return (ptr != nullptr && getInputProperties (index, static_cast<VstPinProperties*> (ptr))) ? 1 : 0;
        case effGetOutputProperties:
            return (ptr != nullptr && getOutputProperties (index, static_cast<VstPinProperties*> (ptr))) ? 1 : 0;
        case effGetPlugCategory:
            return getPlugCategory();
        case effSetSpeakerArrangement:
            // The call has room for one pointer only, so the input arrangement travels as an
            // integer in value and the output one in ptr.
            if (value == 0 || ptr == nullptr)
                return 0;
            return setSpeakerArrangement (reinterpret_cast<VstSpeakerArrangement*> (value),
                                          static_cast<VstSpeakerArrangement*> (ptr)) ? 1 : 0;
        case effGetSpeakerArrangement:
            if (value == 0 || ptr == nullptr)
                return 0;
            return getSpeakerArrangement (reinterpret_cast<VstSpeakerArrangement**> (value),
                                          static_cast<VstSpeakerArrangement**> (ptr)) ? 1 : 0;
        case effSetBypass:
            return setBypass (value != 0) ? 1 : 0;
        case effGetEffectName:
            return answerIdentity (ptr, kVstMaxEffectNameLen, [this] (char* t) { return getEffectName (t); });
        case effGetVendorString:
            return answerIdentity (ptr, kVstMaxVendorStrLen, [this] (char* t) { return getVendorString (t); });
        case effGetProductString:
            return answerIdentity (ptr, kVstMaxProductStrLen, [this] (char* t) { return getProductString (t); });
        case effGetVendorVersion:
            return getVendorVersion();
        case effVendorSpecific:
            return vendorSpecific (index, value, ptr, opt);
        case effCanDo:
            return ptr != nullptr ? canDo (static_cast<char*> (ptr)) : 0;
        case effGetTailSize:
            return getGetTailSize();
        case effGetVstVersion:
            return getVstVersion();
        case effStartProcess:
            return startProcess();
        case effStopProcess:
            return stopProcess();
        case effSetProcessPrecision:
            return setProcessPrecision ((VstInt32) value) ? 1 : 0;
        // Stops here without reaching the base class. A plug-in that wants the tempo has to take
        // it in its own override before passing calls on.
        case kEffPrivateTempoOpcode:
            return 0;
        default:
            return AudioEffect::dispatcher (opcode, index, value, ptr, opt);
    }
}

// Writes the member directly and does not call setSampleRate, so a plug-in that computes from the
// rate in that override must do so itself after this call.
double AudioEffectX::updateSampleRate()
{
    const VstIntPtr rate = callHost (audioMasterGetSampleRate);
    // An answer of 0 means the host gave no rate, and the last known one is kept.
    if (rate > 0)
        sampleRate = (float) rate;
    return sampleRate;
}

// Follows the same pattern as updateSampleRate: setBlockSize is not called, and the old size
// survives an answer of 0.
VstInt32 AudioEffectX::updateBlockSize()
{
    const VstIntPtr size = callHost (audioMasterGetBlockSize);
    if (size > 0)
        blockSize = (VstInt32) size;
    return blockSize;
}

bool AudioEffectX::updateDisplay()
{
    return callHost (audioMasterUpdateDisplay) != 0;
}

bool AudioEffectX::ioChanged()
{
    return callHost (audioMasterIOChanged) != 0;
}

// Marks the start of a user's gesture on a parameter. Setting values with setParameterAutomated
// belongs between this and endEdit for the same index.
bool AudioEffectX::beginEdit (VstInt32 index)
{
    return callHost (audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit (VstInt32 index)
{
    return callHost (audioMasterEndEdit, index) != 0;
}

VstInt32 AudioEffectX::canHostDo (char* text)
{
    return text != nullptr && callHost (audioMasterCanDo, 0, 0, text) != 0 ? 1 : 0;
}

// The filter of wanted fields goes in value, and the host's answer is an address carried as an
// integer. It can be null, so check it before use; the structure belongs to the host.
VstTimeInfo* AudioEffectX::getTimeInfo (VstInt32 filter)
{
    return reinterpret_cast<VstTimeInfo*> (callHost (audioMasterGetTime, 0, filter));
}

namespace
{
// Hosts write up to their own limit: ask into a roomy buffer, pass on a bounded copy.
bool askHostText (VstIntPtr answer, const char* scratch, char* text, VstInt32 maxChars)
{
    // On refusal text is left untouched, so the caller must look at the result before reading it.
    if (answer == 0)
        return false;
    AudioEffect::copyString (text, scratch, maxChars);
    return true;
}
} // namespace

bool AudioEffectX::getHostVendorString (char* text)
{
    // The host writes into these 256 bytes, not into text, which has to hold only the interface's
    // limit plus the terminator.
    char scratch[kScratchTextSize] = {};
    const VstIntPtr answer = callHost (audioMasterGetVendorString, 0, 0, scratch);
    scratch[kScratchTextSize - 1] = 0;
    return askHostText (answer, scratch, text, kVstMaxVendorStrLen);
}

bool AudioEffectX::getHostProductString (char* text)
{
    char scratch[kScratchTextSize] = {};
    const VstIntPtr answer = callHost (audioMasterGetProductString, 0, 0, scratch);
    // Ends the text in case the host filled the whole buffer, before askHostText copies it.
    scratch[kScratchTextSize - 1] = 0;
    return askHostText (answer, scratch, text, kVstMaxProductStrLen);
}

// Gives 0 when the host does not answer, which cannot be told apart from a version of 0.
VstInt32 AudioEffectX::getHostVendorVersion()
{
    return (VstInt32) callHost (audioMasterGetVendorVersion);
}
