// The main window's hand-overs to other programs: the mail composer (a filled cover page goes as
// a plain copy "temp/@<name>", made with exclusive creation and removed a day later) and the
// user's picture editor ([User] ExtProg as a program, its options and the document, each one
// argument).
#include <QApplication>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "client/common/cover_page_block.h"
#include "client/common/file_kinds.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/program_launch.h"
#include "client/common/text_utils.h"
#include "kxmanager/manager_libraries.h"
#include "kxmanager/manager_main_form.h"
#include "kxmanager/message_transfer.h"
#include "kxmanager/page_writer.h"

namespace kxmanager {

namespace fs = std::filesystem;
using kx::GetLangConst;

// Prepares the open document for another program and starts that program. For mail,
// ReserveMailCopyName claims a file name, WritePages fills the file with the cover drawn in, and
// the mail dialog gets its path; a document without a filled cover goes as it is. For editing,
// EditorCommand splits the configured setting, and a document of another kind is first converted
// to a .tif beside it. Mail copies are left on disk after the hand-over, and RemoveOldMailCopies
// clears them later.
std::string ReserveMailCopyName(const std::string& tempFolder, const std::string& documentName) {
  const std::string ext(kx::ExtractFileExt(documentName));
  const std::string base = "@" + documentName.substr(0, documentName.size() - ext.size());
  for (int n = 1; n <= 9999; ++n) {
    // For "fax.tif" the names tried are "@fax.tif", "@fax (2).tif", "@fax (3).tif" and so on. The
    // empty file made here holds the name until the pages are written.
    const std::string name = kx::IncludeTrailingBackslash(tempFolder) + base + (n > 1 ? " (" + std::to_string(n) + ")" : "") + ext;
    // Made exclusively, so that two copies never share a name.
    if (FILE* file = std::fopen(name.c_str(), "wx")) {
      std::fclose(file);
      return name;
    }
    // Any other error, such as a missing folder, would come back for each number, so the search
    // ends with an empty name.
    if (errno != EEXIST) return {};
  }
  return {};
}

// Touches only regular files whose names start with "@", the mark ReserveMailCopyName gives. A
// folder that cannot be opened gives an empty loop, not an exception.
void RemoveOldMailCopies(const std::string& tempFolder) {
  std::error_code error;
  const auto dayAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (const auto& entry : fs::directory_iterator(tempFolder, error)) {
    if (!entry.is_regular_file(error) || !entry.path().filename().string().starts_with("@")) continue;
    if (entry.last_write_time(error) < dayAgo) fs::remove(entry.path(), error);
  }
}

// The program's path ends at the first " -" or " /", so it may contain spaces itself: "/opt/my
// editor -n -x" with "a.tif" gives "/opt/my editor", "-n", "-x", "a.tif". Options are split at
// spaces, and quotes have no meaning. An empty setting still gives an empty first element, so
// front() is valid.
std::vector<std::string> EditorCommand(const std::string& setting, const std::string& document) {
  std::string program = setting.substr(0, setting.find(" -"));
  program = program.substr(0, program.find(" /"));
  std::vector<std::string> command = {program};
  std::string options = setting.substr(program.size());
  for (size_t at = 0; at < options.size();) {
    const size_t start = options.find_first_not_of(' ', at);
    if (start == std::string::npos) break;
    const size_t end = options.find(' ', start);
    command.push_back(options.substr(start, end == std::string::npos ? std::string::npos : end - start));
    at = end == std::string::npos ? options.size() : end;
  }
  command.push_back(document);
  return command;
}

void TManagerMainForm::ActionSendByEmailExecute() {
  const TKXDocInfo& d = Viewer.DocInfo;
  if (!d.DocLoaded || d.LoadError || d.CurrentFile.empty()) return;
  std::string attachment = d.CurrentFile;
  // Only a .tif whose first page reports cover fields needs a drawn copy.
  const bool filledCover = kx::HasExtension(d.CurrentFile, ".tif") && Exports.GetOldCPIFDCount &&
                           Exports.GetOldCPIFDCount(d.CurrentFile.c_str(), 1) > 0;
  if (filledCover) {
    const std::string temp = kx::ResolvePathNoCase(kx::DataPath, "temp");
    attachment = ReserveMailCopyName(temp, d.CurrentFileName);
    if (attachment.empty()) {
      kx::ShowErrorMsg(GetLangConst("Ошибка записи файла", "ErWrite", kx::lsMovraFax) + ": " + temp);
      return;
    }
    kx::TCoverFieldsFromBlock cover;
    const TCoverFieldValues* values = cover.Read(d.CurrentFile) ? cover.Values(1) : nullptr;
    std::vector<TPageSource> pages = AllPages(d.PageCount);
    // Only the first page is drawn with its cover, which matches the values read for page 1.
    pages[0].renderCover = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TWriteResult written = WritePages(d.CurrentFile, pages, attachment, d.Description, false, values);
    QApplication::restoreOverrideCursor();
    if (!written.ok) {
      // The reserved file is removed, or a partly written copy would stay under that name.
      std::error_code error;
      fs::remove(attachment, error);
      kx::ShowErrorMsg(written.error);
      return;
    }
  }
  if (Exports.SendMailOutlookDialog) Exports.SendMailOutlookDialog(WindowId(), nullptr, nullptr, nullptr, nullptr, attachment.c_str());
}

void TManagerMainForm::ActionEditExecute() {
  const TKXDocInfo& d = Viewer.DocInfo;
  if (!d.DocLoaded || d.CurrentFile.empty()) return;
  const std::string setting = kx::ReadIniString("User", "ExtProg", "");
  // Split once before any conversion, only to check that the program exists.
  const std::vector<std::string> probe = EditorCommand(setting, d.CurrentFile);
  if (setting.empty() || !kx::FileExists(probe.front())) {
    // Where the editor is chosen: the settings dialog's page of editors.
    kx::ShowErrorMsg(GetLangConst("Не задано имя графического редактора", "mesNoExtProg", kx::lsManager) + "\n" +
                     GetLangConst("Настройка параметров", "cParamDialog", kx::lsCommon) + " \u2192 " +
                     GetLangConst("Папки и файлы", "cPageFol", kx::lsMovraFax) + " \u2192 " +
                     GetLangConst("Редакторы", "cPageFol2", kx::lsMovraFax));
    return;
  }
  std::string document = d.CurrentFile;
  std::string upper = kx::ExtractFileName(document);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Looks for the letters anywhere in the name, so ".tiff" passes as well.
  if (upper.find(".TIF") == std::string::npos && upper.find(".BMP") == std::string::npos) {
    const std::string ext(kx::ExtractFileExt(document));
    const std::string target = document.substr(0, document.size() - ext.size()) + ".tif";
    if (kx::FileExists(target)) {
      if (kx::AskYesNo(GetLangConst("Файл с таким именем существует. Заместить?", "mesFileExists", kx::lsManager) + "\n" +
                       target) != kx::mrYes)
        return;
    }
    const TWriteResult converted = WritePages(document, AllPages(d.PageCount), target, d.Description, false);
    if (!converted.ok) {
      kx::ShowErrorMsg(converted.error);
      return;
    }
    document = target;
  }
  // Split again because the document may now be the converted file.
  const std::vector<std::string> command = EditorCommand(setting, document);
  std::string error;
  if (kx::ExecuteProgram(command.front(), std::vector<std::string>(command.begin() + 1, command.end()), true, &error) != 0)
    kx::ShowErrorMsg(error);
}

}  // namespace kxmanager
