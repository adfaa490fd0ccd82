// Sending a voice message: a voice call that follows its progress by voice events, the message
// played to the voice that answers, and, when the line asks for it, the answer recorded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace voice {

class ModemCallLine;

// The session code of a line whose software signal recognition is off.
constexpr int32_t kResultNoSignalRecognition = 39;

// Calls `number` and plays `file` (a wave file, .mix list or tone) to the voice that answers, or
// runs it on the called party when it is an answering script (.kxa):
// 0 when it was heard, 1 with the session result stored (8, 39, 64, 65, 66, 67, a dial result), or
// a port code. The message's file is the session's sent file. A job that forwards a logged message
// names its record (`forwardedSerial`): that message is announced and played as the log book has
// it, and no answer is listened for after it.
int SendVoiceMessage(ModemCallLine& line, const std::string& file, std::string_view number,
                     int32_t forwardedSerial = 0);

}  // namespace voice
