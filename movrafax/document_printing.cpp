/*
 * Decides how a file becomes something the engine can send, and words the messages for files and
 * command lines that cannot be sent. WT_PrintFile first asks FaxDocumentFault, then lets sendable
 * kinds pass, and hands the rest to the fax printer or, when that is not installed, to
 * Ghostscript. SendSwitchFault runs the same document check for /SA and /SM but returns the
 * message instead of showing it.
 */
#include "movrafax/document_printing.h"

#include <tiffio.h>

#include <filesystem>
#include <optional>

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

// A file cut short keeps its page directories but loses the coded rows they point to.
bool PagesLieInFile(const std::string& file) {
  // With the error code file_size does not throw; a failure leaves tiff null and the file counts
  // as unreadable.
  std::error_code error;
  const uint64_t size = std::filesystem::file_size(file, error);
  // Both handlers are set for the whole process and not restored, so libtiff stays silent
  // afterwards for other users of it too.
  TIFFSetWarningHandler(nullptr);
  TIFFSetErrorHandler(nullptr);
  TIFF* tiff = error ? nullptr : TIFFOpen(file.c_str(), "r");
  if (!tiff) return false;
  bool inside = true;
  // TIFFOpen has already read the first directory, so the test comes before the step to the next
  // page.
  do {
    const uint64_t* offsets = nullptr;
    const uint64_t* counts = nullptr;
    const tstrip_t strips = TIFFNumberOfStrips(tiff);
    // The arrays belong to the open TIFF and describe the current directory, so they are fetched
    // anew for each page and must not be used after TIFFClose.
    if (!TIFFGetField(tiff, TIFFTAG_STRIPOFFSETS, &offsets) || !TIFFGetField(tiff, TIFFTAG_STRIPBYTECOUNTS, &counts)) {
      inside = false;
      break;
    }
    // A strip at offset 8000 with 3000 bytes ends at 11000; in a file of 10000 bytes it fails, and
    // the remaining strips and pages are not looked at.
    for (tstrip_t strip = 0; strip < strips && inside; ++strip) inside = offsets[strip] + counts[strip] <= size;
  } while (inside && TIFFReadDirectory(tiff));
  TIFFClose(tiff);
  return inside;
}

}  // namespace

namespace {

// As the print-job converter decides: an empty send folder is never the root folder.
std::string SendFolder() {
  return CurrentLineBlock.SendPath.empty() ? kx::DataPath + "Out/" : kx::IncludeTrailingBackslash(CurrentLineBlock.SendPath);
}

}  // namespace

// The order of the checks picks the message: a missing file is reported for any kind, while the
// later checks concern TIFF names only. An empty file is caught before the reading test, which
// would call it damaged.
std::string FaxDocumentFault(const std::string& file) {
  if (!kx::FileExists(file))
    return kx::ReplacePercentS(kx::GetLangConst("Файл %s не найден", "msgFileNotFound", lsMovraFax), {file});
  if (!(kx::IsTifFile(file) || kx::HasExtension(file, ".tiff")) || !kx::DocumentExports.GetFaxInfo) return {};
  std::error_code error;
  if (std::filesystem::file_size(file, error) == 0 && !error)
    return kx::ReplacePercentS(kx::GetLangConst("Файл %s пуст", "msgFaxFileEmpty", lsMovraFax), {file});
  // The second test is needed because a shortened file can still have readable page directories.
  if (!kx::IsMessageFile(file) || !PagesLieInFile(file))
    return kx::ReplacePercentS(kx::GetLangConst("Файл %s не читается как факс-документ: он повреждён или неполон",
                                                "msgFaxFileDamaged", lsMovraFax),
                               {file});
  return {};
}

bool IsSendCommand(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments)
    if (const std::string lower = kx::LowerAscii(argument); lower == "/sa" || lower == "/sm") return true;
  return false;
}

// Reports the first fault found, in the order number, document, contents. "/SA /F:a.tif" therefore
// yields the missing number even if a.tif does not exist, while /SM needs no number because the
// connection is already made.
std::string SendSwitchFault(const std::vector<std::string>& arguments) {
  bool sendAuto = false, sendManual = false, numberGiven = false;
  std::optional<std::string> document;
  for (const std::string& argument : arguments) {
    const std::string lower = kx::LowerAscii(argument);
    if (lower == "/sa") sendAuto = true;
    if (lower == "/sm") sendManual = true;
    // "/T:" alone is three characters long and does not count as a number.
    if (lower.starts_with("/t:") && argument.size() > 3) numberGiven = true;
    // Cut from the argument as typed, not from its lower-case copy, because file names are
    // case-sensitive. The last /F: wins.
    if (lower.starts_with("/f:")) document = argument.substr(3);
  }
  if (!sendAuto && !sendManual) return {};
  const std::string command = sendAuto ? "/SA" : "/SM";
  if (sendAuto && !numberGiven)
    return command + ": " + kx::GetLangConst("не задан номер (/T:<номер>)", "msgSendNoNumber", lsMovraFax);
  if (!document || document->empty())
    return command + ": " + kx::GetLangConst("не задан документ (/F:<файл>)", "msgSendNoDocument", lsMovraFax);
  const std::string fault = FaxDocumentFault(*document);
  return fault.empty() ? std::string() : command + ": " + fault;
}

// Printing means only that the job was started: the caller must wait for the fax document, as
// TCommandLineFiles does between Walk and TakeConvertedFile. Failures are shown to the user here,
// so callers need not report them again.
TPrintFileResult WT_PrintFile(const std::string& file) {
  if (const std::string fault = FaxDocumentFault(file); !fault.empty()) {
    kx::ShowErrorMsg(fault);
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
    // When the fax printer is installed but refuses the job, Ghostscript is not tried; control
    // falls through to the message below with the printer's reason.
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
