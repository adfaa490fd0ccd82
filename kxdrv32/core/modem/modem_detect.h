// Finding out what modem is on a line: the fax class probes with their capability ranges, the
// identification that maps the modem's answers to a voice chipset profile, the caller-ID limits
// written for the settings dialogs, and the short reset and clock set-up of memory modems.
//
// Only the line's own thread runs these. kModemAborted is always passed on.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "kxdrv32/core/modem/modem_state.h"

struct LineContext;

// Chipset profile ids the identification gives.
enum ModemProfileId : int {
  kProfileNone = 0,
  kProfileCirrus1414 = 1,
  kProfileCirrus9624 = 2,
  kProfileCirrusNotPci = 3,
  kProfileCirrusPci = 4,
  kProfileSportsterVoice = 16,
  kProfileSportsterVi = 17,
  kProfileInpro = 32,
  kProfileRockwell = 48,
  kProfileRockwellIs101 = 50,
  kProfileDavicom = 51,
  kProfilePctel = 52,
  kProfileRockwellV253 = 54,
  kProfileSt = 55,
  kProfileRockwellVariant3 = 56,
  kProfileSmartLink = 57,
  kProfileRockwellV253b = 58,
  kProfileKeltoVoice3 = 64,
  kProfileKeltoVoice40 = 65,
  kProfileCourier = 80,
  kProfileHtsExpress = 81,
  kProfileAvc56k = 83,
  kProfileLucentIs101 = 96,
  kProfileLucentV253 = 97,
  kProfileAgereV253 = 98,
  kProfileAgereNoSpeakerphone = 99,
  kProfileLucentV253b = 100,
  kProfileMotorolaSm56 = 112,
  kProfileCreative = 128,
  kProfileGtwV253 = 145,
  kProfileGsm = kChipGsm,
};

// The identification of a modem that never stops answering.
constexpr int kModemEndlessAnswer = -3;

// USROption bits of a memory modem.
constexpr uint32_t kUsrMemoryModem = 0x80000000u;
constexpr uint32_t kUsrMemoryModemSecond = 0x10000000u;
constexpr uint32_t kUsrMemoryDefault = 3356;

// --- Class probes ---
// Probes class code 1..5 (4 is Class 1.0, 5 Class 2.1) and returns it, or the probe's negative
// result; other codes come back unchanged. The demo line probes nothing.
int ProbeFaxClass(LineContext* ctx, int faxClass);
// 0, kPortOpenFailed (result detail 6: the class was refused) or a negative result.
int ProbeClass1(LineContext* ctx);
int ProbeClass2(LineContext* ctx);
int ProbeClass20(LineContext* ctx);
int ProbeClass21(LineContext* ctx);
// "AT+FRM=?" or "AT+FTM=?": the highest modulation code 0 (2400) .. 5 (14400), or a negative result.
int QueryMaxModulation(LineContext* ctx, const char* command);
// One comma-separated field of a capability answer: the value is the last decimal digit seen (a
// range 0-5 gives 5, a list 0,1 gives 1). Returns the position after the field's comma.
const char* ParseRangeMax(const char* text, int* value);
// As ParseRangeMax, with hexadecimal digits inside parentheses (a range 0-D gives 13).
const char* ParseRangeMaxHex(const char* text, int* value);

// --- Identification ---
// The chipset profile id (0 when none), kModemEndlessAnswer, or a negative result. The voice mode
// is 8 when the modem lists class 8, 80 when it lists 80 but not 8, else 0.
int IdentifyModem(LineContext* ctx, int voiceMode);
// "AT#CLS=8" and "AT#VLS=?": 0 with the first answer line in `text`, the refusal of "AT#CLS=8",
// kModemRejected when "AT#VLS=?" lists nothing (a bare OK or ERROR), or kModemAborted.
int ProbeHashVoice(LineContext* ctx, char* text, size_t size);
// "AT+VDR=?": sets the voice-receive capability; 0 or kModemAborted.
int ProbeVoiceReceive(LineContext* ctx);
// Works out and writes CallerIdLimitations and DistinctiveRingLimitations; 0 or kModemAborted.
int ReportCallerIdLimits(LineContext* ctx, int profileId);

// --- Short set-ups ---
// The short reset: "AT", then "ATQ0V1E0&D2". 0, kModemPortError or kModemAborted.
int ModemBasicSetup(LineContext* ctx);
// Day of the week, hour and minute for a memory modem. 0 or kModemAborted.
int SetModemClock(LineContext* ctx);
// Basic set-up, data class, clock and ring cadence; the first nonzero result.
int PrepareMemoryModem(LineContext* ctx);

// --- Exchanges the set-up steps share ---
// Sends the command and reads its first answer within `ticks`; an echo of the command, or a RING
// when `skipRing`, is read past once. 0 or the read's result.
int ModemAsk(LineContext* ctx, const char* command, int ticks, bool skipRing = true);
// The last response line is exactly the text, begins with it, or holds it.
bool ResponseIs(const LineContext* ctx, std::string_view text);
bool ResponseStarts(const LineContext* ctx, std::string_view text);
bool ResponseHas(const LineContext* ctx, std::string_view text);
// The last response line is the modem's echo of the command.
bool ResponseEchoes(const LineContext* ctx, std::string_view command);
// Reads up to `maxLines` answer lines of `ticks` each, handing each to `onLine`, until "OK" or
// "ERROR" (also handed on). 0 at the final line or the limit; a failed read gives its result.
int ReadAnswerLines(LineContext* ctx, int maxLines, int ticks, const std::function<void(std::string_view)>& onLine);
// The line's modem is reached through a telephony line, not a COM port.
bool ModemOnTapiLine(const LineContext* ctx);
// The status code of the line record.
void SetModemStatus(LineContext* ctx, int code);
