/*
 * Wraps single calls into client libraries. Each wrapper loads its library through
 * LoadClientLibrary, binds one export, converts UTF-8 texts to Windows-1251 and calls it. The
 * library object is local to the wrapper, so results have to be copied out before it returns.
 */
#include "client/common/library_calls.h"

#include <algorithm>
#include <cstring>

#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "client/common/user_message.h"
#include "platform/binder/binder.h"
#include "platform/codepage/codepage.h"

namespace kx {

namespace {

// The library of the program folder, or none; `reportLoadError` shows the load error box.
bool LoadClientLibrary(platform::SharedLibrary& library, const char* name, bool reportLoadError) {
  const std::string file = platform::SharedLibraryFileName(name);
  // ProgramPath is empty until the suite paths are set; the platform's program folder then serves.
  const std::string folder = ProgramPath.empty() ? platform::ProgramFolder() + "/" : IncludeTrailingBackslash(ProgramPath);
  if (library.Load(folder + file)) return true;
  // The message is itself a language text, so its wording follows the language globals; "%s"
  // receives the library's file name.
  if (reportLoadError)
    ShowUserError(GetProductTitle(),
                  ReplacePercentS(GetLangConst("Ошибка при загрузке %s", "msgLoadError", lsMovraFax), {file}));
  return false;
}

}  // namespace

int32_t CallExecuteOpenDlg(uint32_t owner, std::string& fileName, size_t maxLength, int32_t kind) {
  platform::SharedLibrary library;
  if (!LoadClientLibrary(library, "kxopen", true)) return 0;
  auto* dialog = library.Bind<ExecuteOpenDlgFn>("ExecuteOpenDlg");
  if (!dialog) return 0;
  char buffer[256] = {};
  const std::string current = platform::Utf8ToCp1251(fileName);
  // Copies at most 255 bytes, so the zeroed buffer keeps its terminator: a 300-byte name arrives
  // as its first 255 bytes.
  std::memcpy(buffer, current.data(), std::min(current.size(), sizeof buffer - 1));
  const int32_t result = dialog(owner, buffer, sizeof buffer, kind);
  // On result 0 `fileName` stays as the caller gave it.
  if (result != 0) {
    // Ends the text even if the library filled the whole buffer.
    buffer[sizeof buffer - 1] = 0;
    std::string chosen(buffer);
    // Cut before the conversion, where one byte is one character; cutting the UTF-8 text could
    // split a Cyrillic letter.
    fileName = platform::Cp1251ToUtf8(chosen.substr(0, std::min(chosen.size(), maxLength)));
  }
  return result;
}

int32_t CallShowWarningTipEx(int32_t kind, int32_t x, int32_t y, const std::string& text) {
  constexpr int32_t kNo = 7;
  platform::SharedLibrary library;
  if (!LoadClientLibrary(library, "kxopen", true)) return kNo;
  auto* tip = library.Bind<ShowWarningTipExFn>("ShowWarningTipEx");
  // The converted temporary lives until the call returns, so the library may use the pointer only
  // during the call.
  return tip ? tip(kind, x, y, platform::Utf8ToCp1251(text).c_str()) : kNo;
}

void CallAboutC(int32_t kind, int32_t x, int32_t y) {
  platform::SharedLibrary library;
  if (!LoadClientLibrary(library, "kxcommon", true)) return;
  if (auto* about = library.Bind<AboutCFn>("AboutC")) about(kind, x, y);
}

int32_t CallSetAbonent(int32_t x, int32_t y, TAbonRecord* record, uint8_t mode, TIniFile& settings,
                       const std::string& bookName, int32_t recordIndex) {
  // Written before the library is loaded, so the setting changes even when -1 is returned.
  settings.WriteBool("Spr", "cwab", bookName == "RunWab");
  platform::SharedLibrary library;
  if (!LoadClientLibrary(library, "kxabon", false)) return -1;
  auto* dialog = library.Bind<SetAbonentFn>("Set_Abonent");
  if (!dialog) return -1;
  uint8_t book[256] = {};
  const std::string bytes = platform::Utf8ToCp1251(bookName);
  // The length must fit in one byte, and 255 characters plus that byte fill the array exactly.
  // "RunWab" gives book[0] = 6 with the letters in book[1] to book[6].
  book[0] = static_cast<uint8_t>(std::min<size_t>(bytes.size(), 255));
  std::memcpy(book + 1, bytes.data(), book[0]);
  return dialog(x, y, record, mode, book, recordIndex);
}

int32_t SetAbonent(int32_t x, int32_t y, TAbonRecord* record, uint8_t mode, const std::string& bookName,
                   int32_t recordIndex) {
  // MainIni is tested because CallSetAbonent takes the settings by reference.
  return MainIni ? CallSetAbonent(x, y, record, mode, *MainIni, bookName, recordIndex) : -1;
}

}  // namespace kx
