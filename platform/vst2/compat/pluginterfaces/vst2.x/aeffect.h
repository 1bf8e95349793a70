// The VST 2.4 binary interface as this project uses it: Debian's FST headers, with the values FST leaves as
// placeholders replaced by the real ones, and a speaker-arrangement record of the published size.
//
// This folder is searched before the system include path, so both our effect layer and JUCE's VST2 hosting
// and wrapper (which include <pluginterfaces/vst2.x/aeffect.h> inside their own namespace) see these
// definitions. Therefore: no system includes here, only what FST itself needs.
//
// Why the speaker arrangement: FST declares its speakers as an open-ended array, so sizeof() covers the
// header only. JUCE sizes every arrangement it builds as sizeof (VstSpeakerArrangement) plus room for the
// speakers beyond eight, i.e. it relies on the record holding eight speakers itself; with FST's record it
// writes past the allocation on every prepareToPlay.
#pragma once

#if defined(__GNUC__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wcpp"          // FST's "#warning document origin of ..." notes
 #pragma GCC diagnostic ignored "-Wpedantic"
#endif

// Names FST declares with placeholder values (or wrong ones): its declarations are moved out of the way,
// the real values follow below.
#define VstSpeakerArrangement                    fstOpenVstSpeakerArrangement
// While fst.h is parsed, each of these names expands to its fstPlaceholder_ form, so FST's own
// declaration lands under that name and the original stays free. Each define needs a matching
// undef after the include. If one were missed, the definition further down would expand as well
// and declare the placeholder name a second time, which does not compile.
#define kVstMaxProgNameLen                       fstPlaceholder_kVstMaxProgNameLen
#define kVstMaxProductStrLen                     fstPlaceholder_kVstMaxProductStrLen
#define kVstMaxVendorStrLen                      fstPlaceholder_kVstMaxVendorStrLen
// Only the three automation names that FST declares are moved aside here. The other automation
// states further down have no define, so they are plain additions and rely on FST not declaring
// them.
#define kVstAutomationUnsupported                fstPlaceholder_kVstAutomationUnsupported
#define kVstAutomationReading                    fstPlaceholder_kVstAutomationReading
#define kVstAutomationWriting                    fstPlaceholder_kVstAutomationWriting
#define kVstPinIsActive                          fstPlaceholder_kVstPinIsActive
#define kVstPinUseSpeaker                        fstPlaceholder_kVstPinUseSpeaker
#define kVstPinIsStereo                          fstPlaceholder_kVstPinIsStereo
// Of the two process levels defined below, only this one is renamed; kVstProcessLevelPrefetch is
// new. Any name that FST starts to declare itself needs a define here and an undef after the
// include before it can be defined again.
#define kVstProcessLevelUser                     fstPlaceholder_kVstProcessLevelUser
#define kVstLangEnglish                          fstPlaceholder_kVstLangEnglish
// The order of these defines has no effect, since each one stands alone. The numbers are set only
// in the frame-rate enum below, which follows a different order.
#define kVstSmpte239fps                          fstPlaceholder_kVstSmpte239fps
#define kVstSmpte24fps                           fstPlaceholder_kVstSmpte24fps
#define kVstSmpte249fps                          fstPlaceholder_kVstSmpte249fps
#define kVstSmpte25fps                           fstPlaceholder_kVstSmpte25fps
#define kVstSmpte2997dfps                        fstPlaceholder_kVstSmpte2997dfps
#define kVstSmpte2997fps                         fstPlaceholder_kVstSmpte2997fps
#define kVstSmpte30dfps                          fstPlaceholder_kVstSmpte30dfps
#define kVstSmpte30fps                           fstPlaceholder_kVstSmpte30fps
#define kVstSmpte599fps                          fstPlaceholder_kVstSmpte599fps
#define kVstSmpte60fps                           fstPlaceholder_kVstSmpte60fps
#define kVstSmpteFilm16mm                        fstPlaceholder_kVstSmpteFilm16mm
#define kVstSmpteFilm35mm                        fstPlaceholder_kVstSmpteFilm35mm
// The host opcodes return below as typed constants instead of enumerators. The placeholder
// enumerators stay inside t_fstHostOpcode, so a switch over that type may still have compilers
// name them in warnings about unhandled values.
#define audioMasterIdle                          fstPlaceholder_audioMasterIdle
#define audioMasterPinConnected                  fstPlaceholder_audioMasterPinConnected
#define audioMasterSetTime                       fstPlaceholder_audioMasterSetTime
#define audioMasterGetNumAutomatableParameters   fstPlaceholder_audioMasterGetNumAutomatableParameters
#define audioMasterGetParameterQuantization      fstPlaceholder_audioMasterGetParameterQuantization
#define audioMasterIOChanged                     fstPlaceholder_audioMasterIOChanged
#define audioMasterNeedIdle                      fstPlaceholder_audioMasterNeedIdle
#define audioMasterGetInputLatency               fstPlaceholder_audioMasterGetInputLatency
#define audioMasterGetOutputLatency              fstPlaceholder_audioMasterGetOutputLatency
#define audioMasterGetPreviousPlug               fstPlaceholder_audioMasterGetPreviousPlug
#define audioMasterGetNextPlug                   fstPlaceholder_audioMasterGetNextPlug
#define audioMasterWillReplaceOrAccumulate       fstPlaceholder_audioMasterWillReplaceOrAccumulate
#define audioMasterGetAutomationState            fstPlaceholder_audioMasterGetAutomationState
#define audioMasterOfflineStart                  fstPlaceholder_audioMasterOfflineStart
#define audioMasterOfflineRead                   fstPlaceholder_audioMasterOfflineRead
#define audioMasterOfflineWrite                  fstPlaceholder_audioMasterOfflineWrite
#define audioMasterOfflineGetCurrentPass         fstPlaceholder_audioMasterOfflineGetCurrentPass
#define audioMasterOfflineGetCurrentMetaPass     fstPlaceholder_audioMasterOfflineGetCurrentMetaPass
#define audioMasterSetOutputSampleRate           fstPlaceholder_audioMasterSetOutputSampleRate
#define audioMasterGetOutputSpeakerArrangement   fstPlaceholder_audioMasterGetOutputSpeakerArrangement
#define audioMasterVendorSpecific                fstPlaceholder_audioMasterVendorSpecific
#define audioMasterSetIcon                       fstPlaceholder_audioMasterSetIcon
#define audioMasterGetLanguage                   fstPlaceholder_audioMasterGetLanguage
#define audioMasterOpenWindow                    fstPlaceholder_audioMasterOpenWindow
#define audioMasterCloseWindow                   fstPlaceholder_audioMasterCloseWindow
#define audioMasterGetDirectory                  fstPlaceholder_audioMasterGetDirectory
#define audioMasterUpdateDisplay                 fstPlaceholder_audioMasterUpdateDisplay
#define audioMasterOpenFileSelector              fstPlaceholder_audioMasterOpenFileSelector
#define audioMasterCloseFileSelector             fstPlaceholder_audioMasterCloseFileSelector
#define audioMasterEditFile                      fstPlaceholder_audioMasterEditFile
#define audioMasterGetChunkFile                  fstPlaceholder_audioMasterGetChunkFile
#define audioMasterGetInputSpeakerArrangement    fstPlaceholder_audioMasterGetInputSpeakerArrangement
// This is only part of the effect opcodes defined below. The ones that appear there without a
// define here, such as effGetVu and effEditKey, are names added to FST's set rather than replaced.
#define effEditDraw                              fstPlaceholder_effEditDraw
#define effEditMouse                             fstPlaceholder_effEditMouse
#define effEditTop                               fstPlaceholder_effEditTop
#define effEditSleep                             fstPlaceholder_effEditSleep
#define effConnectInput                          fstPlaceholder_effConnectInput
#define effConnectOutput                         fstPlaceholder_effConnectOutput
#define effSetBypass                             fstPlaceholder_effSetBypass
#define effGetTailSize                           fstPlaceholder_effGetTailSize
#define effIdle                                  fstPlaceholder_effIdle
#define effKeysRequired                          fstPlaceholder_effKeysRequired
#define effBeginSetProgram                       fstPlaceholder_effBeginSetProgram
#define effEndSetProgram                         fstPlaceholder_effEndSetProgram
#define effGetNumMidiInputChannels               fstPlaceholder_effGetNumMidiInputChannels
#define effGetNumMidiOutputChannels              fstPlaceholder_effGetNumMidiOutputChannels
// These name whole channel layouts, the kind of value that goes into VstSpeakerArrangement::type.
// The kSpeaker names without "Arr" after them name one single speaker, and their numbers overlap
// with these.
#define kSpeakerArrStereoSurround                fstPlaceholder_kSpeakerArrStereoSurround
#define kSpeakerArrStereoCenter                  fstPlaceholder_kSpeakerArrStereoCenter
#define kSpeakerArrStereoSide                    fstPlaceholder_kSpeakerArrStereoSide
#define kSpeakerArrStereoCLfe                    fstPlaceholder_kSpeakerArrStereoCLfe
#define kSpeakerArr30Cine                        fstPlaceholder_kSpeakerArr30Cine
#define kSpeakerArr30Music                       fstPlaceholder_kSpeakerArr30Music
#define kSpeakerArr31Cine                        fstPlaceholder_kSpeakerArr31Cine
#define kSpeakerArr31Music                       fstPlaceholder_kSpeakerArr31Music
#define kSpeakerArr40Cine                        fstPlaceholder_kSpeakerArr40Cine
#define kSpeakerArr40Music                       fstPlaceholder_kSpeakerArr40Music
#define kSpeakerArr41Cine                        fstPlaceholder_kSpeakerArr41Cine
#define kSpeakerArr41Music                       fstPlaceholder_kSpeakerArr41Music
#define kSpeakerArr50                            fstPlaceholder_kSpeakerArr50
#define kSpeakerArr51                            fstPlaceholder_kSpeakerArr51
#define kSpeakerArr60Cine                        fstPlaceholder_kSpeakerArr60Cine
#define kSpeakerArr60Music                       fstPlaceholder_kSpeakerArr60Music
#define kSpeakerArr61Cine                        fstPlaceholder_kSpeakerArr61Cine
#define kSpeakerArr61Music                       fstPlaceholder_kSpeakerArr61Music
#define kSpeakerArr70Cine                        fstPlaceholder_kSpeakerArr70Cine
#define kSpeakerArr70Music                       fstPlaceholder_kSpeakerArr70Music
#define kSpeakerArr71Cine                        fstPlaceholder_kSpeakerArr71Cine
#define kSpeakerArr71Music                       fstPlaceholder_kSpeakerArr71Music
#define kSpeakerArr80Cine                        fstPlaceholder_kSpeakerArr80Cine
#define kSpeakerArr80Music                       fstPlaceholder_kSpeakerArr80Music
#define kSpeakerArr81Cine                        fstPlaceholder_kSpeakerArr81Cine
#define kSpeakerArr81Music                       fstPlaceholder_kSpeakerArr81Music
// From here on the names stand for single speakers. Macros match whole identifiers only, so
// renaming kSpeakerS leaves kSpeakerSl and kSpeakerSr alone, and each of them needs its own
// define.
#define kSpeakerC                                fstPlaceholder_kSpeakerC
#define kSpeakerLfe                              fstPlaceholder_kSpeakerLfe
#define kSpeakerLs                               fstPlaceholder_kSpeakerLs
#define kSpeakerRs                               fstPlaceholder_kSpeakerRs
#define kSpeakerLc                               fstPlaceholder_kSpeakerLc
#define kSpeakerRc                               fstPlaceholder_kSpeakerRc
#define kSpeakerS                                fstPlaceholder_kSpeakerS
#define kSpeakerSl                               fstPlaceholder_kSpeakerSl
#define kSpeakerSr                               fstPlaceholder_kSpeakerSr
#define kSpeakerTm                               fstPlaceholder_kSpeakerTm
#define kSpeakerTfl                              fstPlaceholder_kSpeakerTfl
#define kSpeakerTfc                              fstPlaceholder_kSpeakerTfc
#define kSpeakerTfr                              fstPlaceholder_kSpeakerTfr
#define kSpeakerTrl                              fstPlaceholder_kSpeakerTrl
#define kSpeakerTrc                              fstPlaceholder_kSpeakerTrc
#define kSpeakerTrr                              fstPlaceholder_kSpeakerTrr
#define kSpeakerLfe2                             fstPlaceholder_kSpeakerLfe2
// All renames have to stand before the include of fst.h and be gone straight after it. A define
// left active would go on rewriting the same name in every header and source that follows in the
// translation unit.
#define kSpeakerUndefined                        fstPlaceholder_kSpeakerUndefined

// FST2VST: FST names its effect record `AEffect` (JUCE forward-declares it as a struct).
#ifndef FST2VST
 #define FST2VST 1
#endif
#include <pluginterfaces/fst/fst.h>

#undef VstSpeakerArrangement
#undef kVstMaxProgNameLen
#undef kVstMaxProductStrLen
#undef kVstMaxVendorStrLen
#undef kVstAutomationUnsupported
#undef kVstAutomationReading
#undef kVstAutomationWriting
#undef kVstPinIsActive
#undef kVstPinUseSpeaker
#undef kVstPinIsStereo
#undef kVstProcessLevelUser
#undef kVstLangEnglish
#undef kVstSmpte239fps
#undef kVstSmpte24fps
#undef kVstSmpte249fps
#undef kVstSmpte25fps
#undef kVstSmpte2997dfps
#undef kVstSmpte2997fps
#undef kVstSmpte30dfps
#undef kVstSmpte30fps
#undef kVstSmpte599fps
#undef kVstSmpte60fps
#undef kVstSmpteFilm16mm
#undef kVstSmpteFilm35mm
#undef audioMasterIdle
#undef audioMasterPinConnected
#undef audioMasterSetTime
#undef audioMasterGetNumAutomatableParameters
#undef audioMasterGetParameterQuantization
#undef audioMasterIOChanged
#undef audioMasterNeedIdle
#undef audioMasterGetInputLatency
#undef audioMasterGetOutputLatency
#undef audioMasterGetPreviousPlug
#undef audioMasterGetNextPlug
#undef audioMasterWillReplaceOrAccumulate
#undef audioMasterGetAutomationState
#undef audioMasterOfflineStart
#undef audioMasterOfflineRead
#undef audioMasterOfflineWrite
#undef audioMasterOfflineGetCurrentPass
#undef audioMasterOfflineGetCurrentMetaPass
#undef audioMasterSetOutputSampleRate
#undef audioMasterGetOutputSpeakerArrangement
#undef audioMasterVendorSpecific
#undef audioMasterSetIcon
#undef audioMasterGetLanguage
#undef audioMasterOpenWindow
#undef audioMasterCloseWindow
#undef audioMasterGetDirectory
#undef audioMasterUpdateDisplay
#undef audioMasterOpenFileSelector
#undef audioMasterCloseFileSelector
#undef audioMasterEditFile
#undef audioMasterGetChunkFile
#undef audioMasterGetInputSpeakerArrangement
#undef effEditDraw
#undef effEditMouse
#undef effEditTop
#undef effEditSleep
#undef effConnectInput
#undef effConnectOutput
#undef effSetBypass
#undef effGetTailSize
#undef effIdle
#undef effKeysRequired
#undef effBeginSetProgram
#undef effEndSetProgram
#undef effGetNumMidiInputChannels
#undef effGetNumMidiOutputChannels
#undef kSpeakerArrStereoSurround
#undef kSpeakerArrStereoCenter
#undef kSpeakerArrStereoSide
#undef kSpeakerArrStereoCLfe
#undef kSpeakerArr30Cine
#undef kSpeakerArr30Music
#undef kSpeakerArr31Cine
#undef kSpeakerArr31Music
#undef kSpeakerArr40Cine
#undef kSpeakerArr40Music
#undef kSpeakerArr41Cine
#undef kSpeakerArr41Music
#undef kSpeakerArr50
#undef kSpeakerArr51
#undef kSpeakerArr60Cine
#undef kSpeakerArr60Music
#undef kSpeakerArr61Cine
#undef kSpeakerArr61Music
#undef kSpeakerArr70Cine
#undef kSpeakerArr70Music
#undef kSpeakerArr71Cine
#undef kSpeakerArr71Music
#undef kSpeakerArr80Cine
#undef kSpeakerArr80Music
#undef kSpeakerArr81Cine
#undef kSpeakerArr81Music
#undef kSpeakerC
#undef kSpeakerLfe
#undef kSpeakerLs
#undef kSpeakerRs
#undef kSpeakerLc
#undef kSpeakerRc
#undef kSpeakerS
#undef kSpeakerSl
#undef kSpeakerSr
#undef kSpeakerTm
#undef kSpeakerTfl
#undef kSpeakerTfc
#undef kSpeakerTfr
#undef kSpeakerTrl
#undef kSpeakerTrc
#undef kSpeakerTrr
#undef kSpeakerLfe2
#undef kSpeakerUndefined

// String limits in characters, without the terminator (a buffer needs one byte more); FST's
// kVstMaxParamStrLen (8) is right as it is.
enum
{
    // A program name can fill all 24 characters, so the receiving buffer needs 25 bytes. Code that
    // sizes a buffer with the bare constant leaves no room for the terminating zero.
    kVstMaxProgNameLen      = 24,
    // This name and kVstMaxNameLen have no rename above, so they exist only through this enum. The
    // limits differ by kind of text: an effect name of 32 characters needs 33 bytes, while a
    // program name stops at 24.
    kVstMaxEffectNameLen    = 32,
    // Vendor, product and general names share the limit of 64 characters, hence 65 bytes with the
    // terminator. They remain separate constants, so use the one that belongs to the string at
    // hand.
    kVstMaxVendorStrLen     = 64,
    kVstMaxProductStrLen    = 64,
    kVstMaxNameLen          = 64
};

// Host opcodes, typed as FST's host-opcode enum: JUCE's VST2 wrapper keeps some in variables of that type.
static constexpr t_fstHostOpcode audioMasterIdle                         = (t_fstHostOpcode) 3;
// The cast is required because C++ does not turn an integer into an enum type by itself. As static
// constexpr values the constants have internal linkage, so several source files can include this
// header without clashing at link time, and they still work as case labels.
static constexpr t_fstHostOpcode audioMasterPinConnected                 = (t_fstHostOpcode) 4;
static constexpr t_fstHostOpcode audioMasterSetTime                      = (t_fstHostOpcode) 9;
// These numbers are part of the binary interface between separately built hosts and plug-ins.
// Changing one still compiles, but the other side would then carry out a different request.
static constexpr t_fstHostOpcode audioMasterGetNumAutomatableParameters  = (t_fstHostOpcode) 11;
static constexpr t_fstHostOpcode audioMasterGetParameterQuantization     = (t_fstHostOpcode) 12;
static constexpr t_fstHostOpcode audioMasterIOChanged                    = (t_fstHostOpcode) 13;
static constexpr t_fstHostOpcode audioMasterNeedIdle                     = (t_fstHostOpcode) 14;
static constexpr t_fstHostOpcode audioMasterGetInputLatency              = (t_fstHostOpcode) 18;
static constexpr t_fstHostOpcode audioMasterGetOutputLatency             = (t_fstHostOpcode) 19;
static constexpr t_fstHostOpcode audioMasterGetPreviousPlug              = (t_fstHostOpcode) 20;
static constexpr t_fstHostOpcode audioMasterGetNextPlug                  = (t_fstHostOpcode) 21;
static constexpr t_fstHostOpcode audioMasterWillReplaceOrAccumulate      = (t_fstHostOpcode) 22;
// The jump from 22 to 24 is deliberate: numbers missing from this list are not defined here and
// must not be closed up. Each constant carries its number explicitly, so adding or removing a line
// never shifts the others.
static constexpr t_fstHostOpcode audioMasterGetAutomationState           = (t_fstHostOpcode) 24;
static constexpr t_fstHostOpcode audioMasterOfflineStart                 = (t_fstHostOpcode) 25;
static constexpr t_fstHostOpcode audioMasterOfflineRead                  = (t_fstHostOpcode) 26;
static constexpr t_fstHostOpcode audioMasterOfflineWrite                 = (t_fstHostOpcode) 27;
static constexpr t_fstHostOpcode audioMasterOfflineGetCurrentPass        = (t_fstHostOpcode) 28;
static constexpr t_fstHostOpcode audioMasterOfflineGetCurrentMetaPass    = (t_fstHostOpcode) 29;
static constexpr t_fstHostOpcode audioMasterSetOutputSampleRate          = (t_fstHostOpcode) 30;
// The output arrangement has number 31, while its input counterpart at the end of this list has
// 49. The two cannot be derived from each other by adding or subtracting one.
static constexpr t_fstHostOpcode audioMasterGetOutputSpeakerArrangement  = (t_fstHostOpcode) 31;
static constexpr t_fstHostOpcode audioMasterVendorSpecific               = (t_fstHostOpcode) 35;
static constexpr t_fstHostOpcode audioMasterSetIcon                      = (t_fstHostOpcode) 36;
static constexpr t_fstHostOpcode audioMasterGetLanguage                  = (t_fstHostOpcode) 38;
static constexpr t_fstHostOpcode audioMasterOpenWindow                   = (t_fstHostOpcode) 39;
static constexpr t_fstHostOpcode audioMasterCloseWindow                  = (t_fstHostOpcode) 40;
static constexpr t_fstHostOpcode audioMasterGetDirectory                 = (t_fstHostOpcode) 41;
static constexpr t_fstHostOpcode audioMasterUpdateDisplay                = (t_fstHostOpcode) 42;
static constexpr t_fstHostOpcode audioMasterOpenFileSelector             = (t_fstHostOpcode) 45;
static constexpr t_fstHostOpcode audioMasterCloseFileSelector            = (t_fstHostOpcode) 46;
static constexpr t_fstHostOpcode audioMasterEditFile                     = (t_fstHostOpcode) 47;
static constexpr t_fstHostOpcode audioMasterGetChunkFile                 = (t_fstHostOpcode) 48;
// This is the highest number in the list. A new host opcode must be cast to the same enum type as
// the rest, because an enumerator of another enum does not convert to t_fstHostOpcode implicitly.
static constexpr t_fstHostOpcode audioMasterGetInputSpeakerArrangement   = (t_fstHostOpcode) 49;

// Effect opcodes FST lacks or leaves as placeholders.
enum
{
    // Effect opcodes travel from host to plug-in and have a number space of their own. The value 9
    // means effGetVu here but audioMasterSetTime in the other direction, so a number has a meaning
    // only together with the callback it is passed to.
    effGetVu                     = 9,
    // Unlike the host opcodes, these are enumerators of an unnamed enum. They convert to an
    // integer opcode argument without a cast, but storing one in a variable of an FST enum type
    // needs an explicit cast.
    effEditDraw                  = 16,
    effEditMouse                 = 17,
    effEditKey                   = 18,
    // Number 19 is skipped between effEditKey and this one. Without the explicit value the
    // enumerator would become 19, one less than its number in the interface, and so would
    // everything that counts on from it.
    effEditTop                   = 20,
    effEditSleep                 = 21,
    effGetNumProgramCategories   = 28,
    effCopyProgram               = 30,
    effConnectInput              = 31,
    effConnectOutput             = 32,
    effGetCurrentPosition        = 36,
    effGetDestinationBuffer      = 37,
    effOfflineNotify             = 38,
    effOfflinePrepare            = 39,
    effOfflineRun                = 40,
    effProcessVarIo              = 41,
    // Numbers 42 and 45 on either side of this pair are not defined here. A dispatcher should
    // therefore handle the opcodes it knows by name and send the rest to a default branch, not
    // assume an unbroken range.
    effSetBlockSizeAndSampleRate = 43,
    effSetBypass                 = 44,
    effGetErrorText              = 46,
    effGetTailSize               = 52,
    effIdle                      = 53,
    effGetIcon                   = 54,
    effSetViewPosition           = 55,
    effGetParameterProperties    = 56,
    effKeysRequired              = 57,
    effEditKeyDown               = 59,
    effEditKeyUp                 = 60,
    effSetEditKnobMode           = 61,
    effGetMidiProgramName        = 62,
    // The MIDI program queries are not consecutive: the name query is 62 and the category query
    // 64. Number 63 lies between them and is not defined in this enum.
    effGetMidiProgramCategory    = 64,
    effHasMidiProgramsChanged    = 65,
    effGetMidiKeyName            = 66,
    // This opcode and effEndSetProgram form a pair around a program change, begin first and end
    // afterwards. A plug-in that suspends something on 67 has to resume it on 68.
    effBeginSetProgram           = 67,
    effEndSetProgram             = 68,
    effSetPanLaw                 = 74,
    effBeginLoadBank             = 75,
    effBeginLoadProgram          = 76,
    // Input and output channel counts are two separate queries, 78 and 79, so a plug-in may give a
    // different answer to each.
    effGetNumMidiInputChannels   = 78,
    effGetNumMidiOutputChannels  = 79
};

// Effect flags FST lacks.
enum
{
    // Flags are single bits that are combined with OR and tested with AND. For example
    // effFlagsHasClip is 2 and effFlagsCanMono is 8, so an effect with both carries 10. Bit 0 and
    // the other bits left out here are not redefined by this header.
    effFlagsHasClip     = 1 << 1,
    effFlagsHasVu       = 1 << 2,
    effFlagsCanMono     = 1 << 3,
    // The two Ext flags sit at bits 10 and 11, which makes them 1024 and 2048. Write new flags as
    // shifts too, so that a bit used twice is easy to spot.
    effFlagsExtIsAsync  = 1 << 10,
    effFlagsExtHasBuffer = 1 << 11
};

// Several unrelated sets share this enum, and their numbers collide: 1 is kVstAutomationOff,
// kVstPinIsActive, kVstProcessLevelUser and kVstLangEnglish alike. The compiler cannot tell them
// apart, so each constant may be used only with the field or call it belongs to.
enum
{
    // The automation states are plain numbers to compare for equality, not bits.
    // kVstAutomationRead (2) combined with kVstAutomationWrite (3) by OR gives 3, not
    // kVstAutomationReadWrite, which is 4.
    kVstAutomationUnsupported = 0,
    kVstAutomationOff         = 1,
    kVstAutomationRead        = 2,
    kVstAutomationWrite       = 3,
    kVstAutomationReadWrite   = 4,

    // In contrast to the states above, these two are bits of the flags in the host's time
    // information: 64 for writing and 128 for reading. Both can be set at once, giving 192, so
    // test them with a mask.
    kVstAutomationWriting     = 1 << 6,
    kVstAutomationReading     = 1 << 7,

    // Pin properties are bits as well. An active stereo pin has 1 | 2 = 3, and setting
    // kVstPinUseSpeaker on top gives 7.
    kVstPinIsActive           = 1 << 0,
    kVstPinIsStereo           = 1 << 1,
    kVstPinUseSpeaker         = 1 << 2,

    // Process levels are exclusive values, so compare them with ==. As a mask,
    // kVstProcessLevelUser would also match kVstProcessLevelPrefetch, because 3 contains bit 0.
    kVstProcessLevelUser      = 1,
    kVstProcessLevelPrefetch  = 3,

    // The language code is a plain number too. Zero is not English, so a host callback that
    // answers 0 for an unhandled request is not mistaken for an English host.
    kVstLangEnglish           = 1
};

// These are codes for SMPTE frame rates, not the rates themselves. A value has to go through a
// table or switch before it is used in time calculations: code 1 stands for 25 frames per second.
enum
{
    kVstSmpte24fps    = 0,
    kVstSmpte25fps    = 1,
    // The fractional and drop-frame variants have codes of their own: 29.97 is 2 without drop
    // frames and 4 with them, while 30 is 3 and 5. Treating 4 as 2 keeps the rate but numbers the
    // frames differently.
    kVstSmpte2997fps  = 2,
    kVstSmpte30fps    = 3,
    kVstSmpte2997dfps = 4,
    kVstSmpte30dfps   = 5,
    kVstSmpteFilm16mm = 6,
    kVstSmpteFilm35mm = 7,
    // The codes jump from 7 to 10 and do not rise with the rate, since 24 fps is 0 and this slower
    // one is 10. A lookup table indexed by code needs entries for the unused 8 and 9.
    kVstSmpte239fps   = 10,
    kVstSmpte249fps   = 11,
    kVstSmpte599fps   = 12,
    kVstSmpte60fps    = 13
};

// Layouts and single speakers share this enum although both number from low values.
// kSpeakerArrStereoCenter and kSpeakerC are both 3, so passing one where the other belongs
// compiles without a word and selects something else.
enum
{
    // Counting starts at 2 here; the lower layout numbers are not redefined. The number says
    // nothing about the channel count: kSpeakerArr51 is 15 and has six channels.
    kSpeakerArrStereoSurround = 2,
    kSpeakerArrStereoCenter   = 3,
    kSpeakerArrStereoSide     = 4,
    kSpeakerArrStereoCLfe     = 5,
    // From three channels up, many layouts come as a Cine and a Music variant with the same number
    // of channels but different speaker positions. Code that picks a layout from the channel count
    // alone has to choose between them.
    kSpeakerArr30Cine         = 6,
    kSpeakerArr30Music        = 7,
    kSpeakerArr31Cine         = 8,
    kSpeakerArr31Music        = 9,
    kSpeakerArr40Cine         = 10,
    kSpeakerArr40Music        = 11,
    kSpeakerArr41Cine         = 12,
    kSpeakerArr41Music        = 13,
    kSpeakerArr50             = 14,
    kSpeakerArr51             = 15,
    kSpeakerArr60Cine         = 16,
    kSpeakerArr60Music        = 17,
    kSpeakerArr61Cine         = 18,
    kSpeakerArr61Music        = 19,
    kSpeakerArr70Cine         = 20,
    kSpeakerArr70Music        = 21,
    kSpeakerArr71Cine         = 22,
    kSpeakerArr71Music        = 23,
    kSpeakerArr80Cine         = 24,
    kSpeakerArr80Music        = 25,
    kSpeakerArr81Cine         = 26,
    kSpeakerArr81Music        = 27,

    // Single speakers start at 3 in this enum, and the values run without a gap up to kSpeakerLfe2
    // at 19. They are indices, not bits, so a set of speakers cannot be built by OR-ing them.
    kSpeakerC                 = 3,
    kSpeakerLfe               = 4,
    kSpeakerLs                = 5,
    kSpeakerRs                = 6,
    kSpeakerLc                = 7,
    kSpeakerRc                = 8,
    kSpeakerS                 = 9,
    kSpeakerSl                = 10,
    kSpeakerSr                = 11,
    kSpeakerTm                = 12,
    kSpeakerTfl               = 13,
    kSpeakerTfc               = 14,
    kSpeakerTfr               = 15,
    kSpeakerTrl               = 16,
    kSpeakerTrc               = 17,
    kSpeakerTrr               = 18,
    kSpeakerLfe2              = 19,
    // The largest positive 32-bit signed value is far outside the speaker range, yet it still fits
    // a VstInt32 field.
    kSpeakerUndefined         = 0x7fffffff
};

// The published record holds eight speakers; larger arrangements are allocated with room beyond them.
struct VstSpeakerArrangement
{
    // The order and types of these members are the memory layout shared with the other side of the
    // interface. Inserting, reordering or resizing a member would break every host or plug-in
    // built against the published record.
    VstInt32 type;
    // This count says how many entries of speakers are in use. A stereo arrangement sets 2 and
    // leaves the remaining six unused, although the record always has space for eight.
    VstInt32 numChannels;
    // For twelve channels the allocation is sizeof (VstSpeakerArrangement) plus 4 * sizeof
    // (VstSpeakerProperties). Copying such a record by plain assignment takes along only the eight
    // speakers declared here.
    VstSpeakerProperties speakers[8];
};

#if defined(__GNUC__)
 #pragma GCC diagnostic pop
#endif
