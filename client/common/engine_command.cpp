#include "client/common/engine_command.h"

#include <cstddef>
#include <vector>

#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/program_launch.h"
#include "client/common/text_utils.h"
#include "client/common/user_message.h"
#include "kxdrv32/core/line_record.h"

namespace kx {

namespace {

// The characters the engine's dial command takes (capital letters only, as the modem's command set).
bool IsDialCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'D') || c == '*' || c == '#' || c == '+' || c == ',' ||
         c == '!' || c == '@' || c == 'W' || c == 'P' || c == 'T';
}

std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

bool inProgress = false;

}  // namespace

TEngineCommandResult SendEngineCommand(int line, std::string_view parameters, const std::string& programFolder,
                                       bool russian, const TIniFile* langIni, std::string* errorText) {
  const bool serviceWide = IsServiceMode(WinVersion, MainIni.get());
  switch (SendCommandTextOnce(line, serviceWide, parameters)) {
    case CommandSendResult::kSent:
    case CommandSendResult::kCut:
      return TEngineCommandResult::Sent;
    case CommandSendResult::kAlreadyWaiting:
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
    case CommandSendResult::kNoRecord:
    case CommandSendResult::kNoEngine:
      break;
  }
  // The engine joins its arguments with blanks into its start-up command: one argument keeps the
  // command text exactly as written, quotes included.
  std::vector<std::string> arguments;
  if (std::string command = Trimmed(parameters); !command.empty()) arguments.push_back(std::move(command));
  const int code = RunProgramEx(IncludeTrailingBackslash(programFolder) + "kxdrv32", arguments, false, russian,
                                langIni, nullptr);
  return code == 0 ? TEngineCommandResult::EngineStarted : TEngineCommandResult::EngineNotStarted;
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

int32_t EngineLineState(int line) {
  platform::SharedMemory mapping;
  if (!mapping.Open(LineRecordName(line, IsServiceMode(WinVersion, MainIni.get()))) || mapping.size() < sizeof(LineRecord))
    return 0;
  return RecordWord(static_cast<LineRecord*>(mapping.data()), offsetof(LineRecord, lineState)).load();
}

std::string CommandArgument(std::string_view text) { return QuoteCommandArgument(text); }

std::string DialStringArgument(std::string_view number) {
  std::string dial;
  for (char c : number)
    if (IsDialCharacter(c)) dial += c;
  return CommandArgument(dial);
}

}  // namespace kx
