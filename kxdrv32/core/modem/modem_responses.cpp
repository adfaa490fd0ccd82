// Response lines, commands and final results.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "kxdrv32/core/line_context.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/modem/modem_commands.h"
#include "kxdrv32/core/modem/modem_port.h"
#include "kxdrv32/core/settings/engine_log.h"

namespace {

// Sends AT commands to the modem and turns its byte stream into answer lines and result codes.
// ModemSendCommand first drains and examines unasked input, then cleans and writes the command;
// ReadModemResponse collects one line into responseLine, passing DLE codes to HandleDleEvent on
// the way. The ModemCommand... functions combine the two, with WaitFinalResult reading lines until
// one settles the command. responseLine is shared and overwritten by each read, so a caller must
// look at it before reading again.
constexpr int kDleCodeTicks = 6;
constexpr int kLineTailTicks = 3;
constexpr int kDrainTicks = 54;
constexpr int kDrainTicksHangingUp = 3;
constexpr int kDrainMax = 510;
constexpr int kCallerIdText = 80;
constexpr int kResultTicks = 162;
constexpr int kCommandGuardMs = 20;
constexpr uint8_t kCr = '\r';
constexpr uint8_t kLf = '\n';

// With a timeout of 18, 5 elapsed ticks leave 13, and 20 elapsed ticks give 0, which makes the
// next read a poll. The 64-bit subtraction keeps an overrun negative instead of wrapping.
int TicksLeft(uint32_t start, int timeout) {
  int64_t left = int64_t{timeout} - TicksSince(start);
  return left > 0 ? static_cast<int>(left) : 0;
}

bool AnswerModeSet(LineContext* ctx) {
  std::lock_guard lock(ctx->settingsLock);
  // The clamp keeps an unexpected ring type from indexing outside answerMode.
  int type = std::clamp<int>(ctx->callRingType, 0, kRingTypes - 1);
  return ctx->settings.answerMode[type] != 0;
}

// A DLE ring letter while the line waits for a call is the ring itself.
bool IsRingLetter(LineContext* ctx, int code) {
  const ModemState& m = ctx->modem;
  char letter = m.dleLetters[kDleRing];
  // A letter of 0 means the chipset profile has none; without that test a code of 0 would count as
  // a ring.
  return letter != 0 && code == static_cast<uint8_t>(letter) &&
         (ctx->waitingFlag == 1 || m.awaitRingAfterCallerId) && AnswerModeSet(ctx);
}

void SetResponse(LineContext* ctx, const char* text) {
  // strncpy fills the rest with zeros up to byte 254, so nothing of a longer earlier line remains;
  // byte 255 is not written and keeps its terminating zero.
  std::strncpy(ctx->modem.responseLine, text, sizeof ctx->modem.responseLine - 1);
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Expects upper-case text, as ReadModemResponse leaves it. The space in "NO " keeps words that
// merely begin with NO from counting.
bool IsRejection(std::string_view line, bool cmeError) {
  return StartsWith(line, "NO ") || StartsWith(line, "ERROR") || (cmeError && StartsWith(line, "+CME ERROR"));
}

// A line a caller-ID parser took: it is the caller, not the command's answer.
bool TakeCallerId(LineContext* ctx, const char* text) {
  // Without the parser hook no line is taken for a caller, and the wait judges the line itself.
  if (!gModemCalls.parseCallerIdText || !gModemCalls.parseCallerIdText(ctx, text)) return false;
  if (gModemCalls.processCallerId) gModemCalls.processCallerId(ctx);
  return true;
}

// What came unasked before a command: a caller ID, or in monitor mode a parallel telephone's
// event.
int ExamineUnsolicited(LineContext* ctx, std::string_view text) {
  ModemState& m = ctx->modem;
  size_t at = std::string_view::npos;
  // npos is the largest size_t, so min keeps the earliest word found and the caller's text starts
  // there.
  for (std::string_view word : {"NMBR", "CALLER", "NAME"}) at = std::min(at, text.find(word));
  if (at != std::string_view::npos) {
    std::string_view id = text.substr(at, kCallerIdText);
    // Input such as "NMBR = 123", a CR and more text is cut to "NMBR = 123". At most 80 characters
    // remain, which fit responseLine with its closing zero.
    id = id.substr(0, id.find('\r'));
    std::memset(m.responseLine, 0, sizeof m.responseLine);
    std::memcpy(m.responseLine, id.data(), id.size());
    TakeCallerId(ctx, m.responseLine);
    return kModemOk;
  }
  if (!m.monitorMode || !gModemCalls.parseLineEvent) return kModemOk;
  at = std::string_view::npos;
  for (std::string_view word : {"PULSE", "TONE", "OFHK", "ONHK"}) at = std::min(at, text.find(word));
  if (at == std::string_view::npos) return kModemOk;
  // The copy supplies the closing zero that c_str() promises and a string_view does not.
  std::string event(text.substr(at, kCallerIdText));
  return gModemCalls.parseLineEvent(ctx, event.c_str()) == kModemAborted ? kModemAborted : kModemOk;
}

// A command as it may go to the modem: one line, and a dial command only with dialling characters,
// so that no number text can carry commands of its own.
std::string CleanCommand(LineContext* ctx, const char* command) {
  std::string clean;
  size_t dropped = 0;
  // At most 511 characters are kept, so the result fits lastCommand with its closing zero. What
  // lies beyond is cut without being counted as dropped.
  const size_t length = std::min(std::strlen(command), static_cast<size_t>(kCommandMax));
  const bool dial = length >= 3 && std::toupper(static_cast<unsigned char>(command[0])) == 'A' &&
                    std::toupper(static_cast<unsigned char>(command[1])) == 'T' &&
                    std::toupper(static_cast<unsigned char>(command[2])) == 'D';
  for (size_t i = 0; i < length; ++i) {
    auto c = static_cast<unsigned char>(command[i]);
    // "ATDT555-1234" becomes "ATDT5551234" with one character dropped. Other commands lose only
    // control characters, CR and LF among them, so the text stays one command line.
    bool keep = dial && i >= 3 ? IsDialCharacter(static_cast<char>(c)) || c == ' ' : c >= 0x20 && c != 0x7F;
    if (keep)
      clean += static_cast<char>(c);
    else
      ++dropped;
  }
  // A ';' returns the modem to commands after dialling: the dial string ends there.
  if (size_t semicolon = dial ? clean.find(';', 3) : std::string::npos; semicolon != std::string::npos) {
    // For "ATD123;45" the semicolon is at index 6 of 9 characters, so 9 - 6 - 1 = 2 are dropped
    // and "ATD123;" remains.
    dropped += clean.size() - semicolon - 1;
    clean.erase(semicolon + 1);
  }
  if (dropped) ModemLogf(ctx, kLogEngine, "%zu characters dropped from the command", dropped);
  return clean;
}

// kWaitOk also accepts "+CME ERROR" as a refusal and offers lines to the parallel-telephone parser
// in monitor mode; kWaitOkNoGuard does neither. kWaitConnect ends on CONNECT or a refusal.
enum WaitKind { kWaitOk, kWaitOkNoGuard, kWaitConnect };

// Reads lines until the command's final result; unrelated lines (rings, caller IDs, echoes) do not
// end the wait, and a wait that saw nothing else ends as a time-out, not as success.
int WaitFinalResult(LineContext* ctx, WaitKind kind) {
  ModemState& m = ctx->modem;
  const uint32_t start = ModemTickCount();
  while (TicksRunning(start, kResultTicks)) {
    // The overall clock is checked only between lines and each read gets the full limit again, so
    // a line arriving late can stretch the wait well past 162 ticks.
    if (int rc = ReadModemResponse(ctx, kResultTicks); rc != 0) return rc;
    std::string_view line(m.responseLine);
    if (kind == kWaitConnect) {
      if (line == "RING") continue;
      if (StartsWith(line, "CONNECT")) return kModemOk;
      if (IsRejection(line, false)) return kModemRejected;
      continue;
    }
    if (kind == kWaitOk && m.monitorMode && gModemCalls.parseLineEvent) {
      int event = gModemCalls.parseLineEvent(ctx, m.responseLine);
      if (event == kModemAborted) return kModemAborted;
      // 1 means the parser took the line; with 0 it may still be the command's result and is
      // tested below. Caller IDs are not tried on this branch.
      if (event == 1) continue;
    } else if (TakeCallerId(ctx, m.responseLine)) {
      continue;
    }
    if (line == "RING") {
      // The ring does not answer the command, but it is remembered in ringSeen.
      m.ringSeen = 1;
      continue;
    }
    if (line == "OK" || line == "VCON") return kModemOk;
    if (IsRejection(line, kind == kWaitOk)) return kModemRejected;
  }
  // Reached only when unrelated lines kept coming until the time was up; a silent modem already
  // left through the read's own time-out.
  LogText(ctx, "No final result");
  return kModemTimeout;
}

}  // namespace

bool IsDialCharacter(char c) {
  if (c >= '0' && c <= '9') return true;
  // strchr also finds the closing zero of the set, so '\0' has to be excluded separately.
  return std::strchr("ABCDabcd*#+,;!@WPTwpt", c) != nullptr && c != '\0';
}

int ReadModemResponse(LineContext* ctx, int timeout) {
  ModemState& m = ctx->modem;
  if (ModemDemoLine(ctx)) {
    SetResponse(ctx, "OK");
    return ModemStopRequested(ctx) ? kModemAborted : kModemOk;
  }
  std::memset(m.responseLine, 0, sizeof m.responseLine);
  // A negative timeout reads nothing and leaves the line empty; 0 still polls for a byte.
  if (timeout < 0) return kModemTimeout;
  const uint32_t start = ModemTickCount();

  int byte = 0;
  for (;;) {
    byte = ModemReadByte(ctx, TicksLeft(start, timeout));
    if (byte < 0) return byte;
    // Skips the CR and LF that a modem sends ahead of an answer, so the line starts with its first
    // real character.
    if (byte == kCr || byte == kLf || byte == kXon || byte == kXoff) continue;
    if (byte != kDle) break;
    int code = ModemReadByte(ctx, kDleCodeTicks);
    if (ModemResultFatal(code)) return code;
    // A DLE whose code does not follow in time is dropped, and the search for a line goes on.
    if (code < 0) continue;
    HandleDleEvent(ctx, code);
    if (IsRingLetter(ctx, code)) {
      // Callers see the same text whether the ring came as a DLE code or as a line.
      SetResponse(ctx, "RING");
      return kModemOk;
    }
  }

  // The rest of the line has at least a few ticks even when the wait has nearly run out.
  const int tail = std::max(TicksLeft(start, timeout), kLineTailTicks);
  const uint32_t tailStart = ModemTickCount();
  int length = 0;
  auto store = [&](int c) { m.responseLine[length++] = static_cast<char>(c); };
  store(byte);
  int result = kModemOk;
  // At most 127 characters are stored, so the closing zero after the loop always has room.
  while (length < kResponseLineMax) {
    if (length >= 2) {
      char a = m.responseLine[length - 2], b = m.responseLine[length - 1];
      // Only a CR and LF pair, in either order, ends the line; "OK" with CR and LF has length 4
      // and is cut to 2. A single CR or LF is stored as part of the text.
      if ((a == '\r' && b == '\n') || (a == '\n' && b == '\r')) {
        length -= 2;
        m.responseLine[length] = 0;
        break;
      }
    }
    byte = ModemReadByte(ctx, TicksLeft(tailStart, tail));
    if (byte == kModemTimeout) {
      // The part received so far is kept, logged and converted, so a caller can still read it
      // although the result is a time-out.
      result = kModemTimeout;
      break;
    }
    if (byte < 0) return byte;
    if (byte == kXon || byte == kXoff) continue;
    if (byte == 0) {
      // A zero byte would end the C string early, so a space takes its place.
      store(' ');
      continue;
    }
    if (byte == kDle) {
      int code = ModemReadByte(ctx, kDleCodeTicks);
      if (ModemResultFatal(code)) return code;
      if (code < 0) continue;
      HandleDleEvent(ctx, code);
      if (IsRingLetter(ctx, code)) {
        // A ring inside a line replaces the text gathered so far; that part is not logged.
        std::memset(m.responseLine, 0, sizeof m.responseLine);
        SetResponse(ctx, "RING");
        return kModemOk;
      }
      continue;
    }
    store(byte);
  }
  m.responseLine[length] = 0;
  LogLine(ctx, kLogText, kLogFromModem, 0, m.responseLine);
  for (int i = 0; i < length; ++i) {
    char& c = m.responseLine[i];
    // Runs after logging, so the log shows the modem's own spelling while comparisons see upper
    // case.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

int ModemSendCommand(LineContext* ctx, const char* command) {
  ModemState& m = ctx->modem;
  m.dialMarker = 0;
  if (!command) {
    LogLine(ctx, kLogText, kLogToModem, 0, "Out NULL");
    return kModemOk;
  }
  if (ModemDemoLine(ctx)) return kModemOk;

  // Whatever came unasked is looked at before the command, for at most a short while.
  const bool hangingUp = ctx->noAbort != 0;
  char collected[kDrainMax + 1];
  int count = 0;
  const uint32_t start = ModemTickCount();
  // Ends as soon as the input is empty; the tick limit, 3 during a hang-up and 54 otherwise,
  // matters only when bytes keep coming.
  while (TicksRunning(start, hangingUp ? kDrainTicksHangingUp : kDrainTicks)) {
    int byte = ModemReadByte(ctx, 0);
    if (byte == kModemTimeout) break;
    if (byte < 0) return byte;
    if (byte == kDle) {
      int code = ModemReadByte(ctx, kDleCodeTicks);
      if (ModemResultFatal(code)) return code;
      if (code >= 0) HandleDleEvent(ctx, code);
      continue;
    }
    // Bytes beyond 510 are still read, so that the input empties, but not kept; the spare place
    // holds the closing zero.
    if (count < kDrainMax) collected[count++] = static_cast<char>(byte);
  }
  // Leftover input must be gone before the command is sent, or an old line could be taken for its
  // answer.
  PurgeModemInput(ctx);
  if (count > 0) {
    collected[count] = 0;
    LogLine(ctx, kLogText, kLogFromModem, 0, collected);
    if (!hangingUp && ExamineUnsolicited(ctx, std::string_view(collected, static_cast<size_t>(count))) == kModemAborted)
      return kModemAborted;
  }

  int pause = 0;
  {
    std::lock_guard lock(ctx->settingsLock);
    // Copied out so that the lock is not held during the delay that follows.
    pause = ctx->settings.modemCmdPause;
  }
  if (ModemGuardDelay(ctx, pause) == kModemAborted) return kModemAborted;

  std::string line = CleanCommand(ctx, command);
  if (!m.logSuppressed && ctx->statusRecord) {
    char* shown = ctx->statusRecord->lastAtCommand;
    std::memset(shown, 0, sizeof ctx->statusRecord->lastAtCommand);
    std::memcpy(shown, line.data(), std::min(line.size(), static_cast<size_t>(kResponseLineMax)));
  }
  LogLine(ctx, kLogText, kLogToModem, 0, line.c_str());
  std::memset(m.lastCommand, 0, sizeof m.lastCommand);
  std::memcpy(m.lastCommand, line.data(), line.size());
  // Added after the copies, so neither the log nor lastCommand contains the CR.
  line += '\r';
  return ModemSendBytes(ctx, line.data(), static_cast<int>(line.size()));
}

int ModemCommand(LineContext* ctx, const char* command) {
  if (ModemGuardDelay(ctx, kCommandGuardMs) == kModemAborted) return kModemAborted;
  return ModemSendCommand(ctx, command);
}

int ModemCommandOk(LineContext* ctx, const char* command) {
  // A missing or empty string counts as done: nothing is sent and no answer is awaited.
  if (!command || !*command) return kModemOk;
  if (int rc = ModemCommand(ctx, command); rc != 0) return rc;
  if (ModemDemoLine(ctx)) return kModemOk;
  return WaitFinalResult(ctx, kWaitOk);
}

int ModemCommandOkNoGuard(LineContext* ctx, const char* command) {
  if (!command || !*command) return kModemOk;
  if (int rc = ModemSendCommand(ctx, command); rc != 0) return rc;
  if (ModemDemoLine(ctx)) return kModemOk;
  // Besides leaving out the 20 ms guard, this wait does not treat "+CME ERROR" as a refusal; the
  // configured command pause still applies.
  return WaitFinalResult(ctx, kWaitOkNoGuard);
}

int ModemCommandConnect(LineContext* ctx, const char* command) {
  if (ModemDemoLine(ctx)) return kModemOk;
  // A null command sends nothing and returns kModemOk, so the call then simply waits for CONNECT.
  if (int rc = ModemSendCommand(ctx, command); rc != 0) return rc;
  return WaitFinalResult(ctx, kWaitConnect);
}

int ModemSendSilence(LineContext* ctx) {
  if (ctx->modem.v34Mode) return kModemOk;
  if (int rc = ModemCommand(ctx, "AT+FTS=8"); rc != 0) return rc;
  if (ReadModemResponse(ctx, 18) == kModemAborted) return kModemAborted;
  // Without an "OK" the modem gets 8 more ticks and a pause of 2. After that the function reports
  // success whatever came, so a late or missing answer does not stop the caller.
  if (std::strcmp(ctx->modem.responseLine, "OK") != 0) {
    if (ReadModemResponse(ctx, 8) == kModemAborted) return kModemAborted;
    if (SleepTicksOrHangUp(ctx, 2) == kModemAborted) return kModemAborted;
  }
  return kModemOk;
}

int ModemAttention(LineContext* ctx) {
  if (ctx->modem.v34Mode) return kModemOk;
  if (int rc = ModemCommand(ctx, "AT"); rc != 0) return rc;
  ModemSleepMs(110);
  // The answer is read only to take it out of the input; whether it was "OK" is not checked, and
  // only an abort is passed on.
  return ReadModemResponse(ctx, 2) == kModemAborted ? kModemAborted : kModemOk;
}
