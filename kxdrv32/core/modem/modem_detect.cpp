// Class probes, modem identification, caller-ID limits and the memory-modem set-up.
#include "kxdrv32/core/modem/modem_detect.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kxcore32/kxcore32.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/modem/modem_commands.h"
#include "kxdrv32/core/modem/modem_port.h"
#include "kxdrv32/core/settings/settings_writers.h"

namespace {

// These limits, in the tick unit of ReadModemResponse, apply to each line read and not to a whole
// answer, so a list of many lines may take many times as long.
constexpr int kCapabilityTicks = 72;
constexpr int kIdentTicks = 54;
constexpr int kExtraLineTicks = 8;
constexpr int kMaxExtraLines = 90;
constexpr int kListLines = 40;
constexpr int kProbeSpeed = 19200;
constexpr int kHashClassMax = 50;
constexpr int kHashVoiceTextMax = 60;

// Compared as a prefix, so an ERROR followed by more text counts as a refusal too.
bool Rejected(const LineContext* ctx) { return ResponseStarts(ctx, "ERROR"); }


bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string Upper(std::string_view text) {
  std::string up(text);
  for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return up;
}


// The chipset profile of an id; false for an id the table does not know.
bool ChipProfileOf(int profileId, std::vector<uint8_t>* buffer) {
  // The buffer is zeroed before the lookup, so it has its full size even when false is returned.
  // Ids of zero or below never reach the table.
  buffer->assign(kChipProfileMaxBytes, 0);
  return profileId > 0 && GetChipParam(profileId, buffer->data()) != 0;
}
// The reference points into the vector: it is valid only until the buffer is assigned again or
// destroyed.
const ChipProfile& AsProfile(const std::vector<uint8_t>& buffer) {
  return *reinterpret_cast<const ChipProfile*>(buffer.data());
}

// A field filled to its full width has no terminator, hence the bounded length.
std::string FixedText(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }


// The AT text of the class switch: a flow-control prefix goes between "AT" and the class.
std::string ClassSwitchCommand(LineContext* ctx, const char* classPart) {
  const TapiLineState& tapi = ctx->modem.tapi;
  const std::string& tapiFlow = (ctx->modem.flowControlMode & 0x2) ? tapi.flowControlHard : tapi.flowControlSoft;
  const bool tapiLine = ModemOnTapiLine(ctx);
  // The order decides whose prefix wins: the TAPI text when faxFlowControl is set, then the
  // profile's own, then the TAPI text again as the fallback on a TAPI line. With a prefix of "&K3"
  // the result is "AT&K3+FCLASS=1"; with none it is plain "AT+FCLASS=1".
  if (tapiLine && ReadSetting(ctx, [](const LineSettings& s) { return s.faxFlowControl; }) != 0)
    return "AT" + tapiFlow + classPart;
  std::vector<uint8_t> buffer;
  if (ChipProfileOf(ctx->chipCodeInUse, &buffer)) {
    std::string prefix = FixedText(AsProfile(buffer).flowControl, sizeof AsProfile(buffer).flowControl);
    if (!prefix.empty()) return "AT" + prefix + classPart;
  }
  return tapiLine ? "AT" + tapiFlow + classPart : std::string("AT") + classPart;
}

// Clearing the whole field first removes the rest of a longer old answer and leaves the terminator
// in place. The size must be at least 1, because size - 1 is the limit of the copy.
void CopyToRecord(char* field, size_t size, std::string_view text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// Switches the modem to a class and sets the port for it: the first steps of every probe.
int SwitchClass(LineContext* ctx, int recordClass, const char* classPart, bool* speedChanged) {
  // Written before the modem has agreed, so the record shows the class being tried even when the
  // switch fails.
  if (LineRecord* r = ctx->statusRecord) r->faxClass = recordClass;
  SetModemStatus(ctx, kStatusClassSwitch);
  const std::string command = ClassSwitchCommand(ctx, classPart);
  // An abort goes up unchanged; a refusal, a timeout or a port error reported as a negative result
  // becomes kPortOpenFailed, with the cause in resultDetail.
  if (int rc = ModemCommandOk(ctx, command.c_str()); rc < 0) {
    if (rc == kModemAborted) return rc;
    ctx->resultDetail = kDetailClassRefused;
    return kPortOpenFailed;
  }
  // The old speed is kept because a change matters to the caller: ProbeClass1 then asks for the
  // receive rates again.
  const uint32_t before = ctx->modem.portSettings.speed;
  if (int rc = ModemSetPortSpeed(ctx, kProbeSpeed, 0, ctx->modem.flowControlMode & 0x2); rc != 0) return rc;
  *speedChanged = ctx->modem.portSettings.speed != before;
  return kModemOk;
}

// The Class 2, 2.0 and 2.1 probes: the switch and the capability ranges.
int ProbeClass2Family(LineContext* ctx, int recordClass, const char* classPart, bool hex) {
  bool speedChanged = false;
  if (int rc = SwitchClass(ctx, recordClass, classPart, &speedChanged); rc != 0) return rc;
  SetModemStatus(ctx, kStatusCapabilities);
  const char* query = recordClass == kClass2 ? "AT+FDCC=?" : "AT+FCC=?";
  int rc = ModemAsk(ctx, query, kCapabilityTicks, true);
  // A result that is not fatal, such as a plain timeout, is let through and gets the same default
  // ranges as an ERROR answer.
  if (ModemResultFatal(rc)) return rc;
  fax::FaxSessionParams& fax = ctx->faxSession;
  ModemSetup& setup = ctx->modem.setup;
  if (rc != kModemOk || Rejected(ctx)) {
    // A modem that will not tell its ranges gets the safe ones.
    fax.ModemMaxRecvCode = fax.ModemMaxSendCode = '3';
    setup.pageLengthCap = setup.ecmCap = 0;
  } else {
    const std::string answer = ctx->modem.responseLine;
    const char* at = answer.c_str();
    // Fields count from 0 and just three are used. In "(0,1),(0-5),(0-2),(0-2),(0-3),(0,1)" field
    // 1 gives 5 and so the rate code '5', field 3 gives page length 2 and field 5 gives ECM 1. A
    // field without digits counts as 0.
    for (int field = 0; field < 9 && *at; ++field) {
      int value = 0;
      at = hex ? ParseRangeMaxHex(at, &value) : ParseRangeMax(at, &value);
      // The rate codes are characters counted on from '0', so a hex field of D (13) gives '=', the
      // same code ProbeClass1 sets for V.34.
      if (field == 1) fax.ModemMaxRecvCode = fax.ModemMaxSendCode = '0' + value;
      if (field == 3) setup.pageLengthCap = std::min(value, 2);
      if (field == 5) setup.ecmCap = value;
    }
    // Takes the line that follows the ranges, so that it is not read as the answer to the next
    // command. If none comes, that is no failure.
    if (int tail = ReadModemResponse(ctx, 4); ModemResultFatal(tail)) return tail;
  }
  return SleepTicksOrHangUp(ctx, 2);
}

// ProbeClass1 tests bit 0x1 for receiving and bit 0x2 for sending, so V.34 can be on for one
// direction alone.
bool V34Bit(LineContext* ctx, uint32_t bit) {
  return (static_cast<uint32_t>(ReadSetting(ctx, [](const LineSettings& s) { return s.v34FaxEnabled; })) & bit) != 0;
}

// Reads the lines after an identification answer; more than kMaxExtraLines is a modem that will
// not stop.
int DrainIdentLines(LineContext* ctx) {
  // A timeout is the normal end here: the drain stops once the modem has been quiet for
  // kExtraLineTicks. The 91st line gives kModemEndlessAnswer.
  int rc = kModemOk;
  for (int lines = 0; (rc = ReadModemResponse(ctx, kExtraLineTicks)) == kModemOk;)
    if (++lines > kMaxExtraLines) return kModemEndlessAnswer;
  return ModemResultFatal(rc) ? rc : kModemOk;
}

// One identification command: its first answer line (and for ATI3 a second one), the rest drained.
int AskIdent(LineContext* ctx, const char* command, std::string* first, std::string* second = nullptr) {
  // A missing first answer is returned as the error it is, and Identify then gives up: a modem
  // that leaves one of these commands unanswered gets no profile.
  if (int rc = ModemCommand(ctx, command); rc != 0) return rc;
  if (int rc = ReadModemResponse(ctx, kIdentTicks); rc != 0) return rc;
  // A modem that cannot turn its echo off still answers after it.
  if (ResponseEchoes(ctx, command))
    if (int rc = ReadModemResponse(ctx, kIdentTicks); rc != 0) return rc;
  *first = ctx->modem.responseLine;
  // A second line is read only when the first was not already the final result. For a modem with a
  // one-line ATI3 answer the second text is then simply its "OK".
  if (second && !ResponseIs(ctx, "OK") && !Rejected(ctx)) {
    if (int rc = ReadModemResponse(ctx, kIdentTicks); rc != 0) return rc;
    *second = ctx->modem.responseLine;
  }
  return DrainIdentLines(ctx);
}

// The answers one identification works from. i3second serves only the comparison in HashClassModem
// and is not stored; cls is the answer to "AT#CLS=?", cut to kHashClassMax characters.
struct IdentTexts {
  std::string i0, i3, i3second, i9, cls;
};

// The four slots go in the order ATI0, ATI3, ATI9, class list. Texts never received are stored
// empty, which clears what an earlier modem left there.
void StoreIdentTexts(LineContext* ctx, const IdentTexts& t) {
  if (LineRecord* r = ctx->statusRecord) {
    CopyToRecord(r->modemIdAnswers[0], sizeof r->modemIdAnswers[0], t.i0);
    CopyToRecord(r->modemIdAnswers[1], sizeof r->modemIdAnswers[1], t.i3);
    CopyToRecord(r->modemIdAnswers[2], sizeof r->modemIdAnswers[2], t.i9);
    CopyToRecord(r->modemIdAnswers[3], sizeof r->modemIdAnswers[3], t.cls);
  }
  // textsLock covers the line's own copies; the record fields above are written without it.
  std::lock_guard lock(ctx->textsLock);
  for (int i = 0; i < 4; ++i) ctx->modemIdTexts[i] = std::array{t.i0, t.i3, t.i9, t.cls}[i];
}

int32_t UsrOption(LineContext* ctx) {
  return ReadSetting(ctx, [](const LineSettings& s) { return s.usrOption; });
}
void StoreUsrOption(LineContext* ctx, uint32_t value) {
  {
    // The lock ends with the block, so SaveUsrOption runs without it and gets the value as an
    // argument instead of reading the setting back.
    std::lock_guard lock(ctx->settingsLock);
    ctx->settings.usrOption = static_cast<int32_t>(value);
  }
  SaveUsrOption(ctx, value);
}

// A modem of the Sportster kind: the #VSM voice command set decides between the two profiles.
int SportsterCheck(LineContext* ctx, const IdentTexts& t) {
  if (int rc = ModemCommand(ctx, "ATI7"); rc != 0) return rc;
  // The ATI7 text is not used. It is read to its end so that its lines do not pass for the answer
  // to the voice probe.
  if (int rc = ReadAnswerLines(ctx, kListLines, kIdentTicks, nullptr); ModemResultFatal(rc)) return rc;
  char vls[kHashVoiceTextMax + 1] = {};
  int rc = ProbeHashVoice(ctx, vls, sizeof vls);
  if (rc == kModemAborted) return rc;
  if (rc != 0) return kProfileNone;
  if (rc = ModemCommand(ctx, "AT#VSM=?"); rc != 0) return rc;
  bool ok = false;
  // The final ERROR also ends the list, so ok becomes true only when the modem closes the
  // "AT#VSM=?" answer with OK.
  rc = ReadAnswerLines(ctx, 20, kIdentTicks, [&](std::string_view line) { ok = ok || line == "OK"; });
  if (ModemResultFatal(rc)) return rc;
  // ProbeHashVoice has switched the modem to voice class 8 and this brings it back. A refusal
  // changes nothing; an abort alone is passed on.
  if (int c = ModemCommandOk(ctx, "AT#CLS=0"); c == kModemAborted) return c;
  if (ok) return kProfileSportsterVoice;
  return Contains(t.cls, "8") ? kProfileSportsterVi : kProfileNone;
}

// A modem that names the US Robotics family: memory modems answer "+MCS?".
int MemoryModemCheck(LineContext* ctx, const IdentTexts& t) {
  int rc = ModemAsk(ctx, "AT+MCS?", kCapabilityTicks, false);
  if (ModemResultFatal(rc)) return rc;
  bool memory = false, second = false;
  // An answer that starts with a digit marks a memory modem; an ERROR or other text does not. The
  // read that follows takes the line after the value before "AT+MCA?" goes out.
  if (rc == kModemOk && std::isdigit(static_cast<unsigned char>(ctx->modem.responseLine[0]))) {
    if (rc = ReadModemResponse(ctx, 36); ModemResultFatal(rc)) return rc;
    if (rc = ModemAsk(ctx, "AT+MCA?", kCapabilityTicks, false); ModemResultFatal(rc)) return rc;
    memory = true;
    // An answer starting with 0 or 1 counts as the second memory feature being present, whichever
    // of the two it is.
    second = rc == kModemOk && (ctx->modem.responseLine[0] == '0' || ctx->modem.responseLine[0] == '1');
    if (rc == kModemOk && !Rejected(ctx) && ModemResultFatal(ReadModemResponse(ctx, 36))) return kModemAborted;
  }
  if (memory) {
    uint32_t option = static_cast<uint32_t>(UsrOption(ctx));
    // A word with nothing set beyond 0x100 and the memory bit counts as not configured and is
    // replaced by kUsrMemoryDefault. Other words keep their bits and just gain the memory bits.
    if ((option & ~(0x100u | kUsrMemoryModem)) == 0) option = kUsrMemoryDefault;
    option |= kUsrMemoryModem | (second ? kUsrMemoryModemSecond : 0);
    // While a private test number is set the stored option stays as it is; Identify keeps to the
    // same rule when it clears these bits.
    if (gEngine.privateTestNumber == 0) StoreUsrOption(ctx, option);
  }
  if (rc = ReadModemResponse(ctx, 36); ModemResultFatal(rc)) return rc;
  return SportsterCheck(ctx, t);
}

// The Cirrus chips of the MD56 family: which answers tell the PCI part from the other.
int CirrusCheck(LineContext* ctx, bool line13) {
  int rc = ModemAsk(ctx, line13 ? "AT&K4" : "AT\\Q1", kIdentTicks, true);
  if (ModemResultFatal(rc)) return rc;
  const bool refused = rc != kModemOk || Rejected(ctx);
  if (line13) return refused ? kProfileCirrusNotPci : kProfileCirrusPci;
  return refused ? kProfileCirrusPci : kProfileCirrusNotPci;
}

// Rows that any modem answering "AT#CLS=?" (or a modem without voice class) may match.
int HashClassModem(LineContext* ctx, const IdentTexts& t) {
  // The rows are tried from top to bottom and the first match wins. Those that compare texts come
  // first, so a modem known by its name is sent no further probe commands.
  const std::string i3 = Upper(t.i3);
  const bool cls8 = Contains(t.cls, "8");
  if (StartsWith(t.i0, "RC-21600") || StartsWith(t.i0, "RC-16800")) return kProfileCourier;
  if (StartsWith(i3, "STMICROEL") || Upper(t.i3second) == "ST7554") return kProfileSt;
  if (StartsWith(i3, "CL-MD1414")) return kProfileCirrus1414;
  if (StartsWith(i3, "CL-MD9624")) return kProfileCirrus9624;
  if (StartsWith(i3, "INPRO FAX/MODEM ")) return kProfileInpro;
  if (StartsWith(i3, "PCTEL") || Contains(i3, "HSP56")) return cls8 ? kProfilePctel : kProfileNone;
  if (StartsWith(i3, "ADVANCED VOICE COURIER 56K")) return kProfileAvc56k;
  // Identify calls this function with a refused class list only when voiceMode is 0, so the GSM
  // commands are not tried on a line that asks for V.253 voice.
  if (StartsWith(t.cls, "ERROR")) {
    // A GSM terminal has no voice class but speaks the 27.007 commands.
    for (const char* command : {"AT+CGMI", "AT+CRC=1;+CLIP=1", "AT+CRC=0;+CLIP=0"}) {
      // All three commands must be accepted. The last one switches off again the ring and
      // caller-ID reports that the second switched on.
      int rc = ModemCommandOkNoGuard(ctx, command);
      if (rc == kModemAborted) return rc;
      if (rc != kModemOk) return kProfileNone;
    }
    ctx->modem.setup.gsmTerminal = 1;
    return kProfileGsm;
  }
  if (Contains(i3, "ROBOTICS") || Contains(i3, "TELEPATH")) return MemoryModemCheck(ctx, t);

  int rc = ModemAsk(ctx, "AT&K4", kIdentTicks, true);
  if (ModemResultFatal(rc)) return rc;
  // Only a real ERROR decides here. A modem that lets the time run out goes on to the "#" voice
  // probe.
  if (rc == kModemOk && Rejected(ctx)) return cls8 ? kProfileSmartLink : kProfileNone;
  char vls[kHashVoiceTextMax + 1] = {};
  rc = ProbeHashVoice(ctx, vls, sizeof vls);
  if (rc == kModemAborted) return rc;
  if (rc != 0) return kProfileNone;
  if (int c = ModemCommandOk(ctx, "AT#CLS=0"); c == kModemAborted) return c;
  // vls holds the first line of the "AT#VLS=?" list, saved before the return to class 0; a ",5" in
  // it selects the variant.
  return Contains(vls, ",5") ? kProfileRockwellVariant3 : kProfileRockwell;
}

// The first number of a "+VSM=?" line and the character after it.
bool LeadingNumber(std::string_view line, int* number, char* after) {
  // For '129,"ADPCM"' the result is 129 and ','. Lines such as "OK", or a number with nothing
  // after it, give false and leave both outputs unset.
  size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  size_t start = i;
  int value = 0;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) value = value * 10 + (line[i++] - '0');
  if (i == start || i >= line.size() || (line[i] != ',' && line[i] != ';')) return false;
  *number = value;
  *after = line[i];
  return true;
}

// A V.253 or IS-101 modem: its voice compression methods, gain range and flow control decide.
int V253Modem(LineContext* ctx, const IdentTexts& t) {
  // Only a fatal result stops here; a modem that refuses the voice class is still asked for its
  // lists.
  int rc = ModemAsk(ctx, "AT+FCLASS=8", kIdentTicks, true);
  if (ModemResultFatal(rc)) return rc;
  bool line13 = false, line7 = false;
  if (rc = ModemCommand(ctx, "AT+VLS=?"); rc != 0) return rc;
  // The flags add up over all lines of the answer: "(0,7,13)" sets both, as it holds "7," and
  // ",13".
  rc = ReadAnswerLines(ctx, kListLines, kIdentTicks, [&](std::string_view line) {
    line13 = line13 || Contains(line, "13,") || Contains(line, ",13");
    line7 = line7 || Contains(line, "7,") || Contains(line, ",7");
  });
  if (ModemResultFatal(rc)) return rc;

  const std::string i3 = Upper(t.i3);
  // These two families are decided by name, before the compression list is asked for.
  if (StartsWith(i3, "CL-MD34")) return kProfileCirrusNotPci;
  if (StartsWith(i3, "CL-MD56")) return CirrusCheck(ctx, line13);

  // found is a firm match and closes the comma rows for later lines. note is a weaker hint that
  // counts only if nothing firm turns up.
  int found = 0, note = 0;
  if (rc = ModemCommand(ctx, "AT+VSM=?"); rc != 0) return rc;
  rc = ReadAnswerLines(ctx, kListLines, kIdentTicks, [&](std::string_view line) {
    int number = 0;
    char after = 0;
    if (!LeadingNumber(line, &number, &after)) return;
    // A semicolon row replaces even an earlier match from a comma row. 40 outranks 3 and then
    // stays, so the order of those two rows does not matter.
    if (after == ';') {
      if (found != kProfileKeltoVoice40) {
        if (number == 3) found = kProfileKeltoVoice3;
        if (number == 40) found = kProfileKeltoVoice40;
      }
      return;
    }
    if (found) return;
    // Number and text must both fit, since several families share a number. The row for 128 with
    // IMA also looks at note: it matches only if a "0,SIGNED PCM" line came before and no later
    // line changed the note.
    if (number == 140 && Contains(line, "CL1")) found = kProfileCirrusNotPci;
    else if (number == 132 && Contains(line, "IMA")) found = kProfileLucentIs101;
    else if (number == 129 && Contains(line, "IMA")) found = kProfileMotorolaSm56;
    else if (number == 129 && Contains(line, "ADPCM")) found = kProfileRockwellIs101;
    else if (number == 129 && Contains(line, "SIGNED PCM")) found = kProfileCreative;
    else if (number == 141 && Contains(line, "4 BIT")) found = kProfileRockwellIs101;
    else if (number == 128 && Contains(line, "8-BIT LINEAR")) note = kProfileLucentIs101;
    else if (number == 128 && Contains(line, "IMA") && note == kProfileCreative) found = kProfileGtwV253;
    else if (number == 0 && Contains(line, "SIGNED PCM")) note = kProfileCreative;
  });
  if (ModemResultFatal(rc)) return rc;

  int highestGain = 255;
  bool gainSeen = false;
  if (rc = ModemCommand(ctx, "AT+VGT=?"); rc != 0) return rc;
  rc = ReadAnswerLines(ctx, 4, kIdentTicks, [&](std::string_view line) {
    // A line with 255 in it is passed over, so 255 remains as the default. From "(121-134)" the
    // digits after the dash give 134. Only the first line that qualifies is used, with or without
    // a dash.
    if (gainSeen || line == "OK" || StartsWith(line, "ERROR") || Contains(line, "255")) return;
    gainSeen = true;
    if (size_t dash = line.find('-'); dash != std::string_view::npos) {
      int value = 0;
      bool digits = false;
      for (size_t i = dash + 1; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i) {
        value = value * 10 + (line[i] - '0');
        digits = true;
      }
      if (digits) highestGain = value;
    }
  });
  if (ModemResultFatal(rc)) return rc;

  int result = found;
  if (result == kProfileCirrusNotPci) return CirrusCheck(ctx, line13);
  if (result == kProfileMotorolaSm56) {
    if (rc = ModemAsk(ctx, "AT\\Q1", kIdentTicks, true); ModemResultFatal(rc)) return rc;
    // Only an ERROR changes the profile; silence leaves it as found. The changed result then goes
    // through the flow-control test below like any other of its kind.
    if (rc == kModemOk && Rejected(ctx)) result = kProfileRockwellIs101;
  }
  if (result == kProfileLucentIs101 || result == kProfileRockwellIs101) {
    if (rc = ModemAsk(ctx, "AT+IFC=2,2", kIdentTicks, true); ModemResultFatal(rc)) return rc;
    if (rc == kModemOk && ResponseIs(ctx, "OK")) {
      if (result == kProfileLucentIs101)
        result = highestGain == 255 ? kProfileLucentV253 : line7 ? kProfileAgereV253 : kProfileAgereNoSpeakerphone;
      else
        result = line7 ? kProfileRockwellV253 : kProfileRockwellV253b;
    }
  }
  // The fallback comes after the flow-control test, so a profile taken from note is not refined by
  // "+IFC". It still reaches the name test for kProfileCreative below.
  if (result == 0) result = note;
  if (result == kProfileKeltoVoice3 || result == kProfileKeltoVoice40) return result;
  // Kept for its side effect: it fills setup.voiceReceive, which ReportCallerIdLimits reads after
  // the identification. The Kelto profiles return before it and keep the 0 set by Identify.
  if (rc = ProbeVoiceReceive(ctx); rc == kModemAborted) return rc;
  for (const char* command : {"AT+VEM=?", "AT+VIT=?"})
    if (ModemCommandOk(ctx, command) == kModemAborted) return kModemAborted;
  if (result == kProfileCreative) {
    // The ATI3 name splits modems whose voice lists look the same; without a known name the
    // profile stays kProfileCreative.
    if (Contains(i3, "GTW ") || Contains(i3, "BCM ")) result = kProfileGtwV253;
    else if (Contains(i3, "AEIGPM")) result = kProfileLucentV253b;
  }
  return result;
}

int Identify(LineContext* ctx, int voiceMode, IdentTexts* t) {
  ModemState& m = ctx->modem;
  // Cleared first, because a value left from an earlier identification would steer
  // ReportCallerIdLimits for this modem.
  m.setup.voiceReceive = 0;
  m.setup.gsmTerminal = 0;
  const bool keepSpeed = ModemOnTapiLine(ctx) && ReadSetting(ctx, [](const LineSettings& s) { return s.resetSpeedAsTapi; });
  if (!keepSpeed) {
    const uint32_t before = m.portSettings.speed;
    if (int rc = ModemSetPortSpeed(ctx, kProbeSpeed, 0, m.flowControlMode & 0x2); rc != 0) return rc;
    // After a speed change one "AT" is exchanged before the real questions. Its answer is not
    // examined, and a missing one is accepted.
    if (m.portSettings.speed != before) {
      if (int rc = ModemCommand(ctx, "AT"); rc != 0) return rc;
      if (int rc = ReadModemResponse(ctx, 18); ModemResultFatal(rc)) return rc;
    }
  }
  // The memory bits are removed before probing and only MemoryModemCheck sets them again, so they
  // do not outlive an exchange of the modem. The setting is saved only when a bit really changed.
  if (gEngine.privateTestNumber == 0) {
    const uint32_t option = static_cast<uint32_t>(UsrOption(ctx));
    const uint32_t cleared = option & ~(kUsrMemoryModem | kUsrMemoryModemSecond);
    if (cleared != option) StoreUsrOption(ctx, cleared);
  }

  if (int rc = AskIdent(ctx, "ATI0", &t->i0); rc != 0) return rc;
  if (int rc = AskIdent(ctx, "ATI3", &t->i3, &t->i3second); rc != 0) return rc;
  if (int rc = AskIdent(ctx, "ATI9", &t->i9); rc != 0) return rc;
  // The model rows of the Kelto family's ATI9 answers are not known here; only HTS is.
  if (!StartsWith(t->i9, "ERROR") && Contains(Upper(t->i9), "HTS EXPRESS")) return kProfileHtsExpress;
  if (int rc = AskIdent(ctx, "AT#CLS=?", &t->cls); rc != 0) return rc;
  if (t->cls.size() > kHashClassMax) t->cls.resize(kHashClassMax);
  // Text still waiting is dropped so that the first answer of the chosen branch starts on an empty
  // input.
  PurgeModemInput(ctx);
  if (Contains(Upper(t->i3), "DAVICOM")) return kProfileDavicom;

  // A bare OK lists no class: a fax modem that lets unknown commands pass is no '#' voice modem.
  if (t->cls == "OK") t->cls = "ERROR";
  const bool clsRefused = StartsWith(t->cls, "ERROR");
  // A usable class list leads to the "#" rows whatever voiceMode is. A refused list gets there
  // only with mode 0, goes to the V.253 probe with mode 8, and otherwise gives no profile.
  if (!clsRefused || voiceMode == 0) return HashClassModem(ctx, *t);
  if (voiceMode == 8) return V253Modem(ctx, *t);
  return kProfileNone;
}

}  // namespace

// --- Exchanges ---

bool ModemOnTapiLine(const LineContext* ctx) { return ctx->modem.portNumber == 0; }

void SetModemStatus(LineContext* ctx, int code) {
  if (LineRecord* r = ctx->statusRecord) r->statusCode = code;
}

bool ResponseIs(const LineContext* ctx, std::string_view text) { return std::string_view(ctx->modem.responseLine) == text; }
bool ResponseStarts(const LineContext* ctx, std::string_view text) {
  return StartsWith(std::string_view(ctx->modem.responseLine), text);
}
bool ResponseHas(const LineContext* ctx, std::string_view text) {
  return Contains(std::string_view(ctx->modem.responseLine), text);
}

// At most one line is skipped, a RING or the echo of the command, and the next is taken as the
// answer whatever it says. Only one answer line is read, so a caller that gets a value must still
// take the OK after it.
int ModemAsk(LineContext* ctx, const char* command, int ticks, bool skipRing) {
  if (int rc = ModemCommand(ctx, command); rc != 0) return rc;
  if (int rc = ReadModemResponse(ctx, ticks); rc != 0) return rc;
  if ((skipRing && ResponseIs(ctx, "RING")) || ResponseEchoes(ctx, command)) return ReadModemResponse(ctx, ticks);
  return kModemOk;
}

// Response lines are stored in upper case, hence the conversion of the command. Trailing CRs and
// spaces are ignored, and an empty line is never an echo.
bool ResponseEchoes(const LineContext* ctx, std::string_view command) {
  std::string_view line(ctx->modem.responseLine);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  return !line.empty() && line == Upper(command);
}

// kModemOk means the list ended or maxLines was reached, not that the modem agreed. To tell OK
// from ERROR the callback must look at the final line, which it also gets. Its view is valid only
// during the call, as the next read reuses the buffer.
int ReadAnswerLines(LineContext* ctx, int maxLines, int ticks, const std::function<void(std::string_view)>& onLine) {
  for (int i = 0; i < maxLines; ++i) {
    if (int rc = ReadModemResponse(ctx, ticks); rc != 0) return rc;
    std::string_view line(ctx->modem.responseLine);
    if (onLine) onLine(line);
    if (line == "OK" || StartsWith(line, "ERROR")) break;
  }
  return kModemOk;
}

// --- Class probes ---

const char* ParseRangeMax(const char* text, int* value) {
  // Each digit replaces the one before, so the last in the field counts: "(0,1),(0-5)" gives 1 and
  // a pointer to "(0-5)". Commas inside parentheses do not end a field. Without a digit the value
  // keeps what the caller put in.
  bool inside = false;
  for (; *text; ++text) {
    char c = *text;
    if (c == '(') inside = true;
    else if (c == ')') inside = false;
    else if (c == ',' && !inside) return text + 1;
    else if (c >= '0' && c <= '9') *value = c - '0';
  }
  return text;
}

namespace {

// No capability has more than four hex digits; a longer number from a hostile modem stays at the
// largest one instead of overflowing.
constexpr int kMaxHexField = 0xFFFF;

// The limit is tested before multiplying: 0xFFF may take one more digit and reaches at most
// 0xFFFF, while 0x1000 or more goes straight to 0xFFFF.
int AppendHexDigit(int value, int digit) { return value > kMaxHexField / 16 ? kMaxHexField : value * 16 + digit; }

}  // namespace

const char* ParseRangeMaxHex(const char* text, int* value) {
  // In "(0-1F)" the dash resets the value, then 1 and F make 31. The reset at '(' is needed too:
  // in an answer beginning "+FCC:" the letters F, C and C read as hex digits and would otherwise
  // stay in the value.
  bool inside = false;
  for (; *text; ++text) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
    if (c == '(') {
      inside = true;
      *value = 0;
    } else if (c == ')') {
      inside = false;
    } else if (c == ',' && !inside) {
      return text + 1;
    } else if (inside) {
      if (c == '-' || c == ',') *value = 0;
      else if (c >= '0' && c <= '9') *value = AppendHexDigit(*value, c - '0');
      else if (c >= 'A' && c <= 'F') *value = AppendHexDigit(*value, c - 'A' + 10);
    } else if (c >= '0' && c <= '9') {
      *value = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      *value = AppendHexDigit(*value, c - 'A' + 10);
    }
  }
  return text;
}

int QueryMaxModulation(LineContext* ctx, const char* command) {
  if (int rc = ModemAsk(ctx, command, kCapabilityTicks, true); rc != 0) return rc;
  std::string answer = ctx->modem.responseLine;
  int code = 0;
  // Searched from the fastest rate down, so "24,48,72,96" gives 3 and a list with 145 gives 5. An
  // answer with none of these numbers, ERROR included, gives 0, the lowest code, and is no
  // failure.
  if (Contains(answer, "145")) code = 5;
  else if (Contains(answer, "121")) code = 4;
  else if (Contains(answer, "96")) code = 3;
  else if (Contains(answer, "72")) code = 2;
  else if (Contains(answer, "48")) code = 1;
  if (int tail = ReadModemResponse(ctx, 4); ModemResultFatal(tail)) return tail;
  return code;
}

int ProbeClass1(LineContext* ctx) {
  fax::FaxSessionParams& fax = ctx->faxSession;
  ModemSetup& setup = ctx->modem.setup;
  const bool class10 = fax.Class10 != 0;
  bool speedChanged = false;
  if (int rc = SwitchClass(ctx, class10 ? kClass10 : kClass1, class10 ? "+FCLASS=1.0" : "+FCLASS=1", &speedChanged);
      rc != 0)
    return rc;
  // Asked only while a rate code is still missing, so "+FCL" is not repeated at each probe. Only a
  // refusal is remembered; a timeout leaves the flag alone.
  if ((fax.ModemMaxRecvCode == 0 || fax.ModemMaxSendCode == 0) && class10) {
    int rc = ModemCommandOk(ctx, "AT+FCL=?");
    if (rc == kModemAborted) return rc;
    if (rc == kModemRejected) setup.fclUnsupported = 1;
  }
  // A code other than 0 is kept from an earlier probe. The receive code is found again after a
  // speed change, but the send code below is not.
  if (fax.ModemMaxRecvCode == 0 || speedChanged) {
    SetModemStatus(ctx, kStatusCapabilities);
    if (V34Bit(ctx, 0x1)) {
      // '=' is '0' + 13. With V.34 on, the modem is not asked for its receive rates, so the "AT"
      // below is the first exchange at the changed port speed.
      fax.ModemMaxRecvCode = '=';
      if (speedChanged && ModemCommandOk(ctx, "AT") == kModemAborted) return kModemAborted;
    } else {
      int code = QueryMaxModulation(ctx, "AT+FRM=?");
      if (code < 0) return code;
      fax.ModemMaxRecvCode = '0' + code;
    }
  }
  if (fax.ModemMaxSendCode == 0) {
    SetModemStatus(ctx, kStatusTransmitRates);
    if (V34Bit(ctx, 0x2)) {
      fax.ModemMaxSendCode = '=';
    } else {
      int code = QueryMaxModulation(ctx, "AT+FTM=?");
      if (code < 0) return code;
      fax.ModemMaxSendCode = '0' + code;
    }
  }
  return kModemOk;
}

int ProbeClass2(LineContext* ctx) { return ProbeClass2Family(ctx, kClass2, "+FCLASS=2", false); }
int ProbeClass20(LineContext* ctx) { return ProbeClass2Family(ctx, kClass20, "+FCLASS=2.0", false); }
int ProbeClass21(LineContext* ctx) { return ProbeClass2Family(ctx, kClass21, "+FCLASS=2.1", true); }

int ProbeFaxClass(LineContext* ctx, int faxClass) {
  // Values outside the fax classes come back unchanged, without a word to the modem.
  if (faxClass < kClass1 || faxClass > kClass21) return faxClass;
  if (ModemDemoLine(ctx)) return faxClass == kClass1 || faxClass == kClass10 ? kClass1 : kClass2;
  fax::FaxSessionParams& fax = ctx->faxSession;
  int rc = 0;
  switch (faxClass) {
    // Must be set before ProbeClass1 runs, because that function reads it to choose between
    // "+FCLASS=1.0" and "+FCLASS=1".
    case kClass10: fax.Class10 = 1; [[fallthrough]];
    case kClass1:
      fax.FaxClassInUse = kClass1;
      rc = ProbeClass1(ctx);
      break;
    case kClass2:
      fax.FaxClassInUse = kClass2;
      rc = ProbeClass2(ctx);
      break;
    case kClass21:
      // The flag stays set, so a later probe for kClass20 also uses the 2.1 commands.
      // FaxClassInUse is kClass20 for both.
      ctx->modem.setup.class21 = 1;
      fax.FaxClassInUse = kClass20;
      rc = ProbeClass21(ctx);
      break;
    default:
      fax.FaxClassInUse = kClass20;
      rc = ctx->modem.setup.class21 ? ProbeClass21(ctx) : ProbeClass20(ctx);
      break;
  }
  // Positive results are turned into kPortOpenFailed, because a positive number returned here
  // would look like a class.
  return rc < 0 ? rc : rc > 0 ? kPortOpenFailed : faxClass;
}

// --- Identification ---

int IdentifyModem(LineContext* ctx, int voiceMode) {
  IdentTexts texts;
  int result = Identify(ctx, voiceMode, &texts);
  // Stored before the result is tested, so the answers that did arrive are kept even when the
  // identification breaks off.
  StoreIdentTexts(ctx, texts);
  ctx->modem.logSuppressed = 0;
  if (ModemResultFatal(result)) return result;
  // A negative result that is not fatal is passed as 0, which ChipProfileOf treats as an unknown
  // modem. The result itself goes back unchanged.
  if (int rc = ReportCallerIdLimits(ctx, std::max(result, 0)); rc == kModemAborted) return rc;
  return result;
}

int ProbeHashVoice(LineContext* ctx, char* text, size_t size) {
  if (size) text[0] = 0;
  if (int rc = ModemCommandOk(ctx, "AT#CLS=8"); rc != 0) return rc;
  if (int rc = ModemCommand(ctx, "AT#VLS=?"); rc != 0) return rc;
  bool first = true;
  bool listed = false;
  // Only the first line is judged and copied; the others are read to empty the input. The text is
  // cut to 60 characters or to size - 1, whichever is less, and a size of 0 leaves it untouched.
  int rc = ReadAnswerLines(ctx, kListLines, kIdentTicks, [&](std::string_view line) {
    if (!first) return;
    first = false;
    listed = line != "OK" && !StartsWith(line, "ERROR");
    if (!size) return;
    line = line.substr(0, std::min<size_t>(kHashVoiceTextMax, size - 1));
    std::memcpy(text, line.data(), line.size());
    text[line.size()] = 0;
  });
  if (rc == kModemAborted) return rc;
  // A modem that lists no voice devices has none, whatever it said to "AT#CLS=8".
  return rc != kModemOk || listed ? kModemOk : kModemRejected;
}

// The flag has three states: 1 accepted, -1 refused, and unchanged when no clear answer came. Only
// an abort is returned, so a modem without "+VDR" does not end the identification.
int ProbeVoiceReceive(LineContext* ctx) {
  int rc = ModemCommandOk(ctx, "AT+VDR=?");
  if (rc == kModemOk) ctx->modem.setup.voiceReceive = 1;
  if (rc == kModemRejected) ctx->modem.setup.voiceReceive = -1;
  return rc == kModemAborted ? rc : kModemOk;
}

int ReportCallerIdLimits(LineContext* ctx, int profileId) {
  const ModemState& m = ctx->modem;
  const bool tapiLine = ModemOnTapiLine(ctx);
  const bool tapiCallerId = !m.tapi.callerIdCommand.empty();
  const int voiceReceive = m.setup.voiceReceive;
  std::vector<uint8_t> buffer;
  const bool known = ChipProfileOf(profileId, &buffer);
  const bool gsmProfile = known && (AsProfile(buffer).features & kChipNoCallerIdCommand) != 0;

  // A line that is not on TAPI gets 1 if "+VDR" was refused and 2 otherwise. On a TAPI line whose
  // caller-ID command is known the value stays 0, unless the profile is a GSM one.
  uint32_t ring = 0;
  if (!tapiLine) ring = voiceReceive == -1 ? 1 : 2;
  else if (gsmProfile) ring = 1;
  else if (!tapiCallerId) ring = voiceReceive == -1 ? 1 : 3;
  const std::string ringText = voiceReceive == 1 ? "vdr" : "";

  uint32_t callerId = 0;
  std::string callerIdText;
  // The command is taken by value, so an "AT" added here does not show in the caller's string:
  // callerIdText is saved as the profile has it.
  auto tryCommand = [&](std::string command, bool* ok) {
    if (!StartsWith(Upper(command), "AT")) command = "AT" + command;
    int rc = ModemCommandOk(ctx, command.c_str());
    *ok = rc == kModemOk;
    return rc;
  };
  // A GSM profile matches neither branch: no caller-ID command is sent and the value stays 0.
  if (known && !gsmProfile) {
    std::string command = FixedText(AsProfile(buffer).callerIdOn, sizeof AsProfile(buffer).callerIdOn);
    // A command supplied by TAPI settles the matter, so the profile's own is not tried.
    if (tapiLine && tapiCallerId) {
      callerId = 0;
    } else if (command.empty()) {
      callerId = 1;
    } else {
      bool ok = false;
      if (tryCommand(command, &ok) == kModemAborted) return kModemAborted;
      if (tapiLine) {
        callerId = ok ? 4 : 1;
        if (ok) callerIdText = command;
      } else {
        callerId = ok ? 0 : 1;
      }
    }
  } else if (!known) {
    if (tapiLine) {
      callerId = tapiCallerId ? 0 : 4;
    } else {
      bool ok = false;
      if (tryCommand("AT#CID=1", &ok) == kModemAborted) return kModemAborted;
      // The second form is sent only if the first was not accepted; a modem that takes either one
      // gets 0.
      if (!ok && tryCommand("AT+VCID=1", &ok) == kModemAborted) return kModemAborted;
      callerId = ok ? 0 : 2;
    }
  }
  SaveModemLimitations(ctx, callerId, callerIdText, ring, ringText);
  return kModemOk;
}

// --- Short set-ups ---

int ModemBasicSetup(LineContext* ctx) {
  if (!ModemOnTapiLine(ctx)) {
    PurgeModemInput(ctx);
    if (int rc = ModemCommand(ctx, "AT"); rc != 0) return rc;
    int rc = ReadModemResponse(ctx, 18);
    if (ModemResultFatal(rc)) return rc;
    // One more line is read when the first is not OK, for instance because the echo, still on at
    // this point, came before it.
    if (!ResponseIs(ctx, "OK") && ModemResultFatal(rc = ReadModemResponse(ctx, 36))) return rc;
  }
  PurgeModemInput(ctx);
  if (int rc = ModemCommand(ctx, "ATQ0V1E0&D2"); rc != 0) return rc;
  int rc = ReadModemResponse(ctx, kCapabilityTicks);
  if (ModemResultFatal(rc)) return rc;
  if (!ResponseIs(ctx, "OK")) {
    // A call may come in during the set-up. The RING is noted in ringSeen so that it is not lost,
    // and the next line is read as the modem's answer.
    if (ResponseIs(ctx, "RING")) ctx->modem.ringSeen = 1;
    if (ModemResultFatal(rc = ReadModemResponse(ctx, kIdentTicks))) return rc;
  }
  return SleepTicksOrHangUp(ctx, 2);
}

int SetModemClock(LineContext* ctx) {
  const LocalTime now = EngineLocalTime();
  // A dayOfWeek of 0 is sent as 7; the other values are sent as they are.
  const int weekday = now.dayOfWeek == 0 ? 7 : now.dayOfWeek;
  char command[64];
  std::snprintf(command, sizeof command, "AT#D=%d,%d,%d", weekday, now.hour, now.minute);
  if (ModemCommandOkNoGuard(ctx, command) == kModemAborted) return kModemAborted;
  int rc = ModemAsk(ctx, "AT#C?", 36, true);
  if (rc == kModemAborted) return rc;
  std::string kept;
  bool hasSecondComma = false;
  if (rc == kModemOk) {
    std::string_view answer(ctx->modem.responseLine);
    if (size_t first = answer.find(','); first != std::string_view::npos) {
      if (size_t second = answer.find(',', first + 1); second != std::string_view::npos) {
        // Everything from the second comma on is kept: of "3,5,100,0" that is ",100,0". With 4
        // rings and volume 6 the command becomes "AT#C=4,6,100,0", so only the first two values
        // change.
        kept = answer.substr(second);
        hasSecondComma = true;
      }
    }
  }
  // Takes the line after the "#C?" answer, so that it is not mistaken for the reply to the next
  // command.
  if (ReadModemResponse(ctx, 9) == kModemAborted) return kModemAborted;
  const auto [rings, volume] =
      ReadSetting(ctx, [](const LineSettings& s) { return std::pair{s.usrMaxRing, s.usrRingVolume}; });
  if (hasSecondComma)
    std::snprintf(command, sizeof command, "AT#C=%d,%d%.40s", rings, volume, kept.c_str());
  else
    std::snprintf(command, sizeof command, "AT#C=%d,%d,100", rings, volume);
  // A refusal or timeout counts as success here: a modem that does not take these settings must
  // not stop PrepareMemoryModem. Only an abort gets through.
  return ModemCommandOk(ctx, command) == kModemAborted ? kModemAborted : kModemOk;
}

int PrepareMemoryModem(LineContext* ctx) {
  // The order matters: the set-up turns off the echo, the modem then goes to class 0, and only
  // after that are the clock and ring settings sent. The last step runs only if a ring cadence
  // call is installed.
  if (int rc = ModemBasicSetup(ctx); rc != 0) return rc;
  if (int rc = ModemCommandOk(ctx, "AT+FCLASS=0"); rc != 0) return rc;
  if (int rc = SetModemClock(ctx); rc != 0) return rc;
  return gModemCalls.setRingCadence ? gModemCalls.setRingCadence(ctx, 1) : kModemOk;
}
