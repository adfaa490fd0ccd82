// The speakerphone on an engine's line: the volumes of the line's settings (followed while the
// user talks), the keys and follow-up requests of the line window, a recording of the
// conversation, and the manual modes that take the call over.
#pragma once

#include <functional>
#include <string>

#include "kxdrv32/voice/speakerphone.h"

struct LineContext;

namespace voice {

// `takeDtmf` gives the keys the user typed (may be empty); `followedUp` is set once a follow-up
// mode took the call over (the conversation then has its own log book record).
SpeakerphoneLine EngineSpeakerphoneLine(LineContext* ctx, std::function<std::string()> takeDtmf, bool* followedUp);

}  // namespace voice
