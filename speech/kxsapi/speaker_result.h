// What a speaker's exit status says. A program's exit status keeps only the low 8 bits of its
// result, so the callers that start kxsapi or kxsapiw and wait for it read the result back here.
#pragma once

#include <cstdint>

#include "speech/kxsapid/kxsapid.h"

// The speakers' own results, besides the speech library's.
inline constexpr int32_t kSpeakerNoText = -1;         // no text was given
inline constexpr int32_t kSpeakerNoSettings = -2;     // the settings file does not exist
inline constexpr int32_t kSpeakerCrashed = -11;       // the program crashed; the crash log has the entry

// The result a speaker ended with, from its exit status (0..255). Statuses of the speakers' and
// the library's own results give those results; any other non-zero status (the low bits of an
// engine's error) gives status - 256, a negative result that no own code shares.
inline int32_t SpeakerResultOfExitStatus(int status) {
    static constexpr int32_t kKnown[] = {
        kTtsOk, kSpeakerNoText, kSpeakerNoSettings, kSpeakerCrashed, kTtsNoSapi4Enumerator, kTtsNoSapi4Enumeration,
        kTtsNoSapi4Modes, kTtsNoSapi4Engine, kTtsTextFileNotOpened, kTtsNoSapi4Finder, kTtsSapi4FinderFoundNone,
        kTtsNoFileDestination, kTtsFileDestinationRefused, kTtsWaveFileNotSet, kTtsNoSoundDevice,
        kTtsSoundDeviceRefused, kTtsNoNotification, kTtsStopped,
    };
    for (int32_t code : kKnown)
        if ((code & 0xFF) == (status & 0xFF)) return code;
    return (status & 0xFF) - 256;
}
