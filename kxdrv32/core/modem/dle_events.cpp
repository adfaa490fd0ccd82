// DLE events: the tone and handset letters of the line's chipset profile, DTMF keys, the digits of
// a parallel telephone, and the V.34 codes of T.31.
#include <algorithm>
#include <cstring>
#include <string>

#include "kxdrv32/core/line_context.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/modem/modem_commands.h"
#include "kxdrv32/core/modem/modem_port.h"
#include "platform/clock/clock.h"

namespace {

// Both collectors measure this gap from the digit before, not from the first one. After it
// CollectDtmfDigit drops the old keys, while CollectDialledDigit keeps the number and puts a space
// in it.
constexpr uint32_t kNewInputAfterMs = 9000;
constexpr int kChipProfileWithV = 35;

// T.31 codes of V.34 half-duplex operation.
constexpr int kV34Eot = 0x04;
constexpr int kV34Primary = 'k';
constexpr int kV34Control = 'm';
constexpr int kV34Control1200 = 'n';
constexpr int kV34Control2400 = 'o';
constexpr int kV34PrimaryRateFirst = 'p';  // 2400 bit/s
constexpr int kV34PrimaryRateLast = '}';   // 33600 bit/s

// Pulse digits have the top bit set, which keeps them apart from tone digits in one text: 0xB1 &
// 0x7F is 0x31, the character '1'.
constexpr int kPulseDigitFirst = 0xB0;
constexpr int kPulseDigitLast = 0xC3;
constexpr int kPulseDigitUnknown = 0xC5;
constexpr char kPulseDigitUnknownShown = static_cast<char>(0xF8);  // 'x' once its top bit goes

bool IsToneDigit(int code) {
  return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'D') || code == '*' || code == '#';
}

// A zero letter means that the profile has no such event, so it matches nothing. The cast keeps a
// letter above 0x7F from turning negative where char is signed.
bool Letter(const ModemState& m, int position, int code) {
  char letter = m.dleLetters[position];
  return letter != 0 && code == static_cast<uint8_t>(letter);
}

void ClearDtmfInput(ModemState& m) {
  std::memset(m.dtmfInput, 0, sizeof m.dtmfInput);
  m.dtmfCount = 0;
}

// The end-letter rule: the letter stands for the digit that waited for it. The code to go on with.
int TakeEndLetter(ModemState& m, int code, bool* completed) {
  *completed = false;
  // When no digit waits, the end letter becomes code 0. That is no digit, so the collector refuses
  // it and HandleDleEvent goes on with its own, unchanged code.
  if (Letter(m, kDleDtmfEnd, code)) {
    code = m.pendingDigit;
    m.pendingDigit = 0;
    *completed = true;
  }
  return code;
}

// A digit whose end letter is still to come waits for it.
bool HoldForEndLetter(ModemState& m, int code, bool completed) {
  // A second digit that comes before the end letter replaces the one waiting, so the first is
  // never collected.
  if (m.dleLetters[kDleDtmfEnd] == 0 || completed) return false;
  m.pendingDigit = code;
  return true;
}

}  // namespace

void HandleDleEvent(LineContext* ctx, int code) {
  ModemState& m = ctx->modem;
  m.lastDleTime = platform::TickCount();
  bool logDle;
  {
    // The lock is held just for reading the flag; the log call below runs without it.
    std::lock_guard lock(ctx->settingsLock);
    logDle = (ctx->settings.fullProtocol & 0x8) != 0;
  }
  if (logDle) ModemLogf(ctx, kLogFromModem, "Dle+0x%02X(%c)", code & 0xFF, code >= 0x20 && code < 0x7F ? code : '.');

  if (m.voiceEventsOn && code != 0) {
    // A code the collector takes ends here. Outside monitor mode a profile letter that is also a
    // tone digit is therefore always a key and never reaches the event tests below.
    if (m.monitorMode ? CollectDialledDigit(ctx, code) : CollectDtmfDigit(ctx, code)) return;
    if (!m.handsetEventsOff) {
      if (Letter(m, kDleHandsetOffHook, code)) {
        m.eventWord |= kEventHandsetOffHook;
        m.lastDigitTime = m.lastDleTime;
      }
      if (Letter(m, kDleHandsetOnHook, code)) m.eventWord &= ~kEventHandsetOffHook;
    }
    if (Letter(m, kDleSet80, code)) m.eventWord |= kEventLetter10;
    if (Letter(m, kDleClear80, code)) m.eventWord &= ~kEventLetter10;
    if (m.detectionFlags & 0x2) {
      if (Letter(m, kDleBusy, code)) m.eventWord |= kEventBusy;
      if (Letter(m, kDleDialTone, code)) m.eventWord |= kEventDialTone;
      if (Letter(m, kDleFaxCallingTone, code)) m.eventWord |= kEventFaxCallingTone;
      if (Letter(m, kDleDataCallingTone, code)) m.eventWord |= kEventDataCallingTone;
      if (Letter(m, kDleAnswerTone, code)) m.eventWord |= kEventAnswerTone;
    }
    if (ctx->chipCodeInUse == kChipProfileWithV && code == 'V') m.eventWord |= kEventProfileV;
    return;
  }
  // The V.34 codes count only while voice events are off, because the block above returns for each
  // non-zero code.
  if (!m.v34Mode) return;
  if (code == kV34Eot) {
    m.v34ChannelState = 1;
  } else if (code == kV34Primary) {
    m.v34ChannelState = 2;
    m.v34PrimaryFlag = 1;
  } else if (code == kV34Control) {
    m.v34ChannelState = 3;
  } else if (code == kV34Control1200 || code == kV34Control2400) {
    m.v34ControlRate = code - kV34Control1200;
  } else if (code >= kV34PrimaryRateFirst && code <= kV34PrimaryRateLast) {
    // The rate is kept as a step from 'p': 'p' gives 0 and '}' gives 13.
    m.v34PrimaryRate = code - kV34PrimaryRateFirst;
    m.v34RatePending = 0;
  }
}

bool CollectDtmfDigit(LineContext* ctx, int code) {
  ModemState& m = ctx->modem;
  bool completed = false;
  code = TakeEndLetter(m, code, &completed);
  if (!IsToneDigit(code)) return false;
  // Cleared before the end-letter hold, so a key breaks the silence count as soon as it is heard,
  // even if it is collected later.
  m.silenceCounters.fill(0);
  if (HoldForEndLetter(m, code, completed)) return true;
  // The clear key wipes the input without being stored itself, and it returns before the
  // completion test.
  if (m.clearKey != 0 && code == m.clearKey) {
    ClearDtmfInput(m);
    return true;
  }
  const uint32_t now = platform::TickCount();
  if (m.dtmfCount > 0 && now - m.lastDigitTime > kNewInputAfterMs) ClearDtmfInput(m);
  m.lastDigitTime = now;
  if (m.dtmfCount == 0) m.firstDigitTime = now;
  // Keys beyond kDtmfInputMax are not stored, but they still renew lastDigitTime and run the
  // completion test. The buffer needs one byte more than kDtmfInputMax for the terminator.
  if (m.dtmfCount < kDtmfInputMax) {
    m.dtmfInput[m.dtmfCount++] = static_cast<char>(code);
    m.dtmfInput[m.dtmfCount] = 0;
  }
  DtmfInputComplete(ctx);
  return true;
}

// expectedInput has two meanings. From 1 to kDtmfInputMax it is a number of keys, so 4 completes
// at the fourth key; above that it is the code of the key that ends the input. With 0 nothing
// completes here, though a bit set earlier is still returned.
int DtmfInputComplete(LineContext* ctx) {
  ModemState& m = ctx->modem;
  if (m.expectedInput >= 1 && m.expectedInput <= kDtmfInputMax) {
    if (m.dtmfCount >= m.expectedInput) m.eventWord |= kEventDtmfComplete;
  } else if (m.expectedInput > kDtmfInputMax && m.dtmfCount > 0 &&
             static_cast<uint8_t>(m.dtmfInput[m.dtmfCount - 1]) == m.expectedInput) {
    // The completing key needs a digit before it; alone it starts the input again.
    if (m.dtmfCount >= 2)
      m.eventWord |= kEventDtmfComplete;
    else
      ClearDtmfInput(m);
  }
  return m.eventWord & kEventDtmfComplete;
}

bool CollectDialledDigit(LineContext* ctx, int code) {
  ModemState& m = ctx->modem;
  bool completed = false;
  code = TakeEndLetter(m, code, &completed);
  const bool tone = IsToneDigit(code);
  const bool pulse = (code >= kPulseDigitFirst && code <= kPulseDigitLast) || code == kPulseDigitUnknown;
  // In monitorFlags 0x2 shuts out tone digits and 0x1 shuts out pulse digits. A refused code goes
  // back to HandleDleEvent, where it may still match an event letter.
  bool accepted = tone ? !(m.monitorFlags & 0x2) : pulse && !(m.monitorFlags & 0x1);
  if (!accepted) return false;
  m.silenceCounters.fill(0);
  if (HoldForEndLetter(m, code, completed)) return true;

  const uint32_t now = platform::TickCount();
  size_t length = std::strlen(m.dialledNumber);
  if (length < kDialledNumberMax) {
    if (length > 0 && now - m.lastDigitTime > kNewInputAfterMs && m.dialledNumber[length - 1] != ' ')
      m.dialledNumber[length++] = ' ';
    // Tested again because the space may have taken the last free place; the digit is then left
    // out rather than written past the end.
    if (length < kDialledNumberMax)
      m.dialledNumber[length++] = code == kPulseDigitUnknown ? kPulseDigitUnknownShown : static_cast<char>(code);
    m.dialledNumber[length] = 0;
  }
  m.lastDigitTime = now;
  if (length <= 1) m.firstDigitTime = now;
  // The whole number is formatted anew for each digit, since the P and T marks depend on the
  // digits before.
  if (ctx->statusRecord)
    FormatPulseToneDigits(ctx->statusRecord->phoneNumber, m.dialledNumber, sizeof ctx->statusRecord->phoneNumber);
  return true;
}

// A mark is written where the kind of digit changes: 0xB1 0xB2 '5' becomes "P12T5". Tone digits at
// the start get no T, and a space does not end a pulse run. With a length of 0 or less the
// destination is left untouched.
char* FormatPulseToneDigits(char* destination, const char* source, int length) {
  if (length <= 0) return destination;
  std::string out;
  bool inPulseRun = false;
  for (const char* p = source; *p; ++p) {
    auto c = static_cast<unsigned char>(*p);
    if (c == ' ' || c == 'P' || c == 'T') {
      out += static_cast<char>(c);
    } else if (c & 0x80) {
      if (!inPulseRun) out += 'P';
      inPulseRun = true;
      out += static_cast<char>(c & 0x7F);
    } else {
      if (inPulseRun) out += 'T';
      inPulseRun = false;
      out += static_cast<char>(c);
    }
  }
  size_t keep = std::min(out.size(), static_cast<size_t>(length - 1));
  std::memcpy(destination, out.data(), keep);
  destination[keep] = 0;
  return destination;
}
