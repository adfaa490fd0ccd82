// Tfm1's hand-over: the chosen subscriber's number to the main program for sending or dialling,
// the distribution list for the send wizard or the schedule, the pick mode other programs start
// the window in, and the two requests of the main program.
#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

#include "client/common/lang_qt.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/short_string.h"
#include "client/common/text_utils.h"
#include "phonedesk/hand_over.h"
#include "phonedesk/main_form.h"
#include "phonedesk/record_list_model.h"
#include "platform/codepage/codepage.h"

namespace phonedesk {

namespace fs = std::filesystem;
using kx::lsCommon;
using kx::lsPhoneBook;

namespace {

// The warning that only one of the selected records can be used: OK goes on with the focused one.
bool ConfirmOneOfMany(QWidget* owner) {
  QDialog box(owner);
  box.setObjectName("TManyAbon");
  box.setWindowTitle(kx::LangText("Предупреждение", "cSound6", kx::lsMovraFax));
  auto* layout = new QVBoxLayout(&box);
  auto* text = new QLabel(
      // One literal, so that the language file's checks find the whole text.
      kx::LangText("Выбрано больше одной записи. Для данного действия может быть использована только одна. Прочитайте раздел Справки \"Формирование  расписания рассылки\", если Вы хотите отправить сообщение нескольким получателям.", "cManyAb", lsPhoneBook),
                          &box);
  text->setObjectName("lbManyAb");
  text->setWordWrap(true);
  text->setMinimumWidth(360);
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(&box);
  QPushButton* ok = buttons->addButton(kx::LangText("OK", "cOk", lsCommon), QDialogButtonBox::AcceptRole);
  ok->setObjectName("OKBtn");
  QPushButton* cancel = buttons->addButton(kx::LangText("Отмена", "cCancel", lsCommon), QDialogButtonBox::RejectRole);
  cancel->setObjectName("CancelBtn");
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
  layout->addWidget(buttons);
  // exec() blocks until the box closes. Esc and the window's close button give Rejected, so only
  // the OK button returns true.
  return box.exec() == QDialog::Accepted;
}

}  // namespace

// The title, the message flag and the ini path go into one TNotifyPlace, so that callers name just
// the request code and its parameter.
void Tfm1::NotifyMainProgram(int code, int64_t wParam) {
  TNotifyPlace place;
  place.programPath = kx::ProgramPath;
  place.title = title_;
  place.statusCaption = kx::GetLangConst("Параметры задания", "cPar_stat", lsPhoneBook);
  place.changeSelectionsMessage = changeSelectionsMessage_;
  // The phonedesk:: qualifier is needed: inside the class the bare name finds this method first,
  // and the call with three arguments would not compile.
  phonedesk::NotifyMainProgram(code, wParam, place);
}

// False means there is nothing to hand over: no selection, a refused warning, an unreadable record
// or no number chosen. The record may already be filled when the result is false, so callers use
// it after true alone.
bool Tfm1::PickRecipientNumber(int kind, TAbonRecord& record, std::string& number) {
  const int list = ActiveList;
  const std::vector<int> rows = SelectedRows(list);
  if (rows.empty()) return false;
  if (rows.size() > 1 && !ConfirmOneOfMany(this)) return false;
  // With rows 2, 5 and 7 selected and the focus on 5, row 5 is taken. If the focused row is not
  // selected, CurrentRow gives the topmost selected one, here 2.
  const int row = CurrentRow(list);
  if (!ReadFullRecord(list, row, record)) return false;
  // The callback asks whether the other number may stand in. Kinds 1 and 3 want the telephone and
  // offer the fax, other kinds the reverse; an answer other than Yes refuses.
  number = ChooseHandOverNumber(record, kind, [](int k) {
    const bool voice = k == 1 || k == 3;
    return kx::AskYesNo(voice ? kx::GetLangConst("Не указан номер телефона, использовать номер факса?", "cF1NoTel",
                                                 lsPhoneBook)
                              : kx::GetLangConst("Не указан номер факса, использовать номер телефона?", "cF1NoFax",
                                                 lsPhoneBook)) == kx::mrYes;
  });
  return !number.empty();
}

void Tfm1::HandOverNumber(int kind) {
  TAbonRecord record;
  std::string number;
  if (!PickRecipientNumber(kind, record, number)) return;
  // The keys are written before the notice goes out, so that the main program does not read the
  // previous subscriber's. A failed write shows the ini file's name and sends no notice.
  if (!WriteHandOverKeys(kx::MainIni->FileName(), HandOverKeysOf(record, number, Lists[ActiveList].bookPath))) {
    kx::ShowErrorMsg(kx::MainIni->FileName());
    return;
  }
  // Kinds 0 and 1 become a send request, kinds from 2 up a dial request. The window may close
  // itself after a send request, but stays open after dialling.
  const int code = kind < 2 ? ncSendRequest : ncDialRequest;
  NotifyMainProgram(code);
  if (code == ncSendRequest && closeAfterHandOver_) close();
}

void Tfm1::getfaxExecute() {
  // Under start code 99 the choice answers a schedule job. jobNumberKind_ must be set before
  // Sh_insExecute, which sends it to the main program and closes the window.
  if (StartCode == 99) {
    jobNumberKind_ = 0;
    Sh_insExecute();
    return;
  }
  HandOverNumber(0);
}

void Tfm1::gettelExecute() {
  if (StartCode == 99) {
    jobNumberKind_ = 1;
    Sh_insExecute();
    return;
  }
  HandOverNumber(1);
}

void Tfm1::PreparePickMode() {
  Sh_add->setVisible(true);
  Sh_ins->setVisible(true);
  // Sh_addExecute returns at once for start codes other than 8, so the button is enabled for that
  // code alone.
  Sh_add->setEnabled(StartCode == 8);
  Sh_ins->setText(kx::LangText("Поместить в расписание", "cShins", lsPhoneBook));
  // The text is a pair "short|long", and section('|', 1) keeps what follows the first bar. A
  // translation without a bar gives an empty tip.
  Sh_ins->setStatusTip(
      kx::LangText("Поместить в расписание|Поместить задания в расписание", "cShinsH", lsPhoneBook).section('|', 1));
  Sh_add->setText(kx::LangText("Поместить в список для рассылки", "cShadd", lsPhoneBook));
  Sh_add->setStatusTip(kx::LangText("Поместить в список для рассылки|Поместить задания в список для рассылки", "cShaddH",
                                    lsPhoneBook)
                           .section('|', 1));
  for (QAction* a : {V_vid, E_numb, F_new, F_del, F_pass, F_saveAs, F_exp, F_imp, E_new, E_edit, E_cut, E_copy, E_ins,
                     E_del, N11b, N12b})
    a->setVisible(false);
  // The schedule program's job picks its number kind with these.
  getfax->setVisible(StartCode == 99);
  gettel->setVisible(StartCode == 99);
  btnTwo->setVisible(false);
  btnNumbAction_->setVisible(false);
  TwoLists = false;
  ShowListLayout();
}

void Tfm1::Sh_addExecute() {
  if (StartCode != 8 || SelectedRows(0).empty()) return;
  // The selection is copied to the clipboard first; PasteInto at the end of the method reads it
  // from there, after the lower list has been switched to the send list.
  CollectSelection(0);
  // The first addition creates an empty send list file and shows it as the lower list; later ones
  // just append. If the file cannot be created, sendListOpen_ stays false and the next attempt
  // starts over.
  if (!sendListOpen_) {
    std::string error;
    if (!WriteSendList(Folders.sendList, {}, &error)) {
      kx::ShowErrorMsg(error);
      return;
    }
    lowerBefore_ = Lists[1].bookPath;
    TwoLists = true;
    ShowListLayout();
    SaveListView(1);
    Lists[1].header = Lists[0].header;
    ActiveList = 1;
    PopulateAbList(Folders.sendList, 1, 2);
    sendListOpen_ = true;
  }
  Lists[1].header = Lists[0].header;
  // For a send list PasteInto rewrites the file with the new records at its end, each carrying its
  // source book's path in Notes.
  PasteInto(1);
  Spis_sprEnter(0);
}

// The list reaches outSendList in one of two ways: a list built by Sh_addExecute is moved there,
// otherwise the current selection is written directly. With nothing collected no file is written,
// yet the notice and the closing still follow.
void Tfm1::Sh_insExecute() {
  std::string error;
  if (sendListOpen_) {
    sendListOpen_ = false;
    const std::string previous = lowerBefore_;
    std::error_code failure;
    fs::remove(Folders.outSendList, failure);
    fs::rename(Folders.sendList, Folders.outSendList, failure);
    if (failure) kx::ShowErrorMsg(Folders.outSendList + ": " + failure.message());
    Lists[1].bookPath.clear();
    Lists[1].sendList = false;
    lowerBefore_ = previous;
  } else {
    CollectSelection(ActiveList);
    if (!Clipboard.records.empty()) {
      std::vector<TAbonRecord> records = Clipboard.records;
      // Notes is replaced by the path of the source book, in CP1251 like the other record fields,
      // as PasteInto does for a send list.
      for (TAbonRecord& record : records)
        kx::SetFieldText(record.Notes, platform::Utf8ToCp1251(Clipboard.sourceBook));
      // A failed write returns before the notice, so the main program is not told of a list that
      // was not written and the window stays open.
      if (!WriteSendList(Folders.outSendList, records, &error)) {
        kx::ShowErrorMsg(error);
        return;
      }
    }
    Clipboard = TRecordClipboard();
  }
  // Start code 9 sends the schedule status with -1, meaning no number kind was picked; 99 sends 0
  // for the fax or 1 for the telephone. Other codes except 8 just close the window.
  if (StartCode == 8) NotifyMainProgram(ncSendDialogStep);
  else if (StartCode == 9) NotifyMainProgram(ncScheduleStatus, -1);
  else if (StartCode == 99) NotifyMainProgram(ncScheduleStatus, jobNumberKind_);
  close();
}

void Tfm1::WMOpenBookRequest() {
  const std::string book = kx::ReadIniString("Spr", "ToPhonedesk", "");
  // An empty key leaves the lists as they are, and the request merely brings the window to the
  // front.
  if (!book.empty()) {
    if (Lists[1].tempBook) CloseLowerList();
    OpenBookInList(book, 0, 0);
    Spis_sprEnter(0);
  }
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void Tfm1::WMPickRequest() {
  // Both are set before PreparePickMode, which reads StartCode, and before Spis_sprEnter, whose
  // action states depend on PickMode and StartCode.
  PickMode = true;
  StartCode = 8;
  PreparePickMode();
  const std::string book = kx::ReadIniString("Spr", "NameSpr", DefaultBook);
  if (!book.empty()) OpenBookInList(book, 0, 0);
  Spis_sprEnter(0);
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

}  // namespace phonedesk
