// Telephony lines and dial strings.
#include "kxdrv32/core/modem/tapi_line.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#include "kxcore32/kxcore32.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/modem/modem_commands.h"
#include "kxdrv32/core/modem/modem_detect.h"
#include "kxdrv32/core/modem/modem_init.h"
#include "kxdrv32/core/modem/modem_port.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "platform/serial/serial_port.h"
#include "platform/telephony/telephony.h"

namespace {

constexpr size_t kNumberExamined = 255;
constexpr size_t kDialStringMax = 248;
constexpr int kSecondDialToneSeconds = 4;  // no device configuration tells another
constexpr int kDefaultPauseTicks = 36;
constexpr int kTicksPerSecond = 18;
constexpr uint32_t kMaxLinesExamined = 38;
constexpr const char* kDefaultInit = "AT&F E0 V1 Q0 &D2 S0=0";

std::atomic<uint32_t> gTapiApplication{0};
std::atomic<uint32_t> gTapiLineCount{0};

void NoLineEvents(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t) {}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A modem value as the driver keeps it: what follows a '<' is the driver's notation, not sent.
std::string ModemValue(const platform::TelephonyLine& line, const std::string& name) {
  std::string value = platform::ReadLineValue(line, name);
  if (size_t lt = value.find('<'); lt != std::string::npos) value.resize(lt);
  return value;
}

void ReadModemValues(LineContext* ctx, const platform::TelephonyLine& line) {
  TapiLineState& tapi = ctx->modem.tapi;
  tapi.deviceMatchId = platform::ReadLineValue(line, "MatchingDeviceId").substr(0, 63);
  ModemLogf(ctx, kLogEngine, "TAPI Keys: \\MDI %s \\FlowControl_Hard %s \\FlowControl_Soft %s",
            tapi.deviceMatchId.c_str(), tapi.flowControlHard.c_str(), tapi.flowControlSoft.c_str());
  tapi.distinctiveRingCommand.clear();
  for (int i = 1; i <= 4; ++i) {
    std::string value = ModemValue(line, "EnableDistinctiveRing" + std::to_string(i));
    if (value.empty()) continue;
    ModemLogf(ctx, kLogEngine, "%d: %s", i, value.c_str());
    std::string& command = tapi.distinctiveRingCommand;
    if (command.empty()) {
      command = value;
    } else if (value.size() > 2) {
      std::string part = (command.find('+') != std::string::npos ? ";" : "") + value.substr(2);
      if (command.size() + part.size() < 127) command += part;
    }
  }
  for (int i = 1; i <= 4; ++i) {
    std::string value = ModemValue(line, "EnableCallerID" + std::to_string(i));
    if (value.empty()) continue;
    ModemLogf(ctx, kLogEngine, "%d: %s", i, value.c_str());
    tapi.callerIdCommand = value;  // the last one wins
  }
  tapi.initStrings = {kDefaultInit, ""};
  for (int i = 1, next = 0; i <= 3 && next < 2; ++i) {
    std::string value = ModemValue(line, "Init" + std::to_string(i));
    if (value.empty() || SameText(value, "AT") || SameText(value, "ATZ")) continue;
    ModemLogf(ctx, kLogEngine, "%d: %s", i, value.c_str());
    if (value.back() == ';') value.pop_back();
    tapi.initStrings[static_cast<size_t>(next++)] = value.substr(0, 63);
  }
  static const char* const kSpeaker[6] = {"SpeakerMode_Off",   "SpeakerMode_On",    "SpeakerMode_Dial",
                                          "SpeakerVolume_Low", "SpeakerVolume_Med", "SpeakerVolume_High"};
  for (size_t i = 0; i < 6; ++i) tapi.speaker[i] = ModemValue(line, kSpeaker[i]).substr(0, 15);
  tapi.callSetupTimer = ModemValue(line, "CallSetupFailTimer").substr(0, 31);
}

// The modem's comma pause in ticks ("ATS8?").
int CommaPauseTicks(LineContext* ctx) {
  if (ModemDemoLine(ctx) || !ctx->modem.port) return kDefaultPauseTicks;
  int rc = ModemAsk(ctx, "ATS8?", 54, true);
  if (ModemResultFatal(rc)) return rc;
  const int seconds = rc == kModemOk ? std::atoi(ctx->modem.responseLine) : 0;
  if (int tail = ReadModemResponse(ctx, 4); ModemResultFatal(tail)) return tail;
  return seconds > 0 ? seconds * kTicksPerSecond : kDefaultPauseTicks;
}

// The number as dialling rules give it; false with the result detail set when they refuse it.
bool TranslateByRules(LineContext* ctx, const char* number, std::string* translated) {
  const auto [location, card] = ReadSetting(ctx, [](const LineSettings& s) { return std::pair{s.lineLocationId, 0}; });
  ModemLogf(ctx, kLogEngine, "~LocationID: %i, CardID: %i, Phone: %s", location, card, number);
  const platform::TelephonySettings settings = platform::LoadTelephonySettings();
  platform::TranslatedNumber out;
  const uint32_t error = platform::TranslateNumber(settings, number, location < 0 ? 0 : static_cast<uint32_t>(location),
                                                   static_cast<uint32_t>(card),
                                                   platform::kTranslateCardOverride | platform::kTranslateCancelCallWaiting,
                                                   &out);
  if (error == platform::kLineErrIniFileCorrupt) {
    // No dialling location is set up: the number is dialled as it is written.
    *translated = number;
    return true;
  }
  if (error) {
    ctx->resultDetail = error == platform::kLineErrInvalAddress       ? kDetailInvalidNumber
                        : error == platform::kLineErrInvalCountryCode ? kDetailInvalidCountryCode
                        : error == platform::kLineErrInvalCard        ? kDetailInvalidCard
                                                                      : kDetailTranslationFailed;
    if (ctx->resultDetail == kDetailTranslationFailed) ModemLogf(ctx, kLogEngine, "TapiError: 0x%06X", error & 0xFFFFFF);
    if (LineRecord* r = ctx->statusRecord) {
      std::memset(r->lastAtCommand, 0, sizeof r->lastAtCommand);
      std::strncpy(r->lastAtCommand, number, sizeof r->lastAtCommand - 1);
    }
    return false;
  }
  *translated = out.dialable;
  return true;
}

}  // namespace

int StartEngineTapi(LineContext* mainContext) {
  uint32_t lines = 0, application = 0;
  if (aInitTAPI(NoLineEvents, "KXDRV32.EXE", 0, &lines, &application) != 0) {
    if (mainContext) mainContext->resultDetail = kDetailTapiStartFailed;
    gTapiApplication = 0;
    return 1;
  }
  gTapiApplication = application;
  gTapiLineCount = lines;
  return 0;
}

std::string TapiFlowControlText(std::string_view text) {
  std::string result(text);
  if (result == "+IFC=1,1" || result == "+IFC=2,2") result += ';';
  return result;
}

int SelectTapiLine(LineContext* ctx, const char* attachedPort) {
  TapiLineState& tapi = ctx->modem.tapi;
  const std::string configured = ReadSetting(ctx, [](const LineSettings& s) { return s.modemName; });
  if (!gTapiApplication) StartEngineTapi(nullptr);
  const uint32_t room = std::min(gTapiLineCount.load() + 2, kMaxLinesExamined);
  std::vector<TapiLineInfo> lines(room);
  const uint32_t count = gTapiApplication ? aGetLinesInfo(lines.data(), room, gTapiApplication) : 0;
  const TapiLineInfo* chosen = nullptr;
  for (uint32_t i = 0; i < count && !chosen; ++i) {
    if (attachedPort && *attachedPort ? SameText(lines[i].attachedTo, attachedPort)
                                      : !configured.empty() && configured == lines[i].lineName)
      chosen = &lines[i];
  }
  const platform::TelephonySettings settings = platform::LoadTelephonySettings();
  const platform::TelephonyLine* line = nullptr;
  if (chosen)
    for (const auto& l : settings.lines)
      if (l.deviceId == chosen->deviceId) line = &l;
  if (!chosen || !line) {
    ModemLogf(ctx, kLogEngine, "TAPI Line: %s", configured.c_str());
    ctx->resultDetail = kDetailTapiLineAbsent;
    return 1;
  }
  tapi.deviceId = chosen->deviceId;
  tapi.addresses = chosen->addressCount;
  tapi.apiVersion = chosen->apiVersion;
  tapi.capabilityFlags = chosen->deviceCapabilities;
  tapi.mediaModes = chosen->mediaModes;
  tapi.bearerModes = chosen->bearerModes;
  tapi.maxRate = chosen->maxRate;
  tapi.permanentLineId = chosen->permanentLineId;
  tapi.lineName = chosen->lineName;
  tapi.registryKey = chosen->registryKey;
  tapi.attachedPort = chosen->attachedTo;
  tapi.device = line->device;
  tapi.lineHandle = 0;
  tapi.callHandle = 0;
  ctx->modem.tapiLineName = tapi.lineName;
  ModemLogf(ctx, kLogEngine, "TAPI Line: %s", tapi.lineName.c_str());
  tapi.flowControlSoft = TapiFlowControlText(chosen->flowControlSoft);
  tapi.flowControlHard = TapiFlowControlText(chosen->flowControlHard);
  ReadModemValues(ctx, *line);
  return 0;
}

int OpenTapiLine(LineContext* ctx) {
  TapiLineState& tapi = ctx->modem.tapi;
  if (tapi.lineHandle) {
    ModemLogf(ctx, kLogEngine, "TAPI Line: %s", tapi.lineName.c_str());
    return 0;
  }
  if (SelectTapiLine(ctx, nullptr) != 0) return 1;
  LogText(ctx, "Tapi:Open Line");
  if (tapi.device.empty()) {
    ctx->resultDetail = kDetailTapiLineNotOpened;
    return 1;
  }
  tapi.lineHandle = tapi.deviceId + 1;
  return 0;
}

int TapiMakeCall(LineContext* ctx) {
  ctx->resultDetail = 0;
  if (OpenTapiLine(ctx) != 0) return 1;
  LogText(ctx, "Tapi:Make Call");
  // A pass-through call of the stand-in is its modem device itself: it exists at once.
  ctx->modem.tapi.callHandle = ctx->modem.tapi.lineHandle.load();
  return WaitTapiCallHandle(ctx, 450) ? 0 : 1;
}

uint32_t WaitTapiCallHandle(LineContext* ctx, int ticks) {
  TapiLineState& tapi = ctx->modem.tapi;
  const uint32_t start = ModemTickCount();
  while (!tapi.callHandle) {
    if (!tapi.lineHandle) {
      ctx->resultDetail = kDetailTapiCallFailed;
      break;
    }
    if (ctx->requestWord != kRequestNone) {
      ctx->resultDetail = kDetailStopped;
      break;
    }
    if (ticks && !TicksRunning(start, ticks)) {
      ctx->resultDetail = kDetailTapiCallFailed;
      break;
    }
    ModemSleepMs(55);
  }
  return tapi.callHandle;
}

int OpenTapiCallPort(LineContext* ctx) {
  TapiLineState& tapi = ctx->modem.tapi;
  if (!tapi.callHandle) {
    ctx->resultDetail = kDetailTapiCallFailed;
    return kPortOpenFailed;
  }
  int error = 0;
  ctx->modem.tapiPort = platform::OpenSerialDevice(tapi.device, &error);
  if (!ctx->modem.tapiPort) {
    ModemLogf(ctx, kLogEngine, "%s: %s", tapi.device.c_str(), std::strerror(-error));
    ctx->resultDetail = kDetailPortNotOpened;
    return kPortOpenFailed;
  }
  return kModemOk;
}

void CloseTapiLine(LineContext* ctx) {
  TapiLineState& tapi = ctx->modem.tapi;
  if (ctx->modem.port == ctx->modem.tapiPort.get()) CloseModemPort(ctx);
  ctx->modem.tapiPort.reset();
  tapi.callHandle = 0;
  tapi.offeredCall = 0;
  tapi.lineHandle = 0;
  tapi.waiting = 0;
}

int WaitForTapiCall(LineContext* ctx) {
  if (ModemDemoLine(ctx)) return 0;
  TapiLineState& tapi = ctx->modem.tapi;
  tapi.offeredCall = 0;
  if (OpenTapiLine(ctx) != 0) return 1;
  tapi.waiting = 1;
  ctx->resultDetail = 0;
  WaitTapiCallHandle(ctx, 0);
  SetStatusText(ctx, "");
  if (ctx->resultDetail != 0 && ctx->resultDetail != kDetailStopped) return 1;

  int request = ctx->requestWord;
  if (request == kRequestEndWait) request = kRequestStopJob;
  switch (request) {
    case kRequestNone:
    case kRequestAnswerNow:
      ctx->noAbort = 0;
      ctx->requestWord = kRequestNone;
      ctx->resultDetail = 0;
      if (!tapi.callHandle && TapiMakeCall(ctx) != 0) return 1;
      if (OpenModemPort(ctx, 0) != kModemOk) return 1;
      ctx->ringCount = ctx->ringsToAnswer.load();
      ctx->modem.setup.readyMark = kReadyAfterTapiCall;
      return 0;
    case kRequestMissedCall:
      ctx->requestWord = kRequestNone;
      if (tapi.rejected) return kModemAborted;
      ctx->resultDetail = kDetailCallMissed;
      return 1;
    case kRequestReinitModem:
      ctx->requestWord = kRequestNone;
      ctx->resultDetail = 0;
      CloseTapiLine(ctx);
      ctx->modem.setup.lineBreakMark = 1;
      return 3;
    case kRequestTapiClosed:
      ctx->requestWord = kRequestNone;
      CloseTapiLine(ctx);
      ctx->resultDetail = kDetailTapiCallFailed;
      return 1;
    default:
      if (ctx->requestWord == kRequestEndWait) CloseTapiLine(ctx);
      ctx->resultDetail = 0;
      return 3;
  }
}

int PrepareDialString(LineContext* ctx, std::string* dialString, const char* number) {
  const auto [waitChars, showFull] = ReadSetting(ctx, [](const LineSettings& s) {
    return std::tuple{s.waitDialtoneChars, s.showFullNumber};
  });
  std::string source;
  if (ctx->session.translateNumber) {
    if (!TranslateByRules(ctx, number, &source)) return 1;
  } else {
    for (size_t i = 0; number[i] && i < kNumberExamined; ++i)
      if (!std::strchr(" ()-", number[i])) source += number[i];
  }

  const int pauseTicks = source.find('$') != std::string::npos ? CommaPauseTicks(ctx) : kDefaultPauseTicks;
  if (pauseTicks < 0) return pauseTicks;
  ctx->faxSession.DialPauseTicks = pauseTicks;

  // Only dialling characters reach the dial command, so no number can carry commands of its own.
  std::string dial;
  size_t dropped = 0;
  for (char c : source) {
    if (dial.size() >= kDialStringMax) break;
    if (c == ' ') continue;
    if (c == '$') {
      dial.append(static_cast<size_t>(std::max(1, kSecondDialToneSeconds * kTicksPerSecond / pauseTicks)), ',');
    } else if (c == 'W' || c == 'w') {
      for (char w : waitChars)
        if (IsDialCharacter(w)) dial += w;
    } else if (IsDialCharacter(c)) {
      dial += c;
    } else {
      ++dropped;
    }
  }
  if (dial.size() > kDialStringMax) dial.resize(kDialStringMax);
  if (dropped) ModemLogf(ctx, kLogEngine, "%zu characters dropped from the number", dropped);

  ctx->session.dialNumber = dial;
  if (LineRecord* r = ctx->statusRecord) {
    const std::string shown = showFull ? dial : std::string(number);
    std::memset(r->phoneNumber, 0, sizeof r->phoneNumber);
    std::memcpy(r->phoneNumber, shown.data(), std::min(shown.size(), sizeof r->phoneNumber - 1));
  }
  *dialString = std::move(dial);
  return kModemOk;
}
