/*
 * Passes command texts and DTMF digits between the programs and the engine through the shared
 * record of a line. A sender maps the record by its name, takes the line's command lock and
 * appends; the engine's side takes the text out under the same lock. The data is written before
 * its flag is set, so a reader who sees the flag finds the data complete. The Once variants first
 * compare the new text with what is waiting and refuse repeats and texts that don't fit.
 */
#include "shared_records/line_record.h"

#include <algorithm>
#include <cstring>

#include "platform/codepage/codepage.h"

namespace {

constexpr std::string_view kGlobalPrefix = "Global\\";

std::string CommandLockName(int line, bool serviceWide) { return LineObjectName("MovraFax_CMD", line, serviceWide); }

// The search stops at 399 characters, so a field without a terminating zero isn't read past its
// end.
size_t TextLength(const LineRecord* record) {
  return strnlen(record->engineCommandText, kCommandTextMax);
}

}  // namespace

std::string LineObjectName(std::string_view base, int line, bool serviceWide) {
  std::string name = serviceWide ? std::string(kGlobalPrefix) : std::string();
  name += base;
  name += std::to_string(line);
  return name;
}

std::string LineRecordName(int line, bool serviceWide) { return LineObjectName("MovraFax_MMF", line, serviceWide); }

std::string EngineLockName(bool serviceWide) {
  return (serviceWide ? std::string(kGlobalPrefix) : std::string()) + "kxdrv32";
}

bool EngineOfModeRuns(bool serviceWide) {
  return platform::SingleInstanceLock::HeldElsewhere(EngineLockName(serviceWide));
}

bool CommandTextLock::Acquire(int line, bool serviceWide, int timeoutMs) {
  return platform::IsAcquired(mutex_.Acquire(CommandLockName(line, serviceWide), timeoutMs));
}

int AppendCommandText(LineRecord* record, std::string_view cp1251Text) {
  char* text = record->engineCommandText;
  size_t length = TextLength(record);
  // The blank keeps the last waiting switch and the first new one apart. It uses up room but isn't
  // counted in the result: with 398 characters waiting, "/x" gets the blank and no room, and 2 is
  // returned.
  if (length > 0 && text[length - 1] != ' ' && !cp1251Text.empty() && cp1251Text.front() != ' ') {
    if (length < static_cast<size_t>(kCommandTextMax)) text[length++] = ' ';
  }
  size_t room = kCommandTextMax - length;
  size_t take = std::min(room, cp1251Text.size());
  std::memcpy(text + length, cp1251Text.data(), take);
  // Clears the whole rest of the field. At most 399 characters are in use, so at least one zero
  // ends the text.
  std::memset(text + length + take, 0, kCommandTextSize - length - take);
  // The text is complete before the flag says so.
  CommandPendingWord(record).store(1, std::memory_order_release);
  return static_cast<int>(cp1251Text.size() - take);
}

std::string TakeCommandText(LineRecord* record) {
  CommandPendingWord(record).store(0, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_acquire);
  std::string text(record->engineCommandText, TextLength(record));
  std::memset(record->engineCommandText, 0, kCommandTextSize);
  return text;
}

namespace {

// The word holds bits of both sides; changing it atomically keeps one side from undoing a bit the
// other has just set.
std::atomic_ref<uint32_t> FlagsWord(LineRecord* record) { return std::atomic_ref<uint32_t>(record->flags); }

}  // namespace

void AppendDtmfText(LineRecord* record, std::string_view digits) {
  const size_t length = strnlen(record->dtmfToDial, sizeof record->dtmfToDial);
  // One byte is kept for the zero, which leaves 127 digits: with 120 waiting and 10 added, 7 go in
  // and the last 3 are dropped.
  const size_t take = std::min(digits.size(), sizeof record->dtmfToDial - 1 - length);
  std::memcpy(record->dtmfToDial + length, digits.data(), take);
  record->dtmfToDial[length + take] = 0;
  // The digits are complete before the mark says so.
  FlagsWord(record).fetch_or(kRecordFlagDtmfAdded, std::memory_order_release);
}

std::string TakeDtmfText(LineRecord* record) {
  // The mark decides, not the field: digits without either bit of the mask are not returned.
  if ((FlagsWord(record).load(std::memory_order_acquire) & kRecordFlagDtmfWaiting) == 0) return {};
  std::string digits(record->dtmfToDial, strnlen(record->dtmfToDial, sizeof record->dtmfToDial));
  record->dtmfToDial[0] = 0;
  FlagsWord(record).fetch_and(~kRecordFlagDtmfWaiting, std::memory_order_relaxed);
  return digits;
}

CommandSendResult SendCommandText(int line, bool serviceWide, std::string_view utf8Text) {
  platform::SharedMemory mapping;
  // The size is checked too, since a smaller mapping would put the later fields outside the mapped
  // memory.
  if (!mapping.Open(LineRecordName(line, serviceWide)) || mapping.size() < sizeof(LineRecord))
    return CommandSendResult::kNoRecord;
  CommandTextLock lock;
  if (!lock.Acquire(line, serviceWide, kCommandLockWaitMs)) return CommandSendResult::kLockFailed;
  int cut = AppendCommandText(static_cast<LineRecord*>(mapping.data()), platform::Utf8ToCp1251(utf8Text));
  return cut ? CommandSendResult::kCut : CommandSendResult::kSent;
}

// The results are views into the given text, quotes included, and last only as long as it does.
// The text /f "a b" /q gives three switches; an unclosed quote runs to the end.
std::vector<std::string_view> CommandSwitches(std::string_view text) {
  std::vector<std::string_view> switches;
  size_t p = 0;
  while (p < text.size()) {
    while (p < text.size() && text[p] == ' ') ++p;
    if (p == text.size()) break;
    const size_t start = p;
    bool quoted = false;
    for (; p < text.size() && (quoted || text[p] != ' '); ++p)
      if (text[p] == '"') quoted = !quoted;  // a doubled quote closes and opens again
    switches.push_back(text.substr(start, p - start));
  }
  return switches;
}

bool CommandWaitsAlready(std::string_view pending, std::string_view text) {
  const std::vector<std::string_view> have = CommandSwitches(pending);
  const std::vector<std::string_view> want = CommandSwitches(text);
  // A text without switches asks for nothing, so it counts as waiting already.
  if (want.empty()) return true;
  // Compares the tails: "/b /c" ends "/a /b /c", "/a /b" does not. The size test comes first
  // because the subtraction would otherwise go before the beginning.
  return have.size() >= want.size() && std::equal(want.begin(), want.end(), have.end() - static_cast<std::ptrdiff_t>(want.size()));
}

CommandSendResult AppendCommandTextOnce(LineRecord* record, std::string_view cp1251Text) {
  const std::string_view pending(record->engineCommandText, TextLength(record));
  // A pending flag cleared by the engine means the text was taken, whatever is left in it.
  if (CommandPendingWord(record).load(std::memory_order_acquire) != 0 && CommandWaitsAlready(pending, cp1251Text))
    return CommandSendResult::kAlreadyWaiting;
  // For a text of blanks the search returns npos; the minimum turns that into the length, so
  // substr gives an empty view and doesn't throw.
  const std::string_view added = cp1251Text.substr(std::min(cp1251Text.find_first_not_of(' '), cp1251Text.size()));
  const bool blank = !pending.empty() && pending.back() != ' ';
  // Counts the separating blank that AppendCommandText will add: with 390 waiting, 8 characters
  // fit (399) and 9 are refused.
  if (pending.size() + (blank ? 1 : 0) + added.size() > static_cast<size_t>(kCommandTextMax))
    return CommandSendResult::kNoRoom;
  AppendCommandText(record, added);
  return CommandSendResult::kSent;
}

CommandSendResult SendCommandTextOnce(int line, bool serviceWide, std::string_view utf8Text) {
  platform::SharedMemory mapping;
  if (!mapping.Open(LineRecordName(line, serviceWide)) || mapping.size() < sizeof(LineRecord))
    return CommandSendResult::kNoRecord;
  auto* record = static_cast<LineRecord*>(mapping.data());
  // Asked before the lock, so a line without an engine is reported without waiting for it.
  if (RecordWord(record, offsetof(LineRecord, engineWindow)).load(std::memory_order_acquire) == 0)
    return CommandSendResult::kNoEngine;
  CommandTextLock lock;
  if (!lock.Acquire(line, serviceWide, kCommandLockWaitMs)) return CommandSendResult::kLockFailed;
  return AppendCommandTextOnce(record, platform::Utf8ToCp1251(utf8Text));
}

void PublishRingCadence(LineRecord* record, std::span<const uint8_t> cadence, int type) {
  uint8_t* bytes = RingCadenceBytes(record);
  const size_t n = std::min(cadence.size(), kRingCadenceBytes);
  // Zeroed first, so a shorter cadence leaves no values of the previous ring behind it.
  std::memset(bytes, 0, kRingCadenceBytes);
  std::memcpy(bytes, cadence.data(), n);
  record->callValues[kCallValueRingType] = type;
}

// a"b becomes "a""b", which CommandSwitches keeps as one switch.
std::string QuoteCommandArgument(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  quoted += '"';
  return quoted;
}
