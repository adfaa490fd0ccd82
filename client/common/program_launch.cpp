#include "client/common/program_launch.h"

#include "client/common/lang_unit.h"
#include "client/common/text_utils.h"
#include "platform/msg/msg.h"
#include "platform/process/process.h"

namespace kx {

namespace {

bool Matches(const platform::WindowInfo& info, std::string_view className, std::string_view captionPrefix) {
  return !captionPrefix.empty() && className.size() <= kMaxWindowClassChars && info.className == className &&
         std::string_view(info.caption).starts_with(captionPrefix);
}

}  // namespace

std::vector<TWindowId> FindAppWindows(std::string_view className, std::string_view captionPrefix) {
  std::vector<TWindowId> windows;
  platform::EnumWindows([&](const platform::WindowInfo& info) {
    if (Matches(info, className, captionPrefix)) windows.push_back(info.window);
    return true;
  });
  return windows;
}

TWindowId FindAppWindow(std::string_view className, std::string_view captionPrefix) {
  TWindowId found = 0;
  platform::EnumWindows([&](const platform::WindowInfo& info) {
    if (!Matches(info, className, captionPrefix)) return true;
    found = info.window;
    return false;
  });
  return found;
}

void PostToAppWindows(std::string_view className, std::string_view captionPrefix, uint16_t message, uint16_t wParam,
                      int32_t lParam) {
  for (TWindowId window : FindAppWindows(className, captionPrefix))
    platform::PostMessage(window, message, wParam, lParam);
}

int RunProgram(const std::vector<std::string>& argv, int /*showMode*/) {
  if (argv.empty() || argv.front().empty()) return platform::WindowsErrorCode(ENOENT);
  return platform::WindowsErrorCode(platform::StartDetached(argv));
}

std::string QuotedProgramName(std::string_view program) {
  if (program.starts_with('"')) return std::string(program);
  std::string quoted = "\"";
  for (char c : program) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

std::string RunProgramErrorText(int code, std::string_view quotedProgram, bool russian, const TIniFile* langIni) {
  switch (code & 0xFFFF) {
    case 2:
      return ReplacePercentS(GetLangConstEx("Файл %s не найден", "msgFileNotFound", lsMovraFax, russian, langIni),
                             {quotedProgram});
    case 8:
    case 14:
      return ReplacePercentS(
          GetLangConstEx("Не хватает памяти для запуска файла %s", "ErMes1", lsMovraFax, russian, langIni),
          {quotedProgram});
    default:
      return ReplacePercentS(GetLangConstEx("Ошибка %s при загрузке файла %s", "ErMes3", lsMovraFax, russian, langIni),
                             {std::to_string(code), quotedProgram});
  }
}

int RunProgramEx(std::string_view program, const std::vector<std::string>& parameters, bool normal, bool russian,
                 const TIniFile* langIni, std::string* errorText) {
  const std::string quoted = QuotedProgramName(program);
  std::vector<std::string> argv{DequoteString(quoted, '"')};
  argv.insert(argv.end(), parameters.begin(), parameters.end());
  const int code = RunProgram(argv, normal ? kShowNormal : kShowMinimized);
  if (code != 0 && errorText) *errorText = RunProgramErrorText(code, quoted, russian, langIni);
  return code;
}

uint16_t ExecuteProgram(std::string_view program, const std::vector<std::string>& parameters, bool normal,
                        std::string* errorText) {
  return static_cast<uint16_t>(RunProgramEx(program, parameters, normal, IsRussian, LangIni.get(), errorText));
}

int OpenInNotepad(const std::string& file) { return RunProgram({"xdg-open", file}, kShowNormal); }

}  // namespace kx
