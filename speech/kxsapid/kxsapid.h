// libkxsapid.so: the speech library. Lists the voices and speaks a text or a text file with one
// of them, to the sound device or into a wave file (22050 Hz, 16-bit, mono). The voices are
// espeak-ng's, offered as voices of the newer generation; no voice of the older generation (a
// "SAPI 4 mode") exists here. Every call is synchronous and keeps no state.
#pragma once

#include <cstdint>

#include "platform/binder/exports.h"
#include "speech/kxsapid/tts_voice_record.h"

// `flags` of every export: bit 0 initialise the component system on entry, bit 1 uninitialise it
// before returning. Neither has anything to do here; both are accepted.
inline constexpr int32_t kTtsFlagInitialise = 1;
inline constexpr int32_t kTtsFlagUninitialise = 2;

// Results of the library's own (every other negative value is a result of the speech engine in
// the Windows error form 0x8xxxxxxx).
enum : int32_t {
    kTtsOk = 0,
    kTtsComInitFailed = -1,
    kTtsNoSapi4Enumerator = -401,
    kTtsNoSapi4Enumeration = -402,
    kTtsNoSapi4Modes = -403,   // a SAPI 4 voice was named, but no SAPI 4 mode is installed
    kTtsNoSapi4Engine = -404,  // the named mode does not exist, or its engine cannot be made
    kTtsTextFileNotOpened = -409,
    kTtsNoSapi4Finder = -410,
    kTtsSapi4FinderFoundNone = -411,  // no voice named, and no SAPI 4 mode to find
    kTtsNoFileDestination = -412,
    kTtsFileDestinationRefused = -413,
    kTtsWaveFileNotSet = -414,
    kTtsNoSoundDevice = -415,
    kTtsSoundDeviceRefused = -416,
    kTtsNoNotification = -442,
    kTtsStopped = -499,  // the caller's stop flag was raised
};

// Fills up to `count` records, SAPI 4 modes first (none here), then the voices. The result is a
// negative code, or the number of voices written x 65536 + the number of SAPI 4 modes written.
KX_EXPORT int32_t GetSAPITTSDevicesA(int32_t flags, TtsVoiceRecord* records, int32_t count);

// Speaks with the voice of `voice` (name, generation, volume, rate and pitch are read). With
// `pieceSize` 0, `text` is the text; with n > 0 it is the path of a text file, spoken in pieces of
// about n characters (a file beginning with FF FE is UTF-16, any other is UTF-8, or Windows-1251
// where a line is not UTF-8). `waveFile` NULL speaks to the sound device, else renders into that
// wave file (created anew). `stopFlag` NULL or a word that, once non-zero, ends the speaking with
// -499. `soundDevice` chooses among SAPI 4 destinations only and is not used here.
// In SpeakSAPITTSA the text and the file names are UTF-8, in SpeakSAPITTSW UTF-16; the record
// stays in Windows-1251 in both.
KX_EXPORT int32_t SpeakSAPITTSA(int32_t flags, const TtsVoiceRecord* voice, int32_t soundDevice, const char* text,
                                int32_t pieceSize, const char* waveFile, const int32_t* stopFlag);
KX_EXPORT int32_t SpeakSAPITTSW(int32_t flags, const TtsVoiceRecord* voice, int32_t soundDevice,
                                const char16_t* text, int32_t pieceSize, const char16_t* waveFile,
                                const int32_t* stopFlag);
