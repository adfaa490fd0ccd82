// The call settings of a line, taken from its settings when a session starts.
#pragma once

#include "kxdrv32/voice/answer_session.h"
#include "kxdrv32/voice/aon_answer.h"
#include "kxdrv32/voice/call_placement.h"
#include "kxdrv32/voice/voice_line.h"
#include "kxdrv32/voice/wait_for_call.h"

struct LineSettings;
struct EngineSettings;

namespace voice {

DialSettings LoadDialSettings(const LineSettings& line);
WaitSettings LoadWaitSettings(const LineSettings& line, const EngineSettings& engine);
// The modem's own caller-ID line (its keyword and the character the number follows), by its
// voice profile.
void TakeProfileCallerIdFormat(const ChipProfile& chip, CallerIdFormat& format);
// The voice settings of a line whose modem has the chip code `chipCode`.
VoiceSettings LoadVoiceSettings(const LineSettings& line, int32_t chipCode);
// The line's settings of the answering machine.
AnswerMachineSettings LoadAnswerMachineSettings(const LineSettings& line, const EngineSettings& engine);
// The AON keys of the line (the voice profile's texts and flags come with the profile).
AonSettings LoadAonSettings(const LineSettings& line);

}  // namespace voice
