// Initialisation, preparing to wait, and the voice command set of the line's chipset.
#include "kxdrv32/core/modem/modem_init.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "kxcore32/kxcore32.h"
#include "kxdrv32/core/line_context.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/modem/modem_commands.h"
#include "kxdrv32/core/modem/modem_detect.h"
#include "kxdrv32/core/modem/modem_port.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/settings_writers.h"

namespace {

constexpr int kClassListTicks = 162;
constexpr int kInitSpeed = 300;
// S7 is a one-byte register on Hayes modems, so the cap of 250 keeps the value within its 255.
constexpr int kMaxConnectSeconds = 250;
// Below this no S7 is sent at all and the modem keeps the time-out it has.
constexpr int kMinConnectSeconds = 7;
// These three limits are in engine ticks of about 55 ms, and all count from the start of the
// catch.
constexpr int kCallerIdCatchTicks = 20;      // 1100 ms
constexpr int kCallerIdCatchLongTicks = 27;  // 1500 ms
constexpr int kEarlyRingTicks = 13;          // 700 ms

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }


// The class code with its variant: Class 1.0 and Class 2.1 have codes of their own.
int CompletedClass(const LineContext* ctx, int faxClass) {
  if (faxClass == kClass1 && ctx->faxSession.Class10) return kClass10;
  if (faxClass == kClass20 && ctx->modem.setup.class21) return kClass21;
  return faxClass;
}

// The status block every start of work puts the line record in.
void ResetRecordStatus(LineContext* ctx, bool setStatus) {
  LineRecord* r = ctx->statusRecord;
  if (!r) return;
  r->lineState = kLineStateModemInit;
  if (setStatus) r->statusCode = kStatusInitStarted;
  r->pageNumber = r->pageCount = r->pageLines = 0;
  r->speed = kInitSpeed;
  r->resolutionFlags = ctx->faxSession.ResolutionCode;
  r->jobTime = 0;
  r->faxSessionFlag = 0;
  std::memset(r->documentName, 0, sizeof r->documentName);
}

// What the "AT+FCLASS=?" answer lists: the flags, the class to work in and the voice mode.
struct ClassList {
  // The flags collect every class listed, while the selected class is just the preferred one; 0
  // means no fax class was found.
  int32_t flags = 0;
  int selected = 0;
  int voiceMode = 0;
};

// Splits the answer at blanks, commas, brackets, hyphens and line ends. Class 1 or 1.x wins
// wherever it stands, then 2, and a 2.x is taken only while nothing is selected. "(0,1,1.0,2,8)"
// sets the bits of 1, 1.0 and 2, selects class 1 and gives voice mode 8.
ClassList ParseClassList(std::string_view answer) {
  ClassList list;
  std::string token;
  auto take = [&] {
    if (token.empty()) return;
    if (token == "1") {
      list.flags |= kFaxClass1Bit;
      list.selected = kClass1;
    } else if (token.size() > 2 && token.substr(0, 2) == "1.") {
      list.flags |= kFaxClass10Bit;
      list.selected = kClass1;
    } else if (token == "2") {
      list.flags |= kFaxClass2Bit;
      // Class 2 replaces a 2.0 or 2.1 listed before it, but not class 1.
      if (list.selected != kClass1) list.selected = kClass2;
    } else if (token == "2.1") {
      // Tested before the "2." prefix below, which would otherwise take 2.1 for 2.0.
      list.flags |= kFaxClass21Bits;
      if (!list.selected) list.selected = kClass21;
    } else if (token.size() > 2 && token.substr(0, 2) == "2.") {
      list.flags |= kFaxClass20Bit;
      if (!list.selected) list.selected = kClass20;
    } else if (token == "8") {
      list.voiceMode = 8;
    } else if (token == "80") {
      // Mode 8 is preferred over 80 in whichever order the two are listed.
      if (list.voiceMode != 8) list.voiceMode = 80;
    }
    token.clear();
  };
  for (char c : answer) {
    if (std::strchr(" ,-()\r\n", c))
      take();
    else
      token += c;
  }
  // The last token has no separator after it when the answer ends in a digit, so it is taken here.
  take();
  return list;
}

// Which classes the modem has: the flags go to the settings, and a class of -1 becomes the one
// found. The voice mode for the identification.
int DetectFaxClasses(LineContext* ctx, int* faxClass, int* voiceMode) {
  // Cleared first, so a variant found by an earlier detection cannot colour the class completed at
  // the end.
  ctx->faxSession.Class10 = 0;
  ctx->modem.setup.class21 = 0;
  SetModemStatus(ctx, kStatusClassDetection);
  if (int rc = ModemCommand(ctx, "AT+FCLASS=?"); rc != 0) return rc;
  int rc = ReadModemResponse(ctx, kClassListTicks);
  if (ModemResultFatal(rc)) return rc;
  // A modem that still echoes returns the command as its first line, so the answer is the line
  // after it.
  if (ResponseEchoes(ctx, "AT+FCLASS=?") && ModemResultFatal(rc = ReadModemResponse(ctx, kClassListTicks))) return rc;
  // A time-out or other result that is not fatal gives an empty answer, which parses to no fax
  // class and no voice mode.
  const std::string answer = rc == kModemOk ? ctx->modem.responseLine : "";
  if (LineRecord* r = ctx->statusRecord) {
    std::memset(r->modemIdAnswer5, 0, sizeof r->modemIdAnswer5);
    // The copy stops one byte short of the field, so the zero left by the memset always ends the
    // text.
    std::memcpy(r->modemIdAnswer5, answer.data(), std::min(answer.size(), sizeof r->modemIdAnswer5 - 1));
  }
  {
    std::lock_guard lock(ctx->textsLock);
    ctx->modemIdTexts[4] = answer;
  }
  ClassList list = ParseClassList(answer);
  // The class list is one line; this reads on briefly for the result line that follows it, so that
  // it is not taken as the answer to the next command.
  if (ModemResultFatal(rc = ReadModemResponse(ctx, 3))) return rc;

  if (list.selected == kClass21) {
    // The rest of the code works with 2.1 as class 2.0 plus a flag; CompletedClass joins the two
    // again.
    list.selected = kClass20;
    ctx->modem.setup.class21 = 1;
  }
  // A listed 1.x is not enough for Class 1.0: the modem must also accept the V.34 command. If it
  // refuses, the class stays plain 1 and only the flag bit records 1.x.
  if (list.selected && (list.flags & kFaxClass10Bit)) {
    rc = ModemAsk(ctx, "AT+F34=", kClassListTicks, true);
    if (ModemResultFatal(rc)) return rc;
    if (rc == kModemOk && ResponseIs(ctx, "OK")) {
      if (ModemResultFatal(rc = ReadModemResponse(ctx, 18))) return rc;
      list.flags |= kFaxClassV34Bit;
      list.selected = kClass1;
      ctx->faxSession.Class10 = 1;
    }
  }
  ctx->enableFaxClass = list.flags;
  SaveEnableFaxClass(ctx);
  if (int s = SleepTicksOrHangUp(ctx, 2); s != 0) return s;
  // Drops late lines after the two-tick rest, so the next command does not read them as its own
  // answer.
  PurgeModemInput(ctx);
  if (*faxClass == kDetect) *faxClass = list.selected;
  if (LineRecord* r = ctx->statusRecord) r->faxClass = CompletedClass(ctx, *faxClass);
  *voiceMode = list.voiceMode;
  return kModemOk;
}

// The speaker and connection time-out text of the initialisation ("M1L2S7=60"), empty for none.
std::string SpeakerCommand(LineContext* ctx) {
  // The four settings are read in one go, so they belong to the same state of the settings.
  const auto [volume, offAfterConnect, waitAnswer, waitConnect] = ReadSetting(ctx, [](const LineSettings& s) {
    return std::tuple{s.speakerVolume, s.speakerOffAfterConnect, s.waitAnswer, s.waitConnect};
  });
  // A copy, so the Hayes defaults filled in below do not end up in the line's driver strings.
  std::array<std::string, 6> speaker = ctx->modem.tapi.speaker;
  if (!ModemOnTapiLine(ctx)) {
    // A COM port has no modem driver strings: the commands every Hayes modem knows.
    static const std::array<std::string, 6> kHayes = {"M0", "M2", "M1", "L1", "L2", "L3"};
    for (size_t i = 0; i < speaker.size(); ++i)
      if (speaker[i].empty()) speaker[i] = kHayes[i];
  }
  std::string text;
  if (volume == 0) {
    text = speaker[0] + speaker[3];
  } else {
    // Entries 0 to 2 are speaker off, on throughout and on until connection; 3 to 5 are the
    // volumes. Volume 2 with off-after-connect takes entries 2 and 4, and waits of 45 and 60
    // seconds add the longer, giving "M1L2S7=60" on a COM port.
    text = offAfterConnect ? speaker[2] : speaker[1];
    // The clamp keeps the index within 3 to 5 for a volume setting out of range.
    text += speaker[2 + std::clamp(volume, 1, 3)];
  }
  const int seconds = std::min(std::max(waitAnswer, waitConnect), kMaxConnectSeconds);
  // On a telephony line S7 is sent only if the driver's own call set-up string uses that register.
  if (seconds >= kMinConnectSeconds && (!ModemOnTapiLine(ctx) || Contains(ctx->modem.tapi.callSetupTimer, "S7"))) {
    char s7[16];
    std::snprintf(s7, sizeof s7, "S7=%d", seconds);
    text += s7;
  }
  return text;
}

// The rings of a call were counted before the initialisation: its caller ID may still be on the
// way. Lines are read for a second or so; the first caller ID or telephone event ends the catch.
int CatchCallerId(LineContext* ctx) {
  const uint32_t start = ModemTickCount();
  int limit = kCallerIdCatchTicks;
  while (TicksRunning(start, limit)) {
    int rc = ReadModemResponse(ctx, 1);
    if (ModemResultFatal(rc)) return rc;
    if (rc != kModemOk || !ctx->modem.responseLine[0]) continue;
    const char* line = ctx->modem.responseLine;
    // A ring this early means caller ID may follow later, so the limit grows from 20 to 27 ticks,
    // still counted from the start and not from the ring.
    if (ResponseIs(ctx, "RING") && TicksSince(start) < kEarlyRingTicks) limit = kCallerIdCatchLongTicks;
    if (ctx->modem.monitorMode && gModemCalls.parseLineEvent &&
        (ResponseStarts(ctx, "PULSE") || ResponseStarts(ctx, "TONE") || ResponseStarts(ctx, "OFHK") ||
         ResponseStarts(ctx, "ONHK"))) {
      return gModemCalls.parseLineEvent(ctx, line) == kModemAborted ? kModemAborted : kModemOk;
    }
    if (gModemCalls.parseCallerIdText && gModemCalls.parseCallerIdText(ctx, line)) {
      return ReadModemResponse(ctx, 1) == kModemAborted ? kModemAborted : kModemOk;
    }
  }
  return kModemOk;
}

// The chipset families the log names; the profile table has the exact chip.
const char* FamilyName(int profileId) {
  switch (profileId) {
    case 1: case 2: case 3: case 4: return "Cirrus Logic";
    case 16: case 17: return "US Robotics";
    case 48: case 50: case 54: case 56: case 58: return "Rockwell";
    case 51: return "Davicom";
    case 52: return "PCTel";
    case 55: return "STMicroelectronics";
    case 57: return "Smart Link";
    case 96: case 97: case 98: case 99: case 100: return "Lucent/Agere";
    case 112: return "Motorola";
    case 128: return "Creative";
    case 145: return "Broadcom";
    case 160: return "GSM";
    default: return nullptr;
  }
}

}  // namespace

int ModemInitCommands(LineContext* ctx, int faxClass, int profileId, int pause) {
  ModemState& m = ctx->modem;
  if (ctx->ringCount == 0) SetModemStatus(ctx, kStatusInitString);
  // The catch runs before the first command is written, while the modem's input still belongs to
  // the incoming call.
  if (ctx->ringCount > 0 && gModemCalls.callerIdCatchWanted && gModemCalls.callerIdCatchWanted(ctx)) {
    if (int rc = CatchCallerId(ctx); ModemResultFatal(rc)) return rc;
    if (gModemCalls.callerIdAfterCatch && gModemCalls.callerIdAfterCatch(ctx) == kModemAborted) return kModemAborted;
  }
  auto rest = [&] { return pause ? SleepTicksOrHangUp(ctx, 2) : kModemOk; };

  // Result codes on, as words, echo off, and hang-up when DTR drops. The response checks compare
  // words such as "OK", so V1 has to come first.
  std::string init = "ATQ0V1E0&D2";
  // A negative id means the chipset is still to be detected, and only the basic string is sent.
  // Detection leaves chipCodeInUse at 0 or more, so PrepareWaiting later sends the full set.
  if (profileId >= 0) {
    const auto [dialTone, busyOff] =
        ReadSetting(ctx, [](const LineSettings& s) { return std::pair{s.dialTone != 0, s.busyOff != 0}; });
    // X4 reports both dial tone and busy, X2 dial tone only, X3 busy only and X1 neither. Dial
    // tone on with busyOff set gives X2.
    init += dialTone ? (busyOff ? "X2" : "X4") : (busyOff ? "X1" : "X3");
    // S0=0 turns off the modem's own answering, so the program decides when to pick up.
    init += "S0=0";
  }
  if (int rc = ModemCommandOk(ctx, init.c_str()); rc != 0) return rc;
  if (int rc = rest(); rc != 0) return rc;

  if (profileId >= 0) {
    std::string speaker = SpeakerCommand(ctx);
    if (!speaker.empty()) {
      int rc = ModemCommandOk(ctx, ("AT" + speaker).c_str());
      // Speaker commands are a convenience: a refusal is passed over and only an abort ends the
      // initialisation.
      if (rc == kModemAborted) return rc;
      if (rc == kModemOk && (rc = rest()) != 0) return rc;
    }
  }
  m.logSuppressed = 0;
  if (faxClass == kClassVoiceOnly || profileId < 0) return kModemOk;

  std::string extra = ReadSetting(ctx, [](const LineSettings& s) { return s.initString; });
  if (!extra.empty()) {
    SetModemStatus(ctx, kStatusAdditionalInit);
    LogText(ctx, "Additional initialization string:");
    // Unlike the speaker text, the user's own string must be accepted. Any failure except an abort
    // becomes kPortOpenFailed with a detail code that tells the cause.
    if (int rc = ModemCommandOk(ctx, extra.c_str()); rc != 0) {
      if (rc == kModemAborted) return rc;
      ctx->resultDetail = kDetailInitStringRefused;
      return kPortOpenFailed;
    }
    if (int rc = rest(); rc != 0) return rc;
  }
  return kModemOk;
}

int LoadVoiceCommandSet(LineContext* ctx, bool atInitialisation) {
  ModemState& m = ctx->modem;
  // Zero-filled, so the profile fields read as empty when no profile is loaded. The profile
  // reference below points into this buffer, which must therefore live until the end of the
  // method.
  std::vector<uint8_t> buffer(kChipProfileMaxBytes, 0);
  const int id = ctx->chipCodeInUse;
  // Id 0, meaning no voice chip, is never looked up.
  const bool known = id > 0 && GetChipParam(id, buffer.data()) != 0;
  const auto& profile = *reinterpret_cast<const ChipProfile*>(buffer.data());
  if (known) ModemLogf(ctx, kLogEngine, "Table type: %.40s", profile.name);

  // Flow control and reset settings of a chipset are applied only on a line with voice. An unknown
  // id is also cleared here, which then restricts the answer modes below.
  if (ctx->voiceFlag) {
    if (const char* family = FamilyName(id); family && known) ModemLogf(ctx, kLogEngine, "%s", family);
    switch (id) {
      case kProfileDavicom:
        m.speedLock = 1;
        ctx->session.modemResetCommand = "AT&F";
        break;
      case kProfileRockwellV253:
      case kProfileHtsExpress: m.flowControlMode = 3; break;
      case kProfileSt:
      case kProfileSmartLink:
      case kProfileRockwellV253b: m.flowControlMode = 2; break;
      default: break;
    }
    if (!known) {
      LogText(ctx, "VOICE CHIP NOT DETECTED");
      ctx->chipCodeInUse = 0;
    }
  }
  // The DLE letters of the chipset are what the event reader knows the modem by.
  m.dleLetters.fill(0);
  if (known && ctx->chipCodeInUse) std::memcpy(m.dleLetters.data(), profile.dleLetters, m.dleLetters.size());
  if (gModemCalls.loadVoiceProfile) gModemCalls.loadVoiceProfile(ctx, atInitialisation);

  // Reads the context again instead of the local id, because the code may have been cleared above.
  if (ctx->chipCodeInUse == 0) {
    // Without a voice chip only the fax answer modes stay.
    std::lock_guard lock(ctx->settingsLock);
    // Keeps bits 0x20 and 0x40: a mode of 0x63 becomes 0x60, and 0x03 becomes 0.
    for (int32_t& mode : ctx->settings.answerMode) mode &= 0x60;
  }
  return kModemOk;
}

int InitializeModem(LineContext* ctx, int faxClass, int profileId) {
  ModemState& m = ctx->modem;
  SetStatusText(ctx, "Инициализация");
  m.setup.sessionStartTick = ModemTickCount();
  // The remote id is a fixed-width field padded with blanks, with its terminating zero after the
  // last position.
  std::memset(ctx->faxSession.RemoteId, ' ', fax::kStationIdLength);
  ctx->faxSession.RemoteId[fax::kStationIdLength] = 0;
  if (ModemDemoLine(ctx)) return kClass1;

  if (LineRecord* r = ctx->statusRecord) {
    r->modemIdCode = 0;
    std::memset(r->modemIdAnswers, 0, sizeof r->modemIdAnswers);
    std::memset(r->modemIdAnswer5, 0, sizeof r->modemIdAnswer5);
  }
  int profile = profileId;
  // The steps run in a lambda so that each early return still reaches the clean-up and the record
  // update below.
  auto run = [&]() -> int {
    if (int rc = ModemSetPortSpeed(ctx, m.portSpeed, 0, m.portSettings.ctsFlow); rc != 0) return rc;
    if (LineRecord* r = ctx->statusRecord) r->detectionResult = r->faxClass = 0;
    SetModemStatus(ctx, kStatusPortSpeedSet);
    // A ready mark says the modem was left in a known state, so the basic setup is skipped.
    if (!m.setup.readyMark && !ModemOnTapiLine(ctx))
      if (int rc = ModemBasicSetup(ctx); rc != 0) return rc;
    if (int rc = ModemInitCommands(ctx, faxClass, profile, 1); rc != 0) return rc;

    bool detect = faxClass == kDetect || profile < 0;
    // Data mode needs no class detection, but an unknown chipset still does, since its
    // identification uses the voice mode found there. A refused command is not an error.
    if (faxClass == kClassNone) {
      int rc = ModemAsk(ctx, "AT+FCLASS=0", 72, true);
      if (ModemResultFatal(rc)) return rc;
      if (int s = SleepTicksOrHangUp(ctx, 2); s != 0) return s;
      detect = profile < 0;
    }
    if (detect) {
      int voiceMode = 0;
      // Replaces a faxClass of -1 with the class found; the code after the lambda reads the same
      // variable.
      if (int rc = DetectFaxClasses(ctx, &faxClass, &voiceMode); rc != 0) return rc;
      if (profile < 0) {
        int found = IdentifyModem(ctx, voiceMode);
        if (ModemResultFatal(found)) return found;
        profile = std::max(found, 0);  // a modem that would not say counts as one without voice
        ctx->chipCodeInUse = profile;
        if (LineRecord* r = ctx->statusRecord) r->modemIdCode = static_cast<int16_t>(profile ? profile : kChipNotDetected);
      } else {
        ctx->chipCodeInUse = profile;  // the classes were detected; the chip is the line's own
      }
      SetModemStatus(ctx, kStatusDetectionDone);
    } else {
      ctx->chipCodeInUse = profile;
    }
    return LoadVoiceCommandSet(ctx, true);
  };

  int rc = run();
  if (rc != kModemOk) {
    if (!ctx->noAbort) {
      // After an abort or an output time-out no hang-up is tried. While aborts are held off the
      // whole clean-up is skipped.
      if (rc != kModemOutputTimeout && rc != kModemAborted && gModemCalls.hangUp) gModemCalls.hangUp(ctx);
      // Without the mark the next initialisation goes through the basic setup again.
      m.setup.readyMark = 0;
    }
  }
  const int completed = CompletedClass(ctx, faxClass);
  if (LineRecord* r = ctx->statusRecord) {
    // Written on failure as well, so the record shows how far the class and chipset were settled.
    r->faxClass = completed;
    r->detectionResult = profile;
  }
  SetStatusText(ctx, "");
  return rc != kModemOk ? rc : completed;
}

int ModemInitialize(LineContext* ctx, int faxClass, int profileId) {
  // The reset must come first, because the initialisation fills in fields of the same record.
  ResetRecordStatus(ctx, true);
  return ProbeFaxClass(ctx, InitializeModem(ctx, faxClass, profileId));
}

// Relies on an earlier initialisation: the chipset comes from chipCodeInUse and the class variant
// from the detection flags. The strings are sent without rests between them.
int PrepareWaiting(LineContext* ctx, int faxClass) {
  ResetRecordStatus(ctx, ctx->ringCount == 0);
  if (LineRecord* r = ctx->statusRecord) {
    r->faxClass = CompletedClass(ctx, faxClass);
    r->detectionResult = ctx->chipCodeInUse;
  }
  if (int rc = ModemInitCommands(ctx, faxClass, ctx->chipCodeInUse, 0); rc != 0) return rc;
  if (int rc = LoadVoiceCommandSet(ctx, false); rc != 0) return rc;
  // Data mode has no fax class to probe.
  if (faxClass == kClassNone) return kModemOk;
  int rc = ProbeFaxClass(ctx, CompletedClass(ctx, faxClass));
  if (ModemResultFatal(rc)) return rc;
  // A probe failure that is not fatal gives 1, so the caller can tell it from a broken port or an
  // abort, which stay negative.
  return rc < 0 ? 1 : kModemOk;
}

// Pattern "322" turns "1234567" into "123 45 67". Digits left over when the pattern ends are
// dropped, and a short number simply ends early. The destination needs room for 256 bytes.
int FormatDigitGroups(char* destination, const char* digits, const char* pattern, int zeroFlag) {
  constexpr int kMax = 255;
  int length = 0;
  auto put = [&](char c) {
    // Characters beyond the limit are dropped silently, which keeps the last byte free for the
    // terminating zero.
    if (length < kMax) destination[length++] = c;
  };
  const char* d = digits;
  // At most 30 pattern characters are looked at; those other than 1 to 9 are skipped.
  const size_t patternLength = strnlen(pattern, 30);
  for (size_t i = 0; i < patternLength && *d; ++i) {
    char p = pattern[i];
    if (p < '1' || p > '9') continue;
    for (int n = p - '0'; n > 0 && *d; --n, ++d) {
      // With the flag, "1005" under pattern "4" becomes "10 0 5". At the start of a group the last
      // character is already a blank, so none is doubled.
      if (zeroFlag && length > 0 && destination[length - 1] == '0') put(' ');
      put(*d);
    }
    put(' ');
  }
  while (length > 0 && destination[length - 1] == ' ') --length;
  // The blank after the last group is gone by now; empty digits give an empty text and length 0.
  destination[length] = 0;
  return length;
}
