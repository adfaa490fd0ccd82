/*
 * Hands command texts to a running engine through the line's shared record, and starts the engine
 * program with the same text when there is no record or no engine window to take it. Plain
 * commands go through SendCommandTextOnce, while keys and withdrawals open the record here and
 * edit the waiting text under the line's command lock. In these edits the text counts as waiting
 * while the pending word is not 0, and UTF-8 arguments are turned into CP1251 before they meet it.
 * The pure text functions do the cutting and joining, so the functions holding the lock just read,
 * replace and store.
 */
#include "client/common/engine_command.h"

#include <cstddef>
#include <cstring>
#include <optional>
#include <vector>

#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/program_launch.h"
#include "client/common/text_utils.h"
#include "client/common/user_message.h"
#include "shared_records/line_record.h"
#include "platform/codepage/codepage.h"

namespace kx {

namespace {

// The characters the engine's dial command takes (capital letters only, as the modem's command set).
bool IsDialCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'D') || c == '*' || c == '#' || c == '+' || c == ',' ||
         c == '!' || c == '@' || c == 'W' || c == 'P' || c == 'T';
}

// Strips blanks only, so tabs stay. The npos test also covers a text of blanks alone, after which
// find_last_not_of is sure to find a character.
std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Set during the whole of SendEngineCommandForLine, the error message included, so that a nested
// call returns EngineBusy and sends nothing. It is a plain flag for calls nested on one thread,
// not a lock between threads.
bool inProgress = false;

// What a send to a running engine came to; nullopt when there is no engine to send to.
std::optional<TEngineCommandResult> SentResult(CommandSendResult sent, bool russian, const TIniFile* langIni,
                                               std::string* errorText) {
  switch (sent) {
    case CommandSendResult::kSent:
    case CommandSendResult::kCut:
      return TEngineCommandResult::Sent;
    case CommandSendResult::kAlreadyWaiting:
      // Not a refusal: errorText stays as it was, so SendEngineCommandForLine shows no message.
      return TEngineCommandResult::AlreadyWaiting;
    case CommandSendResult::kNoRoom:
      if (errorText)
        *errorText = GetLangConstEx("Команда исполнительному модулю не помещается в очередь команд линии",
                                    "msgCommandTooLong", lsMovraFax, russian, langIni);
      return TEngineCommandResult::TooLong;
    case CommandSendResult::kLockFailed:
      if (errorText)
        *errorText = GetLangConstEx("Исполнительный модуль не принял команду", "msgEngineBusy", lsMovraFax,
                                    russian, langIni);
      return TEngineCommandResult::EngineBusy;
    // These two give nullopt, which SendEngineCommand takes as the sign to start the engine. The
    // other results above carry a value, which is why callers may dereference the answer for
    // kLockFailed directly.
    case CommandSendResult::kNoRecord:
    case CommandSendResult::kNoEngine:
      break;
  }
  return std::nullopt;
}

TEngineCommandResult StartEngine(std::string_view parameters, const std::string& programFolder, bool russian,
                                 const TIniFile* langIni) {
  // The engine joins its arguments with blanks into its start-up command: one argument keeps the
  // command text exactly as written, quotes included.
  std::vector<std::string> arguments;
  // " /b" is passed as "/b"; a text of blanks alone adds no argument, and the engine starts
  // without a command.
  if (std::string command = Trimmed(parameters); !command.empty()) arguments.push_back(std::move(command));
  const int code = RunProgramEx(IncludeTrailingBackslash(programFolder) + "kxdrv32", arguments, false, russian,
                                langIni, nullptr);
  return code == 0 ? TEngineCommandResult::EngineStarted : TEngineCommandResult::EngineNotStarted;
}

}  // namespace

TEngineCommandResult SendEngineCommand(int line, std::string_view parameters, const std::string& programFolder,
                                       bool russian, const TIniFile* langIni, std::string* errorText) {
  const bool serviceWide = IsServiceMode(WinVersion, MainIni.get());
  // A full queue or a lock not had in time returns here as well, so neither leads to starting an
  // engine beside the one that is running.
  if (auto sent = SentResult(SendCommandTextOnce(line, serviceWide, parameters), russian, langIni, errorText))
    return *sent;
  return StartEngine(parameters, programFolder, russian, langIni);
}

// Searches from the end for the last "/y:" switch, in either letter case, and inserts the keys
// right behind it, leaving later switches in place. With " /y:12 /b" waiting and keys "34", the
// switch ends at offset 6 and the result is " /y:1234 /b".
std::string JoinWaitingKeys(std::string_view pending, std::string_view keys) {
  const std::vector<std::string_view> switches = CommandSwitches(pending);
  for (auto s = switches.rbegin(); s != switches.rend(); ++s) {
    if (s->size() < 3 || (*s)[0] != '/' || ((*s)[1] != 'y' && (*s)[1] != 'Y') || (*s)[2] != ':') continue;
    // Both lengths are in bytes, so the texts must already be in the record's code page. The empty
    // answer sends SendEngineKeys on to AppendCommandTextOnce, which then decides about the room.
    if (pending.size() + keys.size() > static_cast<size_t>(kCommandTextMax)) return {};
    // The pointer difference is an offset because the switches are views into `pending` itself;
    // copies would make it meaningless.
    const size_t end = static_cast<size_t>(s->data() - pending.data()) + s->size();
    std::string joined(pending.substr(0, end));
    joined += keys;
    joined += pending.substr(end);
    return joined;
  }
  return {};
}

// Tries three ways in turn: joining a waiting "/y:" switch, appending a new one, and, without a
// usable record or an engine window, starting the engine with the switch.
TEngineCommandResult SendEngineKeys(int line, std::string_view keys, const std::string& programFolder, bool russian,
                                    const TIniFile* langIni, std::string* errorText) {
  const bool serviceWide = IsServiceMode(WinVersion, MainIni.get());
  const std::string command = " /y:" + std::string(keys);
  platform::SharedMemory mapping;
  // The size is tested before the cast, since a smaller mapping would be read past its end as a
  // LineRecord.
  if (mapping.Open(LineRecordName(line, serviceWide)) && mapping.size() >= sizeof(LineRecord)) {
    auto* record = static_cast<LineRecord*>(mapping.data());
    if (RecordWord(record, offsetof(LineRecord, engineWindow)).load(std::memory_order_acquire) != 0) {
      // Joined or added under one hold of the lock, so that no key goes as a second switch.
      CommandTextLock lock;
      if (!lock.Acquire(line, serviceWide, kCommandLockWaitMs))
        return *SentResult(CommandSendResult::kLockFailed, russian, langIni, errorText);
      // With the pending word at 0 whatever stands in the text buffer is not waiting, and keys
      // joined to it would go to a command that no longer counts.
      if (CommandPendingWord(record).load(std::memory_order_acquire) != 0) {
        // strnlen stops at the buffer's size, so a text that fills it without a closing zero is
        // not overrun.
        const std::string pending(record->engineCommandText, strnlen(record->engineCommandText, kCommandTextSize));
        if (const std::string joined = JoinWaitingKeys(pending, platform::Utf8ToCp1251(keys)); !joined.empty()) {
          // The pending word is already set and the lock is still held, so replacing the text is
          // enough.
          SetRecordText(record->engineCommandText, joined);
          return TEngineCommandResult::Sent;
        }
      }
      // Takes the record rather than the line number, as the lock is already held here. The
      // dereference needs a result other than kNoRecord and kNoEngine, the two that SentResult
      // answers with nullopt.
      return *SentResult(AppendCommandTextOnce(record, platform::Utf8ToCp1251(command)), russian, langIni,
                         errorText);
    }
  }
  return StartEngine(command, programFolder, russian, langIni);
}

// Compares whole switches and cuts the text where the first of the wanted ones begins. From " /b
// /s:a /t:1" without " /s:a /t:1", two of three switches go: the cut falls at offset 4 and, with
// the trailing blank dropped, " /b" is left.
std::optional<std::string> WithoutWaitingCommand(std::string_view pending, std::string_view text) {
  const std::vector<std::string_view> want = CommandSwitches(text);
  // An empty `want` has to leave here: the index below would then be have.size(), one past the
  // last switch.
  if (want.empty() || !CommandWaitsAlready(pending, text)) return std::nullopt;
  const std::vector<std::string_view> have = CommandSwitches(pending);
  const std::string_view first = have[have.size() - want.size()];
  std::string rest(pending.substr(0, static_cast<size_t>(first.data() - pending.data())));
  while (!rest.empty() && rest.back() == ' ') rest.pop_back();
  return rest;
}

// False covers every case in which nothing was changed: no record, no lock, nothing waiting, or a
// waiting text that does not end with these switches.
bool WithdrawEngineCommand(int line, std::string_view parameters) {
  const bool serviceWide = IsServiceMode(WinVersion, MainIni.get());
  platform::SharedMemory mapping;
  if (!mapping.Open(LineRecordName(line, serviceWide)) || mapping.size() < sizeof(LineRecord)) return false;
  auto* record = static_cast<LineRecord*>(mapping.data());
  // Under the lock the engine takes the text with: it is either still waiting whole or taken.
  CommandTextLock lock;
  if (!lock.Acquire(line, serviceWide, kCommandLockWaitMs)) return false;
  if (CommandPendingWord(record).load(std::memory_order_acquire) == 0) return false;
  const std::string pending(record->engineCommandText, strnlen(record->engineCommandText, kCommandTextSize));
  const std::optional<std::string> rest = WithoutWaitingCommand(pending, platform::Utf8ToCp1251(parameters));
  // nullopt means the command was not found; an empty string means it was the whole waiting text,
  // and goes on to clear the pending word.
  if (!rest) return false;
  SetRecordText(record->engineCommandText, *rest);
  // Cleared after the text is stored, with release order, so that a reader who sees 0 with acquire
  // order also sees the emptied text.
  if (rest->empty()) CommandPendingWord(record).store(0, std::memory_order_release);
  return true;
}

TEngineCommandResult SendEngineCommandForLine(std::string_view parameters, int line) {
  if (inProgress) return TEngineCommandResult::EngineBusy;
  inProgress = true;
  std::string error;
  const TEngineCommandResult result = SendEngineCommand(line, parameters, ProgramPath, IsRussian, LangIni.get(), &error);
  if (!error.empty()) ShowUserError(GetProductTitle(), error);
  inProgress = false;
  return result;
}

// Reads one word atomically and so needs no command lock. The record is opened anew on each call,
// so an engine's record that appears later is found.
int32_t EngineLineState(int line) {
  platform::SharedMemory mapping;
  if (!mapping.Open(LineRecordName(line, IsServiceMode(WinVersion, MainIni.get()))) || mapping.size() < sizeof(LineRecord))
    return 0;
  return RecordWord(static_cast<LineRecord*>(mapping.data()), offsetof(LineRecord, lineState)).load();
}

std::string CommandArgument(std::string_view text) { return QuoteCommandArgument(text); }

// Drops what is not a dial character instead of refusing the number: "+7 (495) 1-2w" becomes
// "+749512", the small w going too. A number with no dial character still yields an argument, an
// empty one.
std::string DialStringArgument(std::string_view number) {
  std::string dial;
  for (char c : number)
    if (IsDialCharacter(c)) dial += c;
  return CommandArgument(dial);
}

}  // namespace kx
