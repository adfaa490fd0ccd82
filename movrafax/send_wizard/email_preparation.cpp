// The wizard's e-mail step: the document as an attachment of the desktop's mail composer. A fax
// document is stamped with its header line in a copy in Temp/ and may become a PDF; any other file
// goes as a copy. Copies are "@<name>", made with exclusive creation so that no other file is
// written over, and the ones older than a day go at the next start of the wizard.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "client/common/file_kinds.h"
#include "client/common/lang_unit.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/short_string.h"
#include "client/common/text_utils.h"
#include "kxcore32/imaging/header_params.h"
#include "movrafax/library_binding.h"
#include "movrafax/send_wizard/send_dialog.h"
#include "movrafax/state_records.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/data_folders.h"

namespace movrafax {

namespace {

std::string BoxText(const QComboBox* box) { return box ? kx::TrimRightSpaces(box->currentText().toStdString()) : ""; }

std::string TempFolder() { return platform::SubfolderPath(kx::DataPath, platform::kTempFolderName); }

// A new empty file "@<name>" (" (n)" before the extension when taken) in Temp/; empty when none
// could be made.
std::string NewMailCopy(const std::string& source, std::string_view extension = {}) {
  platform::MakeMissingFolders(TempFolder());
  std::string name = TempFolder() + "@" + kx::ExtractFileName(source);
  if (!extension.empty()) name = kx::ChangeFileExt(name, extension);
  const std::string stem = kx::ChangeFileExt(name, ""), ext = name.substr(stem.size());
  for (int n = 1; n < 10000; ++n) {
    const std::string candidate = n == 1 ? name : stem + " (" + std::to_string(n) + ")" + ext;
    if (std::FILE* file = std::fopen(candidate.c_str(), "wx")) {
      std::fclose(file);
      return candidate;
    }
  }
  return {};
}

}  // namespace

void RemoveOldMailCopies() {
  std::error_code error;
  const auto dayAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
  for (const auto& entry : std::filesystem::directory_iterator(TempFolder(), error))
    if (entry.is_regular_file(error) && entry.path().filename().string().starts_with("@") &&
        entry.last_write_time(error) < dayAgo)
      std::filesystem::remove(entry.path(), error);
}

std::string TSendDialog::PrepareEmailAttachment(bool convertToPdf, std::string* error) {
  std::string file = FileToSend;
  if (kx::IsFaxDocumentFile(file)) {
    const bool pdfSource = kx::HasExtension(file, ".pdf");
    bool stamped = false;
    if (Core.AddHeader2Fax) {
      // The library takes the header slot from the settings.
      StoreHeaderChoice();
      HeaderParams header;
      std::memset(&header, 0, sizeof header);
      header.kind = 1;
      header.line = CurrentLine;
      kx::SetFieldText(header.addressee, platform::Utf8ToCp1251(CutText(BoxText(rec_->title), kShortTextChars)));
      kx::SetFieldText(header.destination,
                       platform::Utf8ToCp1251(CutText(BoxText(rec_->company), kShortTextChars)));
      header.headerOff = cbHeader2->isChecked() ? 0 : 1;
      const std::string copy = NewMailCopy(file, pdfSource ? ".tif" : "");
      if (!copy.empty() && Core.AddHeader2Fax(copy.c_str(), file.c_str(), &header) >= 0) {
        file = copy;
        stamped = true;
      } else if (!copy.empty()) {
        std::filesystem::remove(copy);
      }
    }
    if ((convertToPdf || pdfSource) && Core.Tiff2Pdf && (stamped || !pdfSource)) {
      const std::string pdf = NewMailCopy(FileToSend, ".pdf");
      const std::string subject = platform::Utf8ToCp1251(doc_->description->text().toStdString());
      const int32_t result = pdf.empty() ? -3 : Core.Tiff2Pdf(pdf.c_str(), file.c_str(), subject.c_str(), 0, 0);
      if (result == 0) {
        if (stamped) std::filesystem::remove(file);
        file = pdf;
      } else {
        if (!pdf.empty()) std::filesystem::remove(pdf);
        if (error) *error = kx::GetLangConst("Ошибка записи файла", "ErWrite", kx::lsMovraFax) + ": " + std::to_string(result);
      }
    }
    return file;
  }
  const std::string copy = NewMailCopy(file);
  std::error_code copyError;
  if (copy.empty() ||
      !std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing, copyError)) {
    if (error) *error = kx::GetLangConst("Ошибка записи файла", "ErWrite", kx::lsMovraFax) + ": " + copy;
    return {};
  }
  return copy;
}

bool TSendDialog::PrepareEmailFile() {
  if (!Core.SendMailOutlookDialog) return false;
  std::string error;
  const std::string attachment =
      PrepareEmailAttachment(action_.cbConvertEmail2PDF->isEnabled() && action_.cbConvertEmail2PDF->isChecked(), &error);
  if (!error.empty()) kx::ShowErrorMsg(error);
  if (attachment.empty()) return false;
  // The attachment is one argument of the composer's command, never a shell's text.
  return Core.SendMailOutlookDialog(0, nullptr, nullptr, nullptr, nullptr, platform::Utf8ToCp1251(attachment).c_str()) >= 0;
}

}  // namespace movrafax
