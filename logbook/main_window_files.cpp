// The log book window's commands on message files and on the log book as a whole: erasing the
// files of the selected records, exporting the list as delimited text, the archives of the
// Service folder, the periodic purge into archives and the check that the shown files exist.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>

#include "client/common/date_time.h"
#include "client/common/file_delete.h"
#include "client/common/lang_qt.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/program_launch.h"
#include "client/common/record_file.h"
#include "client/common/text_utils.h"
#include "logbook/journals.h"
#include "logbook/library_binding.h"
#include "logbook/log_maintenance.h"
#include "logbook/main_window_lb.h"
#include "logbook/message_boxes.h"
#include "logbook/quick_view.h"
#include "logbook/record_files.h"
#include "logbook/row_list_model.h"
#include "platform/msg/msg.h"
#include "platform/process/process.h"

namespace logbook {

using kx::lsCommon;
using kx::lsLogBook;
using kx::lsPhoneBook;

using kx::GetLangConst;
using kx::LangText;

namespace {

std::string ServiceFolderOf(const std::string& dataPath) { return kx::ExtractFilePath(MainLogBookPath(dataPath)); }

// "YYYY-MM-DD", the form the next purge date is kept in.
std::string DateKeyText(double date) { return kx::FormatDateTime("yyyy-mm-dd", date); }
bool ParseDateKey(const std::string& text, double& date) {
  int year = 0, month = 0, day = 0;
  if (std::sscanf(text.c_str(), "%d-%d-%d", &year, &month, &day) != 3 || month < 1 || month > 12 || day < 1 || day > 31)
    return false;
  date = kx::EncodeDate(year, month, day);
  return true;
}

}  // namespace

void TMainWindowLB::ActionEraseExecute(bool permanent) {
  permanentErase_ = permanent;
  std::vector<RowCacheEntry>& rows = MainListActive ? Rows1 : Rows2;
  TRowListModel* model = MainListActive ? model1_ : model2_;
  const std::vector<int> selected = SelectedRows();
  if (selected.empty()) return;
  std::vector<std::pair<std::string, int>> files;
  {
    std::optional<kx::TLogBookLock> held = Access.Lock();
    if (!held) return;
    platform::KillTimer(window_, 1);
    for (int index : selected) {
      if (index >= static_cast<int>(rows.size())) continue;
      TLogRecord record;
      // A row whose slot holds another record now names nothing of its own to erase.
      if (!Access.ReadLogRecord(record, rows[index].RecordNumber, false) || record.Serial != rows[index].Serial) continue;
      if (!MayEraseFile(record, Mode, Access)) continue;
      const std::string file = RecordFile(record);
      if (std::none_of(files.begin(), files.end(), [&](const auto& f) { return f.first == file; }))
        files.emplace_back(file, index);
    }
    platform::SetTimer(window_, 1, kTimer1Ms);
  }
  std::vector<int> erased;
  if (files.size() == 1) {
    if (kx::DeleteFileEx(files.front().first, true, permanentErase_, kx::MainIni.get())) erased.push_back(files.front().second);
  } else if (files.size() > 1 && LogBookAsk(GetLangConst("Удалить отмеченные файлы?", "msgEraseFiles2", lsLogBook))) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (const auto& [file, index] : files)
      if (kx::FileExists(file) && kx::DeleteFileEx(file, false, permanentErase_, kx::MainIni.get())) erased.push_back(index);
    QApplication::restoreOverrideCursor();
  }
  for (int index : erased) {
    RowCacheEntry& row = rows[index];
    row.FileKnown = 1;
    row.FileDeleted = 1;
    row.FilePresent = 0;
    row.FileState = kRowFileDeleted;
    if (row.Flags & kLogFlagNew) {
      row.Flags = static_cast<uint16_t>(row.Flags & ~kLogFlagNew);
      TLogRecord record;
      if (Access.ReadLogRecord(record, row.RecordNumber, true) && record.Serial == row.Serial) {
        if (Mode.client) {
          if (Exports.SetNewAttr && record.UserId == Mode.OwnUserId()) Exports.SetNewAttr(nullptr, record.Serial, 0);
        } else {
          record.Flags = static_cast<uint16_t>(record.Flags & ~kLogFlagNew);
          Access.WriteLogRecord(record, row.RecordNumber);
          LogFileAge = Access.FileAge();
        }
      }
    }
    model->RowChanged(index);
  }
  permanentErase_ = false;
  if (!erased.empty()) RefreshCurrentRecord();
}

void TMainWindowLB::ActionExportExecute() {
  QTableView* view = MainListActive ? vgListView1 : vgListView2;
  TRowListModel* model = MainListActive ? model1_ : model2_;
  if (model->rowCount() == 0) return;
  QTreeWidgetItem* node = TreeView1->currentItem();
  const std::string nodeText = node ? node->text(0).toStdString() : std::string();
  std::string name = kx::ExtractFilePath(Access.LogPath) + nodeText;
  if (!MainListActive)
    name = kx::ExtractFilePath(Access.LogPath) + GetLangConst("Результат поиска в", "cSearhResult", lsLogBook) + " " + nodeText;
  std::string path = ExportFileOverride;
  if (path.empty()) {
    const QString filter = LangText("Текстовый файл с разделителями (*.csv)", "cSaveFilter", lsLogBook);
    QFileDialog dialog(this, QString(), QString::fromStdString(name + ".csv"), filter);
    dialog.setObjectName("SaveDialog1");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("csv");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    path = dialog.selectedFiles().front().toStdString();
  }
  const char separator = Settings.sepSign.empty() ? ',' : Settings.sepSign[0];
  const char quote = Settings.quoteSign.empty() ? '\0' : Settings.quoteSign[0];
  QHeaderView* header = view->horizontalHeader();
  std::vector<int> columns;
  for (int visual = 0; visual < header->count(); ++visual)
    if (header->logicalIndex(visual) != 0 && !header->isSectionHidden(header->logicalIndex(visual)))
      columns.push_back(header->logicalIndex(visual));
  // The list marks the direction with an arrow in front of the date and the file; the file gets
  // the direction as a column of its own and the values without the arrows.
  std::vector<std::vector<std::string>> lines;
  if (Settings.firstLine) {
    std::vector<std::string> captions {GetLangConst("Направление", "cDirection", lsLogBook)};
    for (int column : columns) captions.push_back(model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
    lines.push_back(std::move(captions));
  }
  const std::vector<RowCacheEntry>& rows = MainListActive ? Rows1 : Rows2;
  const std::string incoming = GetLangConst("входящая", "capcbSessionIn", lsLogBook);
  const std::string outgoing = GetLangConst("исходящая", "capcbSessionOut", lsLogBook);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  for (int row = 0; row < model->rowCount(); ++row) {
    const bool out = static_cast<size_t>(row) < rows.size() && (rows[static_cast<size_t>(row)].Flags & kLogFlagOutgoing);
    std::vector<std::string> texts {out ? outgoing : incoming};
    for (int column : columns) {
      std::string text = model->data(model->index(row, column), Qt::DisplayRole).toString().toStdString();
      const size_t shown = static_cast<size_t>(column - 1);
      const int id = shown < Built.shownIds.size() ? Built.shownIds[shown] : -1;
      if ((id == colDate || id == colFile) && (text.starts_with("< ") || text.starts_with("> "))) text.erase(0, 2);
      texts.push_back(std::move(text));
    }
    lines.push_back(std::move(texts));
  }
  std::string error;
  const bool written = WriteDelimitedFile(path, lines, separator, quote, &error);
  QApplication::restoreOverrideCursor();
  if (!written) {
    LogBookError(error);
    return;
  }
  if (Settings.runExcel) OpenExportedFile(path);
}

void TMainWindowLB::OpenExportedFile(const std::string& path) {
  const std::string failed = kx::ReplacePercentS(GetLangConst("Не открыть файл %s", "ErOpenFile", lsPhoneBook), {path});
  auto opener = std::make_shared<platform::Process>();
  if (opener->Start({"xdg-open", path}) != 0) {
    LogBookError(failed);
    return;
  }
  // xdg-open ends once the file's program has it, or at once when the desktop has none; the
  // window hears of a failure without waiting for it.
  QPointer<TMainWindowLB> window(this);
  std::thread([opener, window, failed] {
    int code = 0;
    if (!opener->Wait(platform::kWaitForever, &code) || code == 0) return;
    QMetaObject::invokeMethod(qApp, [window, failed] {
      if (window) LogBookError(failed);
    }, Qt::QueuedConnection);
  }).detach();
}

void TMainWindowLB::BuildArchiveList() {
  const std::vector<TArchiveEntry> archives = ListArchives(ServiceFolderOf(kx::DataPath));
  QSignalBlocker block(cbArchives);
  cbArchives->clear();
  if (!kx::ReadIniString("Report", "CurArchive", "").empty()) kx::WriteIniStringIfChanged("Report", "CurArchive", "");
  if (archives.empty()) {
    cbArchives->hide();
    return;
  }
  cbArchives->addItem(LangText("Текущий", "cCurrentLB", lsLogBook));
  for (const TArchiveEntry& archive : archives) cbArchives->addItem(QString::fromStdString(archive.name));
  cbArchives->setCurrentIndex(0);
  archiveShownName_ = cbArchives->currentText().toStdString();
  cbArchives->show();
}

void TMainWindowLB::cbArchivesClick() {
  const int index = cbArchives->currentIndex();
  archiveShownName_ = cbArchives->currentText().toStdString();
  const std::string folder = ServiceFolderOf(kx::DataPath);
  std::string path = MainLogBookPath(kx::DataPath);
  if (index > 0) {
    path = ArchivePath(folder, archiveShownName_);
    kx::WriteIniStringIfChanged("Report", "CurArchive", path);
  } else {
    kx::WriteIniStringIfChanged("Report", "CurArchive", "");
  }
  Mode.archiveShown = index > 0;
  if (path != Access.LogPath) {
    Access.LogPath = path;
    SetCaption();
    Load(true, true);
  }
  const bool editable = index > 0 && !Mode.client;
  if (cbArchives->isEditable() != editable) {
    cbArchives->setEditable(editable);
    if (editable)
      connect(cbArchives->lineEdit(), &QLineEdit::editingFinished, this, [this] { RenameArchiveFromBox(); });
  }
}

void TMainWindowLB::RenameArchiveFromBox() {
  static bool renaming = false;
  const int index = cbArchives->currentIndex();
  const std::string typed = cbArchives->currentText().toStdString();
  if (renaming || index <= 0 || typed == archiveShownName_) return;
  renaming = true;
  auto restore = [this, index] {
    cbArchives->setItemText(index, QString::fromStdString(archiveShownName_));
    cbArchives->setEditText(QString::fromStdString(archiveShownName_));
  };
  if (!LogBookAsk(GetLangConst("Переименовать файл?", "cRenameQ", lsCommon))) {
    restore();
  } else if (!RenameArchive(ServiceFolderOf(kx::DataPath), archiveShownName_, typed)) {
    LogBookWarning(GetLangConst("Невозможно переименовать файл", "msgRename", lsLogBook));
    restore();
  } else {
    cbArchives->setItemText(index, QString::fromStdString(typed));
    archiveShownName_ = typed;
    Access.LogPath = ArchivePath(ServiceFolderOf(kx::DataPath), typed);
    kx::WriteIniStringIfChanged("Report", "CurArchive", Access.LogPath);
    SetCaption();
  }
  renaming = false;
}

void TMainWindowLB::N10Click() {
  const int index = cbArchives->currentIndex();
  if (index <= 0) return;
  const std::string name = cbArchives->currentText().toStdString();
  if (!LogBookAsk(kx::ReplacePercentS(GetLangConst("Удалить архивный файл \"%s\"?", "msgEraseArc", lsLogBook), {name})))
    return;
  const std::string file = ArchivePath(ServiceFolderOf(kx::DataPath), name);
  if (kx::FileExists(file) && !kx::DeleteToRecycleBin(file, false)) return;
  BuildArchiveList();
  cbArchivesClick();
  Load(true, true);
}

void TMainWindowLB::PurgeLogBook() {
  if (Mode.Network()) return;
  double next = 0;
  const bool hasNext = ParseDateKey(kx::ReadIniString("Report", "NextPurgeDate", ""), next);
  const TPurgeStep step = PurgeStep(kx::ReadIniBool("Report", "Archive", false), hasNext, next, kx::Today(),
                                    kx::ReadIniInteger("Report", "PurgeCycle", 7));
  if (step.writeNextDate) kx::WriteIniStringIfChanged("Report", "NextPurgeDate", DateKeyText(step.nextDate));
  if (!step.purge || !Exports.TrashLogBook) return;
  const int32_t result = Exports.TrashLogBook();
  if (result != 0 && result != -1) LogBookError("Error in LBPurgeLogBook: " + std::to_string(result));
}

void TMainWindowLB::CheckFileExist() {
  std::optional<kx::TLogBookLock> held = Access.Lock();
  if (!held) return;
  const int firstVisible = std::max(0, vgListView1->rowAt(0));
  int lastVisible = vgListView1->rowAt(vgListView1->viewport()->height() - 1);
  if (lastVisible < 0) lastVisible = static_cast<int>(Rows1.size()) - 1;
  for (size_t index = 0; index < Rows1.size(); ++index) {
    RowCacheEntry& row = Rows1[index];
    if (row.Flags & (kLogFlagSentFromHere | kLogFlagMarkS)) continue;
    if (Mode.client && row.Owner != Mode.OwnUserId()) continue;
    TLogRecord record;
    if (!Access.ReadLogRecord(record, row.RecordNumber, false) || record.Serial != row.Serial) continue;
    const std::string file = RecordFile(record);
    if (file.empty()) continue;
    const bool present = Access.FileExistsCached(file);
    if (row.FileKnown && (row.FilePresent != 0) == present) continue;
    row.FileKnown = 1;
    row.FilePresent = present;
    row.FileDeleted = !present;
    record.Flags2 = present ? (record.Flags2 & ~kFlag2FileMissing) : (record.Flags2 | kFlag2FileMissing);
    Access.WriteLogRecord(record, row.RecordNumber, false);
    if (static_cast<int>(index) >= firstVisible && static_cast<int>(index) <= lastVisible)
      model1_->RowChanged(static_cast<int>(index));
  }
  LogFileAge = Access.FileAge();
}

}  // namespace logbook
