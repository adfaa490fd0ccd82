// A call changes its nature: voice mode once per call, the line device and gains prepared for
// voice work, the switch back to the session's fax class in the chipset's own command form, and
// the dial rules that tell when a number dialled on the line is complete.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace voice {

struct VoiceLine;

// 0, 1 with result 7 when the modem refuses voice mode, or a port code.
int EnterVoiceClass(VoiceLine& v);

// Flags of PrepareVoiceLine.
constexpr int kPrepareEnterVoice = 0x2;
constexpr int kPrepareGains = 0x4;
constexpr int kPreparePortSpeed = 0x1;
constexpr int kPrepareLineDevice = 0x4000;
// 0, 1 with result 80, 81 or 82, or a port code.
int PrepareVoiceLine(VoiceLine& v, int flags);

// A gain command of the profile with the level (81 when refused), and the two select commands of
// the loaded format row for recording or playing (80 when refused, or when the modem does not offer
// the format): 0, 1 with the session result, or a port code. Empty texts are not sent.
int SendVoiceGain(VoiceLine& v, const char* format, int32_t level);
int SendFormatSelect(VoiceLine& v, bool record);
// Logs the device and sends its command for the direction (82 when refused).
int SelectVoiceDevice(VoiceLine& v, int32_t device, bool record);

// The command that switches the modem from voice mode to the session's fax class.
std::string FaxClassCommand(const VoiceLine& v);
// 0; -11111 with result 6 when the modem refuses; a port code; outside voice mode the probe's.
int SelectFaxClass(VoiceLine& v);

// True when the rule (as read from a line of DialRules.ini) accepts the number as complete.
std::string DialRuleOf(std::string_view line);
bool DialRuleAccepts(std::string_view rule, std::string_view number);
// 1 when the line's dialled digits are a complete number by DialRules.ini, else 0.
int DialRulesMatch(VoiceLine& v);

}  // namespace voice
