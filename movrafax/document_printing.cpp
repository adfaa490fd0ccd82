#include "movrafax/document_printing.h"

#include "client/common/file_kinds.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_files.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/printers.h"
#include "client/common/text_utils.h"
#include "movrafax/ghostscript_pages.h"
#include "movrafax/state_records.h"

namespace movrafax {

using kx::lsMovraFax;

namespace {

// As the print-job converter decides: an empty send folder is never the root folder.
std::string SendFolder() {
  return CurrentLineBlock.SendPath.empty() ? kx::DataPath + "Out/" : kx::IncludeTrailingBackslash(CurrentLineBlock.SendPath);
}

}  // namespace

TPrintFileResult WT_PrintFile(const std::string& file) {
  if (!kx::FileExists(file)) {
    kx::ShowErrorMsg(kx::ReplacePercentS(kx::GetLangConst("Файл %s не найден", "msgFileNotFound", lsMovraFax), {file}));
    return TPrintFileResult::Failed;
  }
  // The suite's own fax documents go as they are (a damaged one is reported where it is read); a
  // PDF only when it reads as a fax document: any other PDF is printed like every other document.
  const bool pdf = kx::HasExtension(file, ".pdf");
  if (kx::IsSendableFile(file, kx::MainIni.get()) || (kx::IsFaxDocumentFile(file) && !pdf) || kx::IsWaveFile(file) ||
      kx::IsScriptFile(file))
    return TPrintFileResult::NoConversion;
  std::string reason;
  if (kx::FaxPrinterInstalled()) {
    if (kx::PrintToFaxPrinter(file, &reason) > 0) return TPrintFileResult::Printing;
  } else if (const std::string gs = GhostscriptProgram(); gs.empty()) {
    reason = kx::GetLangConst("не установлен принтер факса MovraFax и не найден Ghostscript", "mesNoFaxPrinterNoGs",
                              lsMovraFax);
  } else if (!GhostscriptReads(file)) {
    reason = kx::GetLangConst("не установлен принтер факса MovraFax, а Ghostscript не читает такие файлы",
                              "mesNoFaxPrinterGsKind", lsMovraFax);
  } else if (StartGhostscriptPages(gs, file, SendFolder(), &reason)) {
    return TPrintFileResult::Printing;
  }
  kx::ShowErrorMsg(kx::GetLangConst("Невозможно преобразовать файл", "mesUnableConvertFile", lsMovraFax) + ":" + file +
                   (reason.empty() ? "" : " (" + reason + ")"));
  return TPrintFileResult::Failed;
}

}  // namespace movrafax
