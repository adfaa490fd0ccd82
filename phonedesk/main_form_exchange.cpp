// Tfm1's text exchange: the active list's book exported to a delimited text file (replaced or
// appended to), and a text file imported into it as new records after the import wizard.
#include <QAction>
#include <QApplication>
#include <QFileDialog>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "client/common/confirm_dlg.h"
#include "client/common/lang_qt.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/program_launch.h"
#include "client/common/record_file.h"
#include "client/common/text_utils.h"
#include "client/kxabon/book_files.h"
#include "phonedesk/dialog_placement.h"
#include "phonedesk/import_dialog.h"
#include "phonedesk/field_captions.h"
#include "phonedesk/main_form.h"
#include "phonedesk/record_list_model.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"

namespace phonedesk {

using kx::lsCommon;
using kx::lsMovraFax;
using kx::lsPhoneBook;

namespace {

// The field names of the export's first line, in the language in use.
std::array<std::string, kExportFields> FieldNames() {
  // This order fixes the columns of the name line, and the import compares a file's first line
  // with the same array.
  constexpr TRecordField kOrder[kExportFields] = {rfLastName, rfFirstName,   rfMiddleName, rfTitle, rfCompany,
                                                  rfCountryCode, rfAreaCode, rfFax,        rfPhone, rfNotes};
  std::array<std::string, kExportFields> stored;
  // Exported text is in code page 1251, while captions are UTF-8.
  for (size_t i = 0; i < stored.size(); ++i) stored[i] = platform::Utf8ToCp1251(FieldCaption(kOrder[i]));
  return stored;
}

// A one-touch slot counts as free when it has neither fax nor phone, even if a name is filled in.
bool IsFreeSlot(const TAbItem& item) { return item.Fax.empty() && item.Phone.empty(); }

}  // namespace

// ChooseTextFile, when set, replaces the dialogs. With no proposed name the dialog starts in the
// books folder. A cancel leaves file empty and returns false.
bool Tfm1::PickTextFile(bool save, const std::string& proposed, std::string& file) {
  if (ChooseTextFile) return ChooseTextFile(save, proposed, file);
  const QString filter = kx::LangText("Текстовые файлы", "cf1text", lsPhoneBook) + " (*.csv *.txt)";
  const QString start = QString::fromStdString(proposed.empty() ? Folders.books : proposed);
  file = (save ? QFileDialog::getSaveFileName(this, QString(), start, filter, nullptr, QFileDialog::DontUseNativeDialog)
               : QFileDialog::getOpenFileName(this, QString(), start, filter, nullptr, QFileDialog::DontUseNativeDialog))
             .toStdString();
  return !file.empty();
}

// Writes the active list's records to a text file, building the whole text in memory first so that
// a failed read leaves the target untouched.
void Tfm1::F_expExecute() {
  const TListState& L = Lists[ActiveList];
  if (L.bookPath.empty()) return;
  const std::string book = L.bookPath;
  // PopulateAbList does not load a header for a send list, so L.header says nothing about its
  // protection.
  const bool protectedBook = !L.sendList && kx::IsProtectedBook(L.header);
  std::string file;
  int answer = kx::TConfirmDlg::mrReplace;
  // Cancelling the question about an existing file returns to the file choice; cancelling the file
  // choice ends the export.
  for (;;) {
    std::string proposed = book.empty() ? std::string() : kx::ChangeFileExt(book, ".csv");
    // Search results are named after the upper list's book and proposed in the books folder.
    if (L.tempBook) proposed = Folders.books + kx::ExtractFileNameNoExt(Lists[0].bookPath) + ".csv";
    if (!PickTextFile(true, proposed, file)) return;
    // Added before the existence test, so that the test sees the final name.
    if (std::filesystem::path(file).extension().empty()) file += ".csv";
    if (!kx::FileExists(file)) {
      answer = kx::TConfirmDlg::mrReplace;
      break;
    }
    kx::TConfirmDlg confirm(this);
    CenterFormOverMain(&confirm, this);
    answer = confirm.exec();
    if (answer != kx::TConfirmDlg::mrCancel) break;
  }
  const bool openAfter = kx::ReadIniBool("Spr", "cred", false);
  const bool nameLine = kx::ReadIniBool("Spr", "cfirst", true);
  std::string delimiter = kx::ReadIniString("Spr", "cpar_rasd", ";");
  // The import can store an empty delimiter when a file has none, but the export needs one between
  // its ten fields.
  if (delimiter.empty()) delimiter = ";";
  const TTextFormat format = TextFormatOf(platform::Utf8ToCp1251(delimiter),
                                          platform::Utf8ToCp1251(kx::ReadIniString("Spr", "cpar_quot", "\"")));
  const bool append = answer == kx::TConfirmDlg::mrAppend;
  std::string text;
  // When appending, the file is left with the first line it has, and no second name line lands
  // among the records.
  if (!append && nameLine) text = ExportLine(FieldNames(), format);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Search results live in memory, so each row is fetched through ReadFullRecord, and rows that
  // cannot be read are left out. Other books are read from the file, so their records come in the
  // order read and not in the list's sort order.
  if (L.tempBook) {
    for (size_t row = 0; row < L.items.size(); ++row) {
      TAbonRecord record;
      if (ReadFullRecord(ActiveList, static_cast<int>(row), record)) text += ExportLine(ExportFieldsOf(record), format);
    }
  } else if (ReadBookBlocks(book, L.sendList, L.fieldKey, [&](const TAbonRecord& record, int32_t) {
               text += ExportLine(ExportFieldsOf(record), format);
             }) < 0) {
    // Override cursors stack up, so each exit after setOverrideCursor must restore it, here before
    // the message box appears.
    QApplication::restoreOverrideCursor();
    kx::ShowErrorMsg(
        kx::ReplacePercentS(kx::GetLangConst("Справочник %s не может быть открыт", "cf1CannotOpen", lsPhoneBook), {book}));
    return;
  }
  bool written = false;
  if (append) {
    // The flush makes a late write error, such as a full disk, show up in written.
    std::ofstream out(file, std::ios::binary | std::ios::app);
    written = out && out.write(text.data(), static_cast<std::streamsize>(text.size())) && out.flush();
  } else {
    // A protected book's export holds its records plain: it is the user's alone.
    written = kx::ReplaceFileAtomically(file, text, nullptr, protectedBook && !kx::FileExists(file) ? 0600 : -1);
  }
  QApplication::restoreOverrideCursor();
  if (!written) {
    kx::ShowErrorMsg(
        kx::ReplacePercentS(kx::GetLangConst("Не создать файл %s", "ErCreate", lsMovraFax), {kx::ExtractFileName(file)}));
    return;
  }
  if (openAfter)
    if (const int code = kx::RunProgram({"xdg-open", file}, kx::kShowNormal); code != 0)
      kx::ShowErrorMsg(kx::RunProgramErrorText(code, kx::QuotedProgramName("xdg-open"), kx::IsRussian, kx::LangIni.get()));
}

// Imports a text file into the active book: guess the format, let the wizard settle it, turn the
// lines into records, then write and reload. Nothing is written to the book or the settings until
// the wizard is accepted.
void Tfm1::F_impExecute() {
  const int list = ActiveList;
  TListState& L = Lists[list];
  if (L.bookPath.empty() || L.readOnly || L.tempBook || L.sendList) return;
  std::string file;
  if (!PickTextFile(false, std::string(), file) || !kx::FileExists(file)) return;
  std::string bytes;
  if (!kx::ReadWholeFile(file, bytes)) {
    kx::ShowErrorMsg(kx::ReplacePercentS(kx::GetLangConst("Не открыть файл %s", "ErOpenFile", lsPhoneBook),
                                         {kx::ExtractFileName(file)}));
    return;
  }
  if (bytes.empty()) {
    kx::ShowWarningMsg(
        kx::ReplacePercentS(kx::GetLangConst("Файл %s нулевой длины", "cf1Mess3", lsPhoneBook), {kx::ExtractFileName(file)}));
    return;
  }
  TImportChoice choice;
  choice.file = file;
  const TTextFormat stored = TextFormatOf(platform::Utf8ToCp1251(kx::ReadIniString("Spr", "cpar_rasd", ";")),
                                          platform::Utf8ToCp1251(kx::ReadIniString("Spr", "cpar_quot", "\"")));
  // The delimiter and quote are guessed from the first line and only preset the wizard, whose
  // choice is used for reading.
  const TTextFormat guessed = SniffTextFormat(FirstLine(bytes), stored);
  choice.delimiterSetting = guessed.hasDelimiter ? DelimiterSetting(guessed.delimiter) : std::string();
  choice.quoteSetting = guessed.hasQuote ? std::string(1, guessed.quote) : std::string();
  choice.defaults.country = Rules.country;
  choice.defaults.area = Rules.region;
  {
    TFild_impDlg wizard(choice, kx::ReadIniString("Spr", "conform_filds", ""), kx::SameText(kx::LanguageName, "English"),
                        this);
    CenterFormOverMain(&wizard, this);
    if (!wizard.Execute(choice)) return;
  }
  // The choices are held in code page 1251 and the settings file in UTF-8. The accepted format
  // also becomes the one the next export uses.
  platform::IniFile(kx::MainIni->FileName()).Update([&](platform::IniEditor& e) {
    e.WriteString("Spr", "cpar_rasd", platform::Cp1251ToUtf8(choice.delimiterSetting));
    e.WriteString("Spr", "cpar_quot", platform::Cp1251ToUtf8(choice.quoteSetting));
    e.WriteString("Spr", "conform_filds", FieldMappingText(choice.mapping));
  });
  // The wizard may have switched to another file; the bytes in memory are then still those of the
  // first one.
  if (choice.file != file && !kx::ReadWholeFile(choice.file, bytes)) return;
  // Converted before parsing, because the name line is compared in code page 1251.
  if (choice.dos) bytes = platform::Cp866ToCp1251(bytes);

  const std::string book = L.bookPath;
  // A one-touch list without a known capacity is taken to hold 32 entries. For other books the
  // value is not used.
  const int32_t capacity = L.oneTouch ? (L.capacity > 0 ? L.capacity : 32) : 0;
  std::vector<TAbonRecord> records;
  TTextRecords reader(bytes, TextFormatOf(choice.delimiterSetting, choice.quoteSetting));
  std::vector<std::string> fields;
  const std::array<std::string, kExportFields> names = FieldNames();
  const std::vector<TFieldCaptions> captions = FieldNameCaptions();
  size_t freeSlots = 0;
  if (L.oneTouch) freeSlots = static_cast<size_t>(std::count_if(L.items.begin(), L.items.end(), IsFreeSlot));
  // Room is the free slots plus what can still be added. With capacity 32 and 10 items, 3 of them
  // free, it is 3 + 22 = 25. A list already beyond its capacity adds 0, not a negative number.
  const size_t room = L.oneTouch ? freeSlots + static_cast<size_t>(std::max<int64_t>(0, capacity - static_cast<int64_t>(L.items.size())))
                                 : SIZE_MAX;
  size_t read = 0;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  for (bool first = true; reader.Next(fields); first = false) {
    TFieldMapping named;
    // Only the first line can be a name line. It is skipped whether it matches the captions of the
    // current language or one of the known caption sets, and is not counted in read.
    if (first && (IsFieldNameLine(fields, names) || MatchFieldNameLine(fields, captions, -1, named))) continue;
    // Counts records beyond the room too, so the closing message can tell how many the file held.
    ++read;
    if (records.size() < room) records.push_back(ImportedRecord(fields, choice.mapping, choice.defaults));
  }
  std::string error;
  bool written = true;
  if (L.oneTouch) {
    // The one-touch list fills its free slots first, then grows up to its capacity.
    std::vector<TSlotChange> filled;
    size_t next = 0;
    for (const TAbItem& item : L.items) {
      if (next == records.size()) break;
      // The slot's present content is passed along with the new record. With 5 records and 3 free
      // slots, next ends at 3 and the remaining 2 are appended.
      if (IsFreeSlot(item)) filled.push_back({item.RecordNo, RecordFromItem(item), records[next++]});
    }
    if (!filled.empty()) written = RewriteBookSlots(book, filled, &error) == TRewriteResult::kWritten;
    // Drops the records already placed in slots; otherwise the append below would add them a
    // second time.
    records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(next));
  }
  // Skipped when filling the slots failed. A negative result means the append failed.
  if (written && !records.empty()) written = AppendBookRecords(book, records, &error) >= 0;
  QApplication::restoreOverrideCursor();
  if (!written && !error.empty()) kx::ShowErrorMsg(error);
  // Runs after a failure too, since the slots may have been filled before the append went wrong.
  ReloadListsShowing(book);
  if (L.oneTouch) {
    NotifyMainProgram(ncServiceListsChanged);
    // With room for 25 and 40 records read, the message reports 25 of 40.
    if (read > room)
      kx::ShowWarningMsg(kx::ReplacePercentS(
          kx::GetLangConst("Список быстрого набора заполнен: импортировано записей %s из %s", "cImpFull", lsPhoneBook),
          {std::to_string(room), std::to_string(read)}));
  }
}

}  // namespace phonedesk
