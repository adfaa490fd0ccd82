// The commands on the current record of the log book window: open (view or play), send again,
// dial, mail, print the transmission card, the new mark and adding the number to a phone book;
// the quick view beside the list and the details panel with its edits.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstring>
#include <filesystem>

#include "client/common/file_kinds.h"
#include "client/common/lang_qt.h"
#include "client/common/lang_unit.h"
#include "client/common/library_calls.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/program_launch.h"
#include "client/common/short_string.h"
#include "client/common/text_utils.h"
#include "logbook/details_panel.h"
#include "logbook/library_binding.h"
#include "logbook/main_window_lb.h"
#include "logbook/message_boxes.h"
#include "logbook/notices.h"
#include "logbook/quick_view.h"
#include "logbook/record_commands.h"
#include "logbook/record_details.h"
#include "logbook/record_files.h"
#include "logbook/row_list_model.h"
#include "platform/codepage/codepage.h"
#include "platform/msg/msg.h"
#include "platform/paths/data_folders.h"

namespace logbook {

using kx::lsCommon;
using kx::lsLogBook;
using kx::lsMovraFax;
using kx::lsServer;

using kx::GetLangConst;
using kx::LangText;

namespace {

constexpr const char* kHelpSpeedDial = "onetouch.bkx";
constexpr const char* kBlackList = "blacklist.bkx";
constexpr const char* kWhiteList = "whitelist.bkx";
// Two bits, 0x10000 and 0x80. ShowFlagsMenu tests for a non-zero overlap, so either one is enough.
constexpr uint32_t kRightsNewMark = 0x10080;

// Adding the action to the owner is what makes its shortcut work in the window without a menu
// entry. ActionEraseForGood depends on it, as it is put in no menu here.
QAction* CommandAction(QWidget* owner, const char* name, const QKeySequence& key) {
  auto* action = new QAction(owner);
  action->setObjectName(name);
  if (!key.isEmpty()) action->setShortcut(key);
  owner->addAction(action);
  return action;
}

// Callers append a file name straight to the result, so it has to end with a separator.
std::string ServiceBooksFolder() {
  return platform::SubfolderPath(platform::SubfolderPath(kx::DataPath, platform::kPhoneBooksFolderName),
                                 platform::kServiceFolderName);
}

}  // namespace

// Needs the menus, ToolBar1, Splitter2, PanelControl and both list views to exist, since it
// inserts into them. It gives the actions no texts: ApplyCommandLanguage does, and that may run
// only afterwards because it uses the widgets made here.
void TMainWindowLB::CreateCommandActions() {
  ActionView = CommandAction(this, "ActionView", QKeySequence(Qt::Key_F3));
  ActionSend = CommandAction(this, "ActionSend", QKeySequence(Qt::Key_F5));
  ActionDialPhoneNumber = CommandAction(this, "ActionDialPhoneNumber", QKeySequence(Qt::CTRL | Qt::Key_D));
  ActionEMail = CommandAction(this, "ActionEMail", QKeySequence(Qt::CTRL | Qt::Key_E));
  ActionPrintCard = CommandAction(this, "ActionPrintCard", QKeySequence(Qt::CTRL | Qt::Key_P));
  ActionFlagNew = CommandAction(this, "ActionFlagNew", QKeySequence());
  ActionFlagNew->setCheckable(true);
  ActionErase = CommandAction(this, "ActionErase", QKeySequence(Qt::Key_F8));
  ActionEraseForGood = CommandAction(this, "ActionEraseForGood", QKeySequence(Qt::SHIFT | Qt::Key_F8));
  ActionExport = CommandAction(this, "ActionExport", QKeySequence(Qt::CTRL | Qt::Key_S));
  ActionPreview = CommandAction(this, "ActionPreview", QKeySequence());
  ActionPreview->setCheckable(true);
  ActionDop = CommandAction(this, "ActionDop", QKeySequence(Qt::Key_F4));
  ActionDop->setCheckable(true);
  // Made without CommandAction: it has no shortcut and is reached through pmArchives.
  N10 = new QAction(this);
  N10->setObjectName("N10");

  // The signal carries a checked flag. The lambdas take no argument, so the flag cannot slip into
  // the methods' own bool, which means something else: play, erase for good, from the menu.
  connect(ActionView, &QAction::triggered, this, [this] { ActionViewExecute(true); });
  connect(ActionSend, &QAction::triggered, this, [this] { ActionSendExecute(); });
  connect(ActionDialPhoneNumber, &QAction::triggered, this, [this] { ActionDialPhoneNumberExecute(); });
  connect(ActionEMail, &QAction::triggered, this, [this] { ActionEMailExecute(); });
  connect(ActionPrintCard, &QAction::triggered, this, [this] { ActionPrintCardExecute(); });
  connect(ActionFlagNew, &QAction::triggered, this, [this] { ActionFlagNewExecute(true); });
  connect(ActionErase, &QAction::triggered, this, [this] { ActionEraseExecute(false); });
  connect(ActionEraseForGood, &QAction::triggered, this, [this] { ActionEraseExecute(true); });
  connect(ActionExport, &QAction::triggered, this, [this] { ActionExportExecute(); });
  connect(ActionPreview, &QAction::triggered, this, [this] { ActionPreviewExecute(); });
  connect(ActionDop, &QAction::triggered, this, [this] { ActionDopExecute(); });
  connect(N10, &QAction::triggered, this, [this] { N10Click(); });

  // An action goes in before whatever stands at index 1, so a later one lands above an earlier
  // one. After the loop below, the first entry of the menu is followed by print card, mail, dial,
  // send, view and export. With fewer than two entries value(1) is null and the action is
  // appended.
  mFile->insertAction(mFile->actions().value(1), ActionExport);
  for (QAction* action : {ActionView, ActionSend, ActionDialPhoneNumber, ActionEMail, ActionPrintCard})
    mFile->insertAction(mFile->actions().value(1), action);
  mEdit->insertAction(mEdit->actions().value(1), ActionErase);
  mView->addSeparator();
  mView->addAction(ActionPreview);
  mView->addAction(ActionDop);
  for (QAction* action : {ActionView, ActionSend, ActionDialPhoneNumber, ActionPreview, ActionDop})
    ToolBar1->insertAction(ToolBar1->actions().value(1), action);

  // The details panel under the lists and the quick view at their right.
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Takes the old central widget out without deleting it; setCentralWidget below would otherwise
  // dispose of it.
  takeCentralWidget();
  column->addWidget(Splitter2, 1);
  PanelExt = new TPanelExt(central);
  column->addWidget(PanelExt);
  PanelExt->hide();
  setCentralWidget(central);
  PaintBoxQView = new TQuickView(Splitter2);
  PaintBoxQView->PictureClicked = [this] { ActionViewExecute(false); };
  // setChecked does not emit triggered, so the handler has to be called by hand to move the view.
  PaintBoxQView->CloseClicked = [this] {
    ActionPreview->setChecked(false);
    ActionPreviewExecute();
  };
  PanelExt->Apply = [this] { btnApply2Click(); };
  // While an edit of the panel has the focus, plain Delete must reach the text instead of the
  // command that deletes records, so that command moves to Ctrl+Delete.
  PanelExt->EditFocus = [this](bool in) {
    ActionDeleteString->setShortcut(in ? QKeySequence(Qt::CTRL | Qt::Key_Delete) : QKeySequence(Qt::Key_Delete));
  };

  cbArchives = new QComboBox(PanelControl);
  cbArchives->setObjectName("cbArchives");
  cbArchives->setContextMenuPolicy(Qt::CustomContextMenu);
  cbArchives->hide();
  // The cast is unchecked: PanelControl must have a QVBoxLayout.
  static_cast<QVBoxLayout*>(PanelControl->layout())->insertWidget(0, cbArchives);
  pmArchives = new QMenu(cbArchives);
  pmArchives->setObjectName("pmArchives");
  pmArchives->addAction(N10);
  connect(cbArchives, &QComboBox::activated, this, [this] { cbArchivesClick(); });
  connect(cbArchives, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (Mode.client) return;
    // Index 0 is the current log book, which this menu must not delete; entries after it can be.
    N10->setEnabled(cbArchives->currentIndex() > 0);
    pmArchives->popup(cbArchives->mapToGlobal(at));
  });

  PopupMenuMain = new QMenu(this);
  PopupMenuMain->setObjectName("PopupMenuMain");
  for (QAction* action : {ActionView, ActionSend, ActionDialPhoneNumber, ActionEMail, ActionPrintCard})
    PopupMenuMain->addAction(action);
  PopupMenuMain->addSeparator();
  miAddPNumber = PopupMenuMain->addMenu(QString());
  miAddPNumber->setObjectName("miAddPNumber");
  PopupMenuMain->addSeparator();
  for (QAction* action : {ActionDeleteString, ActionErase, ActionExport}) PopupMenuMain->addAction(action);
  // The submenu is built anew at each opening, so phone books added or removed meanwhile are shown
  // correctly.
  connect(PopupMenuMain, &QMenu::aboutToShow, this, [this] { BuildAddNumberMenu(); });
  pmFlags = new QMenu(this);
  pmFlags->setObjectName("pmFlags");
  pmFlags->addAction(ActionFlagNew);
  // QuickViewTick holds back the automatic clearing of the new mark while this flag is set, so it
  // has to drop however the menu is closed.
  connect(pmFlags, &QMenu::aboutToHide, this, [this] { flagsMenuOpen_ = false; });

  for (QTableView* view : {vgListView1, vgListView2}) {
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // Column 0 opens the menu of the new mark; other columns and the empty area open the main one.
    // Item views report the position in viewport coordinates, hence the mapping through the
    // viewport.
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& at) {
      const QModelIndex index = view->indexAt(at);
      if (index.isValid() && index.column() == 0) ShowFlagsMenu(view->viewport()->mapToGlobal(at));
      else PopupMenuMain->popup(view->viewport()->mapToGlobal(at));
    });
    connect(view, &QTableView::doubleClicked, this, [this] { ActionViewExecute(true); });
  }
  ActionPreview->setChecked(true);
  ApplyPreviewLayout();
}

void TMainWindowLB::ApplyCommandLanguage() {
  ActionView->setText(LangText("Просмотреть/воспроизвести", "capView", lsLogBook));
  ActionSend->setText(LangText("Отправить", "cSend", lsCommon));
  ActionDialPhoneNumber->setText(LangText("Набрать номер", "cDialNumber", lsLogBook));
  ActionEMail->setText(LangText("Отправить по электронной почте", "cSendEMail", lsLogBook));
  ActionPrintCard->setText(LangText("Печать карточки", "cPrintCard", lsLogBook));
  ActionFlagNew->setText(LangText("Новое сообщение", "cNewMessage", lsLogBook));
  ActionErase->setText(LangText("Удалить файлы", "cEraseFiles", lsLogBook));
  ActionExport->setText(LangText("Экспорт", "cExport", lsLogBook) + "...");
  ActionPreview->setText(LangText("Быстрый просмотр", "cPreview", lsLogBook));
  ActionDop->setText(LangText("Дополнительные данные", "cAddData", lsLogBook));
  N10->setText(LangText("Удалить", "cDelete", lsCommon));
  miAddPNumber->setTitle(LangText("Добавить номер в справочник", "cAddPNumber", lsLogBook));
  // Item 0 is the one entry with a translated text; the others keep theirs. On an empty box there
  // is nothing to set yet.
  if (cbArchives->count() > 0) cbArchives->setItemText(0, LangText("Текущий", "cCurrentLB", lsLogBook));
  PanelExt->ApplyLanguage();
}

// Copies the cached row from whichever list is active. The bounds test covers an index that the
// row cache does not hold; `row` is then left as it was.
bool TMainWindowLB::CurrentRowEntry(RowCacheEntry& row) const {
  const std::vector<RowCacheEntry>& rows = MainListActive ? Rows1 : Rows2;
  const int index = CurrentRow();
  if (index < 0 || index >= static_cast<int>(rows.size())) return false;
  row = rows[index];
  return true;
}

// `record` may be unfilled when haveRecord is false, so each look at it stands behind that flag,
// directly or through `fax`. The tests of Exports members switch off commands whose library
// function was not found.
void TMainWindowLB::EnableRecordCommands(bool haveRecord, const TLogRecord& record, bool fileExists) {
  const bool fax = haveRecord && kx::IsFaxDocumentFile(RecordFile(record));
  ActionView->setEnabled(fileExists);
  ActionSend->setEnabled(fileExists);
  ActionEMail->setEnabled(fileExists && Exports.SendMailOutlookDialog);
  ActionDialPhoneNumber->setEnabled(haveRecord && MayDial(record));
  miAddPNumber->setEnabled(haveRecord && MayDial(record));
  ActionPrintCard->setEnabled(fax && (record.Flags & kLogFlagSentFromHere) && record.Result == 0 && Exports.PrintCard);
  // Erasing works on the selection, not on the current record, so it can be enabled while the
  // commands above are not.
  ActionErase->setEnabled(!SelectedRows().empty());
  ActionEraseForGood->setEnabled(!SelectedRows().empty());
  ActionExport->setEnabled(!(MainListActive ? Rows1 : Rows2).empty());
}

void TMainWindowLB::ActionViewExecute(bool play) {
  TLogRecord record;
  if (!CurrentRecord(record)) return;
  const std::string file = RecordFile(record);
  // Playing is meant for wave files alone. A click on the quick view's picture passes false and
  // opens the file without playing it.
  play = play && kx::IsWaveFile(file);
  // Filled before the file test below, so the shared block describes the current record even when
  // its file is gone. A block smaller than the structure is not written.
  if (coverMapping_.data() && coverMapping_.size() >= sizeof(TCoverPageMapping))
    FillCoverMapping(*static_cast<TCoverPageMapping*>(coverMapping_.data()), file, record);
  if (file.empty() || !Access.FileExistsCached(file)) return;
  const TOpenKind kind = OpenKindOf(file);
  int code = 0;
  std::string program;
  // Messages go to the manager, other kinds to a command of their own. Both branches set
  // `program`, which the error text names.
  if (kind == TOpenKind::kMessage) {
    code = OpenInManager(kx::ProgramPath, file, play);
    program = kx::ProgramPath + "kxmanager";
  } else {
    const std::vector<std::string> command = OpenCommand(kind, kx::ProgramPath, file);
    code = kx::RunProgram(command, kx::kShowNormal);
    program = command.front();
  }
  if (code != 0) LogBookError(kx::RunProgramErrorText(code, kx::QuotedProgramName(program), kx::IsRussian, kx::LangIni.get()));
}

// Passes the file, company and number to the main program through the History section of the ini
// file. They must be stored before the message is posted, since the message itself carries none of
// them.
void TMainWindowLB::ActionSendExecute() {
  TLogRecord record;
  if (!CurrentRecord(record)) return;
  const std::string file = RecordFile(record);
  // Asks the disk and not FileExistsCached, which would go on reporting a folder as missing after
  // it has come back.
  if (file.empty() || !kx::FileExists(file)) {
    LogBookWarning(GetLangConst("Передача невозможна. Файл был удален", "msgNoFile", lsLogBook));
    return;
  }
  std::string error;
  const std::string toSend = SendAgainFile(record, SendFolder(), &error);
  const std::string phone = SendPhoneText(platform::Cp1251ToUtf8(kx::FieldText(record.Phone)));
  // The chain stops at the first failure. An empty `error` is taken to mean that the ini file
  // could not be written, and the message then names it.
  const bool written = !toSend.empty() && kx::MainIni->WriteString("History", "LastFileName", toSend) &&
                       kx::MainIni->WriteString("History", "LastCompany", platform::Cp1251ToUtf8(kx::FieldText(record.Destination))) &&
                       kx::MainIni->WriteString("History", "LastPhoneNumber", phone) &&
                       kx::MainIni->WriteString("History", "LastAbonent", "");
  if (!written) {
    LogBookError("Error in LBActionSend: " + (error.empty() ? std::string("movrafax.ini") : error));
    return;
  }
  // When the message could not be posted, the main program is started with a switch instead.
  if (!PostToMainProgram(programTitle_, WM_SEND_REQUEST, 1, true))
    kx::RunProgramEx(kx::ProgramPath + "movrafax", {"/>"}, true, kx::IsRussian, kx::LangIni.get(), nullptr);
}

// The same hand-over as for sending, without a file: number and company go to History first, then
// the message is posted, or the program is started with /S2.
void TMainWindowLB::ActionDialPhoneNumberExecute() {
  TLogRecord record;
  if (!CurrentRecord(record)) return;
  kx::MainIni->WriteString("History", "LastPhoneNumber", BracketedText(platform::Cp1251ToUtf8(kx::FieldText(record.Phone))));
  kx::MainIni->WriteString("History", "LastCompany", platform::Cp1251ToUtf8(kx::FieldText(record.Destination)));
  if (!PostToMainProgram(programTitle_, WM_DIAL_REQUEST, 1, true))
    kx::RunProgramEx(kx::ProgramPath + "movrafax", {"/S2"}, true, kx::IsRussian, kx::LangIni.get(), nullptr);
}

void TMainWindowLB::ActionEMailExecute() {
  if (!Exports.SendMailOutlookDialog) return;
  TLogRecord record;
  if (!CurrentRecord(record)) return;
  std::string toMail = RecordFile(record);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // A fax is mailed as a copy made in the temporary folder, with the header added there, so the
  // stored document stays as it is. Other files, or any file when the header function was not
  // found, are passed by their own path.
  if (Exports.AddHeader2Fax && kx::IsFaxDocumentFile(toMail)) {
    std::string error;
    const std::string copy =
        MakeMailCopy(toMail, platform::SubfolderPath(kx::DataPath, platform::kTempFolderName), MailHeaderParams(record),
                     Exports.AddHeader2Fax, &error);
    if (copy.empty()) {
      // Override cursors form a stack, so each way out after the set needs exactly one restore.
      QApplication::restoreOverrideCursor();
      LogBookError("Error in LBActionEMail: " + error);
      return;
    }
    toMail = copy;
  }
  Exports.SendMailOutlookDialog(window_, nullptr, nullptr, nullptr, nullptr, toMail.c_str());
  QApplication::restoreOverrideCursor();
}

void TMainWindowLB::ActionPrintCardExecute() {
  // Checked before the record, so a missing printer is reported even when there is no current row.
  if (kx::ReadIniString("Print", "PrintTo", "").empty()) {
    const std::string page = GetLangConst("Печать", "cPagePrint", lsMovraFax) + " — " + GetLangConst("Общие", "cCommon", lsCommon);
    LogBookWarning(kx::ReplacePercentS(GetLangConst("Выберите принтер на вкладке \"%s\"", "msgNoPrinter", lsLogBook), {page}));
    return;
  }
  TLogRecord record;
  if (!Exports.PrintCard || !CurrentRecord(record)) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Exports.PrintCard(record);
  QApplication::restoreOverrideCursor();
}

// Opening the menu cancels a pending automatic clearing, so the mark does not change under the
// user's hand. The menu appears in every case; when the mark may not be changed, its entry is
// greyed and unchecked.
void TMainWindowLB::ShowFlagsMenu(const QPoint& global) {
  ClearNewPending = false;
  flagsMenuOpen_ = true;
  TLogRecord record;
  RowCacheEntry row {};
  bool available = CurrentRecord(record) && CurrentRowEntry(row) && !Mode.archiveShown;
  if (available) {
    // A client may change its own records, given the right. A server may change those with user id
    // 0.
    if (Mode.client) available = record.UserId == Mode.OwnUserId() && (Mode.Rights() & kRightsNewMark);
    else if (Mode.server) available = record.UserId == 0;
    else {
      const std::string file = RecordFile(record);
      const bool present = !file.empty() && Access.FileExistsCached(file);
      // A record sent from here has no mark to set. For others the file must be present, unless
      // the mark is already on: then it can still be taken off after the file is gone.
      available = !(record.Flags & kLogFlagSentFromHere) && (present || (record.Flags & kLogFlagNew));
    }
  }
  ActionFlagNew->setEnabled(available);
  ActionFlagNew->setChecked(available && (record.Flags & kLogFlagNew));
  pmFlags->popup(global);
}

// From the menu the mark is toggled, judged by the record's flag and not by the action's check
// state. From QuickViewTick `fromMenu` is false, so the new value is false whatever the flag was.
void TMainWindowLB::ActionFlagNewExecute(bool fromMenu) {
  if (Mode.client && !Mode.ClientConnected()) return;
  TLogRecord record;
  if (!Exports.SetNewAttr || !CurrentRecord(record)) return;
  const bool newValue = fromMenu && !(record.Flags & kLogFlagNew);
  if (Mode.client) {
    std::vector<RowCacheEntry>& rows = MainListActive ? Rows1 : Rows2;
    const int index = CurrentRow();
    if (index >= 0 && index < static_cast<int>(rows.size())) {
      // The row is flagged and redrawn before the call below, while the record itself is not
      // altered here.
      rows[index].MarkPending = 1;
      (MainListActive ? model1_ : model2_)->RowChanged(index);
    }
  }
  // The main log book is passed as a null path, an archive by its own.
  const bool standard = kx::SameText(Access.LogPath, MainLogBookPath(kx::DataPath));
  Exports.SetNewAttr(standard ? nullptr : Access.LogPath.c_str(), record.Serial, newValue ? 1 : 0);
}

// clear() deletes the menu's own actions, so rebuilding does not pile them up. The lambdas copy
// their paths because they run long after the local strings are gone.
void TMainWindowLB::BuildAddNumberMenu() {
  miAddPNumber->clear();
  const std::string books = platform::SubfolderPath(kx::DataPath, platform::kPhoneBooksFolderName);
  for (const std::string& name : PhoneBookNames(books)) {
    const std::string file = books + name + ".bkx";
    miAddPNumber->addAction(QString::fromStdString(name), this, [this, file] { AddNumberClick(file, -1, 0); });
  }
  if (!Mode.client) {
    miAddPNumber->addSeparator();
    const std::string service = ServiceBooksFolder();
    // The free place is looked up once here and carried into the click. Without one the entry is
    // disabled.
    const int place = FreeSpeedDialPlace(service + kHelpSpeedDial);
    QAction* speed = miAddPNumber->addAction(LangText("Быстрый набор", "cOneTouch", lsMovraFax), this,
                                             [this, service, place] { AddNumberClick(service + kHelpSpeedDial, place, 0); });
    speed->setObjectName("miSpeedDial");
    speed->setEnabled(place > 0);
    miAddPNumber->addAction(LangText("Черный список", "cBlackList", lsMovraFax), this,
                            [this, service] { AddNumberClick(service + kBlackList, -1, 2); })
        ->setObjectName("miBlackList");
    miAddPNumber->addAction(LangText("Белый список", "cWhiteList", lsMovraFax), this,
                            [this, service] { AddNumberClick(service + kWhiteList, -1, 3); })
        ->setObjectName("miWhiteList");
  }
  RefreshCurrentRecord();
}

// `tag` is the speed dial place, or -1 for other books. `serviceKind` is 2 for the black list, 3
// for the white list and 0 for books that have no filter to offer.
void TMainWindowLB::AddNumberClick(const std::string& book, int tag, int serviceKind) {
  TLogRecord record;
  if (!CurrentRecord(record)) return;
  auto* setAbonent = AbonentDialog(kx::ProgramPath);
  if (!setAbonent) {
    LogBookError(kx::ReplacePercentS(GetLangConst("Ошибка при загрузке %s", "msgLoadError", lsCommon), {"kxabon"}));
    return;
  }
  // The question is settled before the dialog and asked after it. Example: adding to the white
  // list (3) while FilterMode is 1 asks the user, and any answer but 2 stores FilterMode 2.
  const int32_t filterMode = kx::ReadIniInteger("Voice", "FilterMode", 0);
  std::string question;
  if (serviceKind == 2 && filterMode != 1)
    question = GetLangConst("В настоящий момент фильтрация по черному списку выключена. Включить?", "mesTip2", lsMovraFax);
  if (serviceKind == 3 && filterMode != 2)
    question = GetLangConst("В настоящий момент фильтрация по белому списку выключена. Включить?", "mesTip3", lsMovraFax);
  TAbonRecord abonent = AbonentOfRecord(record);
  // The path is handed over as raw short-string bytes; the vector has to live until the dialog
  // returns.
  const std::vector<uint8_t> path = ShortStringPath(book);
  const QPoint centre = frameGeometry().center();
  setAbonent(centre.x(), centre.y(), &abonent, tag > 0 ? 2 : 0, path.data(), tag);
  // Only a speed dial entry is announced to the main program.
  if (tag > 0) PostToMainProgram(programTitle_, WM_SERVICE_LISTS_CHANGED, 0, false);
  if (!question.empty() && kx::CallShowWarningTipEx(serviceKind, centre.x(), centre.y(), question) != 2)
    kx::MainIni->WriteInteger("Voice", "FilterMode", serviceKind == 2 ? 1 : 2);
}

// ---- The quick view and the details panel ------------------------------------------------------

void TMainWindowLB::ApplyPreviewLayout() {
  // One view serves both layouts. With the preview on it is the last pane of Splitter2; otherwise
  // it sits in the frame of the details panel, which is shown for that purpose.
  const bool on = ActionPreview->isChecked();
  if (on) {
    Splitter2->addWidget(PaintBoxQView);
    Splitter2->setStretchFactor(1, 1);
    Splitter2->setStretchFactor(2, 0);
    // A splitter that has not been laid out yet has no real width, so the window's width counts
    // too.
    const int total = std::max(Splitter2->width(), width());
    const int left = PanelControl->isVisibleTo(this) ? Settings.leftPanelWidth : 0;
    const int preview = Settings.panelPreviewWidth;
    // The list gets what is left over: a total of 1200 with 200 at the left and a preview of 300
    // gives it 700. It is asked for at least 200 even in a narrow window.
    Splitter2->setSizes({left, std::max(total - left - preview, 200), preview});
  } else {
    PaintBoxQView->setParent(PanelExt->Frame());
    PanelExt->Frame()->layout()->addWidget(PaintBoxQView);
  }
  PaintBoxQView->SetBands(on);
  // Needed after a move, because setParent hides the widget.
  PaintBoxQView->show();
  PanelExt->SetFrameShown(!on);
  PanelExt->setMinimumWidth(on ? 260 : 460);
}

void TMainWindowLB::ActionPreviewExecute() {
  // The width must be taken before ApplyPreviewLayout moves the view out of the splitter. Three
  // panes mean that it is still there.
  if (!ActionPreview->isChecked() && Splitter2->count() == 3) Settings.panelPreviewWidth = PaintBoxQView->width();
  ApplyPreviewLayout();
  if (ActionPreview->isChecked()) quickRefreshPending_ = true;
}

void TMainWindowLB::ActionDopExecute() {
  const bool on = ActionDop->isChecked();
  statusBar()->hide();
  // Shown before the details are filled, because FillDetails returns at once while the panel is
  // hidden.
  PanelExt->setVisible(on);
  if (on) FillDetails();
  statusBar()->setVisible(NStatusBar->isChecked());
  if (on) quickRefreshPending_ = true;
}

// Does nothing for a hidden panel, so callers need not test for that. Without a current record the
// panel is emptied rather than left with the previous one's data.
void TMainWindowLB::FillDetails() {
  if (!PanelExt->isVisible()) return;
  TLogRecord record {};
  RowCacheEntry row {};
  if (!CurrentRecord(record) || !CurrentRowEntry(row)) {
    PanelExt->Fill(TRecordDetails {}, {}, false, false);
    PanelExt->SetResult({});
    return;
  }
  const std::string file = RecordFile(record);
  const bool present = !file.empty() && Access.FileExistsCached(file);
  // Outside client mode deleting is allowed; a client needs the delete right. The file can be
  // deleted only if it is also present.
  const bool deleting = !Mode.client || (Mode.Rights() & kRightsDelete);
  const TRecordDetails details =
      DetailsOf(record, present, DescriptionText(present, record), Mode,
                UserNameText(record.UserId, false, Mode, Filler->OwnUserName));
  PanelExt->Fill(details, StateIcons(record, row, DetailsFileDeleted(row, record, Mode), IsNotYetTaken(row, Mode)),
                 present && deleting, deleting);
  // The result text is taken from the first status panel, so that panel has to be up to date
  // before this runs.
  PanelExt->SetResult(TrimLeadingBlanks(StatusPanel(0)->text().toStdString()));
}

void TMainWindowLB::RefreshQuickView() {
  if (!Exports.CoverPageToHBITMAPExEx) return;
  TLogRecord record;
  // A new record starts the countdown for its mark from zero.
  ClearNewTicks = 0;
  if (!CurrentRecord(record)) {
    PaintBoxQView->Clear();
    return;
  }
  const std::string file = RecordFile(record);
  bool shown = false;
  PaintBoxQView->SendToManager = Settings.sendMesToManager;
  if (!file.empty() && !kx::IsWaveFile(file) && Access.FileExistsCached(file)) shown = PaintBoxQView->Render(file, 1, record);
  else PaintBoxQView->Clear();
  // The mark is cleared automatically only when the document was really drawn. Clearing is merely
  // requested here; QuickViewTick does it after the delay.
  if (Settings.clearNewAttr && ActionPreview->isChecked() && (record.Flags & kLogFlagNew) && shown) ClearNewPending = true;
  // Noted even when nothing could be drawn, so that a record without a viewable file is not tried
  // again at every tick.
  lastShownSerial_ = record.Serial;
}

// The timer's work. A tick makes at most one refresh: for a request left by another method, else
// for a shown file whose time has changed, else for a new current record. Row and serial are both
// compared, because after a reload the same row can hold another record.
void TMainWindowLB::QuickViewTick() {
  const int row = CurrentRow();
  if (row < 0) return;
  const bool wanted = ActionPreview->isChecked() || PanelExt->isVisible();
  if (quickRefreshPending_) {
    quickRefreshPending_ = false;
    RefreshQuickView();
  } else if (!PaintBoxQView->ShownFile().empty() && LogFileAgeOf(PaintBoxQView->ShownFile()) != PaintBoxQView->FileAge()) {
    RefreshQuickView();
  } else if (row != lastShownRow_ || (MainListActive ? Rows1 : Rows2)[row].Serial != lastShownSerial_) {
    lastShownRow_ = row;
    if (wanted) RefreshQuickView();
  }
  // Ticks times the timer period are compared with seconds times 1000: a period of 250 ms and a
  // setting of 3 would fire at the twelfth tick. The counter moves only while clearing is pending
  // and the menu is closed.
  if (ClearNewPending && !flagsMenuOpen_ && ++ClearNewTicks * static_cast<int>(kTimer1Ms) >= Settings.clearNewAttrTime * 1000) {
    // Reset first, so the mark is cleared once and not again at the next tick.
    ClearNewPending = false;
    ActionFlagNewExecute(false);
  }
}

// Stores the edits of the details panel. The file is renamed first; then comment, description and
// addressee are compared with what is stored, gathered in `record`, and written in one go if any
// of them differs.
void TMainWindowLB::btnApply2Click() {
  if (CurrentRow() < 0) return;
  if (!RecordChangesAllowed()) return;
  TLogRecord record;
  RowCacheEntry row {};
  if (!CurrentRecord(record) || !CurrentRowEntry(row)) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::string file = RecordFile(record);
  const bool present = !file.empty() && Access.FileExistsCached(file);
  bool changed = false, renamedFile = false;
  const std::string newName = PanelExt->edFileName->text().toStdString();
  // In network modes the file keeps its name and an edited name is not acted on.
  if (!Mode.Network() && present && newName != file) {
    const TFileRenameResult renamed = RenameMessageFile(Access, file, newName);
    if (renamed.outcome == TFileRename::kExists) {
      QApplication::restoreOverrideCursor();
      LogBookWarning(GetLangConst("Файл с таким именем существует", "cExistFile", lsMovraFax));
      // Apply stays available for another name. This return comes before the other edits are
      // looked at, so none of them is stored yet.
      PanelExt->btnApply->setEnabled(true);
      return;
    }
    if (renamed.outcome == TFileRename::kFailed)
      LogBookWarning(GetLangConst("Невозможно переименовать файл", "msgRename", lsLogBook));
    // The rename rewrote every record of the file, this one too: read it again.
    renamedFile = renamed.outcome == TFileRename::kRenamed;
    if (renamedFile) CurrentRecord(record);
  }
  const std::string current = RecordFile(record);
  const std::string comment = CutToChars(PanelExt->edExtData->text().toStdString(), 63);
  // The comment is counted, not ended by a zero. The length byte may hold more than the field
  // does, so the smaller of the two bounds the read.
  const std::string storedComment =
      platform::Cp1251ToUtf8(std::string(record.Comment, std::min<size_t>(record.CommentLength, sizeof record.Comment)));
  if (comment != storedComment) {
    // The limit above is in characters, the field is in bytes: 63 Cyrillic letters take 126 bytes
    // in UTF-8 but 63 in the code page. The cut to the field size keeps the copy below within
    // bounds.
    const std::string bytes = platform::Utf8ToCp1251(comment).substr(0, sizeof record.Comment);
    // Wiped first, so that no tail of a longer old comment stays behind a shorter new one.
    std::memset(record.Comment, 0, sizeof record.Comment);
    std::memcpy(record.Comment, bytes.data(), bytes.size());
    record.CommentLength = static_cast<uint8_t>(bytes.size());
    changed = true;
  }
  // Looks up the name after a possible rename, so the description goes into the file where it lies
  // now.
  if (present && Exports.SetDescription && Exports.GetDescription && Access.FileExistsCached(current)) {
    char stored[FAX_DESCRIPTION_TEXT_BYTES] = {};
    Exports.GetDescription(current.c_str(), stored);
    const std::string text = CutToChars(PanelExt->edDescription->text().toStdString(), 63);
    // Both sides are cut to 63 characters. A longer stored description that nobody edited
    // therefore does not count as a change.
    if (text != CutToChars(stored, 63)) {
      const TDescriptionCalls calls = kx::DescriptionCallsOf(Exports);
      std::string error;
      const TDescriptionWrite written =
          WriteDocumentDescription(current, text, platform::SubfolderPath(kx::DataPath, platform::kTempFolderName), calls, &error);
      if (written == TDescriptionWrite::kFailed) LogBookError("Error in LBSetDescription: " + error);
      if (written == TDescriptionWrite::kWritten) {
        // The record's description follows the document's only when that was written, so the two
        // do not drift apart after a failure.
        kx::SetFieldText(record.Description, platform::Utf8ToCp1251(text));
        changed = true;
      }
    }
  }
  // Addressee and company are taken from the panel just for records without the outgoing flag.
  if (!(record.Flags & kLogFlagOutgoing)) {
    const std::string to = CutToChars(PanelExt->edTo->text().toStdString(), 73);
    const std::string company = CutToChars(PanelExt->edFor->text().toStdString(), 63);
    if (to != platform::Cp1251ToUtf8(kx::FieldText(record.Addressee))) {
      kx::SetFieldText(record.Addressee, platform::Utf8ToCp1251(to));
      changed = true;
    }
    if (company != platform::Cp1251ToUtf8(kx::FieldText(record.Destination))) {
      kx::SetFieldText(record.Destination, platform::Utf8ToCp1251(company));
      changed = true;
    }
  }
  bool failed = false;
  if (changed) {
    // The write succeeds only while the slot still holds this serial, so a record that has
    // replaced it meanwhile is not overwritten.
    failed = !Access.WriteLogRecord(record, row.RecordNumber);
    LogFileAge = Access.FileAge();
  }
  // A rename reloads the list even without other edits, since it altered records in the file and
  // leaves `changed` false.
  if ((changed || renamedFile) && !Mode.Network() && !failed) Load(true, true);
  else FillDetails();
  PanelExt->btnApply->setEnabled(failed);
  QApplication::restoreOverrideCursor();
}

}  // namespace logbook
