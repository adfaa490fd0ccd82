/*
 * Builds the send dialog and drives its steps, either as a wizard or as a single send window. Both
 * styles have their own document and recipient controls; doc_ and rec_ point at the set in use and
 * are switched by BindModeControls. Execute prepares the state, runs the dialog modally and passes
 * the result on for storing. Within a run, NextBtnClick and BackBtnClick choose the sheet from the
 * active one and the chosen action, and SetTabVisible shows it and adjusts the buttons. StepIndex
 * and PastActionStep remember how far past the action sheet the user is.
 */
#include "movrafax/send_wizard/send_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

#include "client/common/abonent_names.h"
#include "client/common/file_kinds.h"
#include "client/common/lang_qt.h"
#include "client/common/lang_unit.h"
#include "client/common/library_calls.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/message_files.h"
#include "client/common/paths.h"
#include "client/common/product_names.h"
#include "client/common/program_launch.h"
#include "client/common/text_utils.h"
#include "movrafax/header_lists.h"
#include "movrafax/library_binding.h"
#include "movrafax/line_settings.h"
#include "movrafax/phone_numbers.h"
#include "movrafax/program_settings.h"
#include "movrafax/send_wizard/batch_sheet.h"
#include "movrafax/send_wizard/document_sheet.h"
#include "movrafax/send_wizard/recipient_sheet.h"
#include "movrafax/send_wizard/scan_sheet.h"
#include "movrafax/send_wizard/sheet_widgets.h"
#include "movrafax/send_wizard/time_table_sheet.h"
#include "movrafax/send_wizard/wizard_finish.h"
#include "movrafax/state_records.h"
#include "platform/gdi/bitmap.h"
#include "platform/msg/message_ids.h"
#include "platform/msg/msg.h"
#include "platform/telephony/telephony.h"

namespace movrafax {

using kx::LangText;
using kx::lsCommon;
using kx::lsMovraFax;

namespace {

constexpr int kWatchMs = 110;
constexpr int kDialTimerMs = 55;
// The phonebook's start code and message offset (WM_USER + 8) that pick recipients for a job.
constexpr int kPhonebookPickCode = 8;

}  // namespace

// A replaceable function. The path buffer starts as the suggested file and is updated by the call;
// a result of 0 gives an empty string, which stands for no file.
TSendDialog::TOpenDialog TSendDialog::OpenDocumentDialog = [](const std::string& start, int kind) {
  std::string file = start;
  const uint32_t owner = 0;
  return kx::CallExecuteOpenDlg(owner, file, kPathChars, kind) != 0 ? file : std::string();
};

// The same code reaches the phonebook in two ways: a running window, found by class and caption,
// gets it as an offset to WM_USER, and a newly started program gets it as its argument. Code 8 is
// therefore either WM_USER + 8 or the argument "8".
std::function<void(int code)> TSendDialog::CallPhonebook = [](int code) {
  const std::string caption = kx::ReadIniString("History", "Title", kx::kProductTitle) + ": " +
                              kx::GetLangConst("Телефонный справочник", "cApplication2", lsCommon);
  if (const kx::TWindowId running = kx::FindAppWindow("TFm1", caption)) {
    platform::PostMessage(running, platform::WM_USER + static_cast<uint32_t>(code), 0, 0);
    platform::SetForegroundWindow(running);
    return;
  }
  std::string error;
  if (kx::ExecuteProgram(kx::ProgramPath + "phonedesk", {std::to_string(code)}, true, &error) != 0) kx::ShowErrorMsg(error);
};

// The sheets come first, because DefNames writes texts into widgets they create. Timer2 starts
// here and runs as long as the dialog exists, while Timer1 is only configured.
TSendDialog::TSendDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("SendDialog");
  setAcceptDrops(true);
  CreateSheets();
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(kDialTimerMs);
  connect(Timer1, &QTimer::timeout, this, &TSendDialog::Timer1Timer);
  Timer2 = new QTimer(this);
  Timer2->setObjectName("Timer2");
  Timer2->setInterval(kWatchMs);
  connect(Timer2, &QTimer::timeout, this, &TSendDialog::Timer2Timer);
  Timer2->start();
  DefNames();
}

// The scan sheet is a child widget that Qt deletes in the base destructor, after this body, so its
// settings can still be saved here.
TSendDialog::~TSendDialog() {
  scan_->SaveScanSettings();
  FreePreviewBitmaps();
  if (headerBitmap_) platform::DeleteBitmap(headerBitmap_);
  cover_.Close();
}

void TSendDialog::CreateSheets() {
  auto* top = new QHBoxLayout;
  PageControl1 = new QStackedWidget(this);
  PageControl1->setObjectName("PageControl1");
  sheets_[wsMessSheet] = CreateMessSheet();
  sheets_[wsAddrSheet] = CreateAddrSheet();
  sheets_[wsSelAbonSheet] = CreateSelAbonSheet();
  sheets_[wsScanSheet] = CreateScanSheet();
  sheets_[wsActionSheet] = CreateActionSheet();
  sheets_[wsExpressSheet] = CreateExpressSheet();
  sheets_[wsTimeTableSheet] = CreateTimeTableSheet();
  sheets_[wsBatchSheet] = CreateBatchSheet();
  // The sheets are added in array order to an empty stack, so each ws constant is also the sheet's
  // stack index. ActiveSheet and SetTabVisible depend on that match.
  for (QWidget* sheet : sheets_) PageControl1->addWidget(sheet);
  top->addWidget(PageControl1, 1);
  top->addWidget(CreateSidePanel());

  auto* buttons = new QHBoxLayout;
  rbWizard = new QRadioButton(this);
  rbWizard->setObjectName("rbWizard");
  rbSendWindow = new QRadioButton(this);
  rbSendWindow->setObjectName("rbSendWindow");
  auto* modes = new QButtonGroup(this);
  modes->addButton(rbWizard);
  modes->addButton(rbSendWindow);
  // The clicked signal is used because setChecked does not emit it: PrepareToShow can preset the
  // buttons without starting a mode switch.
  connect(rbWizard, &QRadioButton::clicked, this, &TSendDialog::rbWizardClick);
  connect(rbSendWindow, &QRadioButton::clicked, this, &TSendDialog::rbSendWindowClick);
  buttons->addWidget(rbWizard);
  buttons->addWidget(rbSendWindow);
  buttons->addStretch(1);
  BackBtn = new QPushButton(this);
  BackBtn->setObjectName("BackBtn");
  NextBtn = new QPushButton(this);
  NextBtn->setObjectName("NextBtn");
  NextBtn->setDefault(true);
  CancelBtn = new QPushButton(this);
  CancelBtn->setObjectName("CancelBtn");
  connect(BackBtn, &QPushButton::clicked, this, &TSendDialog::BackBtnClick);
  connect(NextBtn, &QPushButton::clicked, this, &TSendDialog::NextBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, [this] { done(swrCancelled); });
  buttons->addWidget(BackBtn);
  buttons->addWidget(NextBtn);
  buttons->addWidget(CancelBtn);

  CreateDesignArea();

  auto* all = new QVBoxLayout(this);
  all->addLayout(top, 1);
  all->addLayout(buttons);
  resize(760, 520);
}

QWidget* TSendDialog::CreateScanSheet() {
  scan_ = new TScanSheet;
  // NextBtn is shared by the sheets, so the scan sheet may change it only while it is the one
  // shown.
  scan_->OnChanged = [this] {
    if (ActiveSheet() == wsScanSheet) NextBtn->setEnabled(scan_->HasPages() && !scan_->IsScanning());
  };
  return scan_;
}

void TSendDialog::btnScanClick() {
  scan_->Open();
  SetTabVisible(wsScanSheet);
  // Set explicitly, since OnChanged ignores whatever the scan sheet reports while another sheet is
  // still active.
  NextBtn->setEnabled(scan_->HasPages() && !scan_->IsScanning());
}

QWidget* TSendDialog::CreateTimeTableSheet() {
  timeTable_ = new TTimeTableSheet;
  // These members are shortcuts to widgets that belong to the time-table sheet and are not to be
  // deleted separately.
  rbDefault = timeTable_->rbDefault;
  rbGraphik = timeTable_->rbGraphik;
  cbGraph = timeTable_->cbGraph;
  cbTimeLimit = timeTable_->cbTimeLimit;
  cbTimeLimit2 = timeTable_->cbTimeLimit2;
  cbRecAnswer = timeTable_->cbRecAnswer;
  seRecTime2 = timeTable_->seRecTime2;
  rbDefaultPrior = timeTable_->rbDefaultPrior;
  return timeTable_;
}

QWidget* TSendDialog::CreateBatchSheet() {
  // The lambda looks up the static OpenDocumentDialog on each call, so replacing that function
  // later also affects the batch sheet.
  batch_ = new TBatchSheet([](const std::string& start, int kind) { return OpenDocumentDialog(start, kind); });
  // The preview of the selected fax document with its own page keys and labels.
  TDocumentControls& c = docBatch_;
  QFrame* panel = batch_->Panel4;
  c.preview = new TPagePreview(panel, "pbPage3");
  c.prevPage = ToolButton(panel, "bbPrevPage3", "<");
  c.nextPage = ToolButton(panel, "bbNextPage3", ">");
  c.pagesLabel = Label(panel, "lbPages3");
  c.sizeLabel = Label(panel, "lbTrTime3");
  panel->setLayout(PreviewColumn(c));
  connect(c.prevPage, &QToolButton::clicked, this, &TSendDialog::bbPrevPageClick);
  connect(c.nextPage, &QToolButton::clicked, this, &TSendDialog::bbNextPageClick);
  c.preview->clicked = [this] { BtnViewFileClick(0); };
  batch_->OnChanged = [this] {
    if (ActiveSheet() == wsBatchSheet) NextBtn->setEnabled(batch_->HasEntries());
    // The time is recalculated only in batch mode; outside it, a change in the batch list must not
    // replace the figures of the chosen document.
    if (BatchMode) EvaluateTransmissionTime(true);
  };
  return batch_;
}

void TSendDialog::DefNames() {
  BackBtn->setText(LangText("<< Назад", "cBack", lsCommon));
  CancelBtn->setText(LangText("Отмена", "cCancel", lsCommon));
  NextBtn->setText(LangText("Далее >>", "cNext", lsCommon));
  rbWizard->setText(LangText("Мастер подготовки сообщения", "cSendW", lsMovraFax));
  rbSendWindow->setText(LangText("Окно передачи сообщения", "cpdTrMode1", lsMovraFax));
  DefDocumentNames();
  DefActionNames();
  DefRecipientNames();
  DefRecipientSourceNames();
  DefSendWindowNames();
  DefStepPanelNames();
  DefDesignNames();
  timeTable_->SetLanguageTexts();
  batch_->SetLanguageTexts();
  scan_->SetLanguageTexts();
  for (QToolButton* button : {btnScan, btnScan2}) {
    button->setText(LangText("Сканировать", "cScan", lsMovraFax));
    button->setToolTip(LangText("Сканировать", "cScan", lsMovraFax) + "|");
  }
  bbBatch->setToolTip(LangText("Создание пакета", "csdCreateBatch", lsMovraFax));
}

// The value given to done() comes back from exec() and decides what StoreAfterClose does.
// Preparation has to come first, since it also clears what an earlier run left behind.
bool TSendDialog::Execute(bool wizardMode) {
  PrepareToShow(wizardMode);
  const int result = exec();
  return StoreAfterClose(result);
}

// Works in two guarded halves: document, recipient and page options first, then schedule and phone
// book settings. An exception in the first half is shown and the second still runs, but the step
// counters are then not reset. WatchDocument runs in either case.
void TSendDialog::PrepareToShow(bool wizardMode) {
  bool opened = true;
  try {
    FreePreviewBitmaps();
    // Cleared in the second half, so an exception in this half does not leave it set.
    Initialising = true;
    QPalette panel = PanelWiz->palette();
    panel.setColor(QPalette::Window, QColor(0xF4, 0xF7, 0xFB));
    PanelWiz->setPalette(panel);
    cover_.Open();
    WizardMode = wizardMode;
    rbWizard->setChecked(wizardMode);
    rbSendWindow->setChecked(!wizardMode);
    BatchMode = false;
    // Must precede every use of doc_ and rec_ below, otherwise the values would go into the
    // control set of the previous mode.
    BindModeControls();
    WT_FillHeadersLists(cbHeaders, HeaderFiles);
    cbHeadersClick();
    FillRecentFileCombo();
    cbCoverPage->clear();
    LoadDesignElements();

    appendHandedOver_ = Settings.AppendNewFile;
    handedOver_.clear();
    joinedHandover_.clear();
    // The document by the start mode.
    if (SendRequest.StartMode == 0) {
      // The requests are tested in order of precedence: scan, then forward, then the list of
      // recent files. With several recent files and SaveAddress on, the selection stays as
      // FillRecentFileCombo left it.
      if (SendRequest.ScanRequest) {
        doc_->fileBox->setCurrentIndex(0);
      } else if (SendRequest.ForwardRequest) {
        // A forwarded .kxc file only selects the first list entry, and any other non-empty name is
        // taken over as the document. The request is cleared afterwards, so it works once.
        const std::string handed = CurrentLineBlock.LastFileName;
        if (kx::HasExtension(handed, ".kxc"))
          doc_->fileBox->setCurrentIndex(0);
        else if (!handed.empty())
          TakeHandedOverDocument(handed);
        SendRequest.ForwardRequest = false;
      } else if (doc_->fileBox->count() == 1) {
        doc_->fileBox->setCurrentIndex(0);
      } else if (!Settings.SaveAddress) {
        doc_->fileBox->setCurrentIndex(0);
      }
      // No selection (-1) and the first entry (0) both lead to the text of entry 0.
      if (doc_->fileBox->currentIndex() <= 0) ChosenFile = S(doc_->fileBox->itemText(0));
    } else if (SendRequest.StartMode == 1 || SendRequest.StartMode == 2) {
      // The file is fixed by the caller in these start modes. The boxes of both styles are locked,
      // because the user can still switch between wizard and send window.
      for (TDocumentControls* d : {&docWizard_, &docExpress_}) {
        d->fileBox->setEnabled(false);
        d->fileLabel->setStyleSheet("color: #808080");
      }
      const std::string document =
          SendRequest.CommandLineFileMode ? CurrentLineBlock.LastFileName : MainWorkBlock.CommandLineDocument;
      // The document was picked just above because this assignment overwrites LastFileName, which
      // is the source in CommandLineFileMode.
      CurrentLineBlock.LastFileName = MainWorkBlock.CommandLineDocument;
      TakeHandedOverDocument(document);
      WriteFileNameFlag(document);
    }
    doc_->description->setText(Q(kx::GetFileDescription(ChosenFile)));
    scan_->StartRun();
    // The request is cleared before the scan sheet opens, so the next start does not scan again.
    if (SendRequest.ScanRequest) {
      SendRequest.ScanRequest = false;
      btnScanClick();
    } else {
      SetTabVisible(wizardMode ? wsMessSheet : wsExpressSheet);
    }
    FillRecipientCombos();
    FillCountryLists();

    sedFirstPage->setValue(std::max<int>(1, CurrentLineBlock.FirstPage));
    MainWorkBlock.SavedCompanyText.clear();
    MainWorkBlock.SavedTitleText.clear();
    // RestoreRecipient brings the last recipient back once, even with SaveAddress off; the setting
    // does so on every start.
    if (Settings.SaveAddress || SendRequest.RestoreRecipient) {
      DialNumber = CurrentLineBlock.LastPhoneNumber;
      rec_->title->setEditText(Q(CurrentLineBlock.Title));
      rec_->company->setEditText(Q(MainWorkBlock.LastCompany));
      SendRequest.RestoreRecipient = false;
    } else {
      rec_->title->setEditText("");
      rec_->company->setEditText("");
      DialNumber.clear();
    }
    if (SendRequest.RestoreNumber) {
      rec_->country->setText(Q(MainWorkBlock.LastCountry));
      rec_->area->setText(Q(MainWorkBlock.LastRegion));
      rec_->number->setEditText(Q(MainWorkBlock.LastNumberCopy));
      SendRequest.RestoreNumber = false;
    } else {
      // Without a number to restore, one is looked for in the description, which therefore has to
      // be filled in by now.
      std::string phone;
      kx::ExtractPhoneFromName(S(doc_->description->text()), phone);
      SetPhoneFields(phone);
    }
    UpdateDialNumber();
    edOwnCompany->setText(Q(CurrentLineBlock.Company));
    edOwnPhone->setText(Q(CurrentLineBlock.Phone));
    rotate_ = false;
    cbRotate->setChecked(false);
    // The stored flag has the opposite sense: HeaderOff set means the box is unticked.
    cbHeader2->setChecked(!kx::ReadIniBool("User", "HeaderOff", false));
    cbHeader2Click();
  } catch (const std::exception& e) {
    kx::ShowErrorMsg(std::string("Error in SendDlg (Execute 1): ") + e.what());
    opened = false;
  }
  try {
    action_.sbSchedule->setChecked(false);
    // The schedule and e-mail actions are offered: the time-table sheet stores the job, and the
    // main window hands the mailed document to the composer.
    window_.bbSched->hide();
    RemoveOldMailCopies();
    Initialising = false;
    CreateFaxWithBlankLogoGign();
    source_.cbPBooks->clear();
    // With an error code passed, a PhoneBooks folder that does not exist gives an empty list
    // instead of an exception.
    std::error_code error;
    std::vector<QString> books;
    for (const auto& entry : std::filesystem::directory_iterator(kx::DataPath + "PhoneBooks", error))
      if (entry.is_regular_file() && kx::HasExtension(entry.path().string(), ".bkx"))
        books.push_back(Q(entry.path().stem().string()));
    // Directory iteration has no defined order, so the names are sorted for both the list and the
    // menu.
    std::sort(books.begin(), books.end());
    // The menu is created on the first run and only emptied and refilled on later ones.
    if (!pmPhoneBooks) pmPhoneBooks = new QMenu(this);
    pmPhoneBooks->setObjectName("pmPhoneBooks");
    pmPhoneBooks->clear();
    for (const QString& book : books) {
      source_.cbPBooks->addItem(book);
      pmPhoneBooks->addAction(book, this, [this, book] { SaveRecipientToBook(book); });
    }
    UpdateSavePNumber();
    // The setting can hold a full path, as NextBtnClick writes it, so it is cut down to the bare
    // name the list shows. A name not found selects the first book, or nothing (-1) when there are
    // none.
    const std::string named = kx::ExtractFileNameNoExt(kx::ReadIniString("Spr", "NameSpr", ""));
    const int namedIndex = source_.cbPBooks->findText(Q(named));
    source_.cbPBooks->setCurrentIndex(namedIndex >= 0 ? namedIndex : source_.cbPBooks->count() > 0 ? 0 : -1);
    (kx::ReadIniInteger("History", "LastTimeSchedMode", 0) ? rbGraphik : rbDefault)->setChecked(true);
    cbTimeLimit->setChecked(kx::ReadIniBool("History", "UseTimeLimit", false));
    cbTimeLimit2->setChecked(kx::ReadIniBool("History", "UseTimeLimit2", false));
    (Settings.LastPriorSchedMode ? rbDefaultPrior : timeTable_->rbPrior)->setChecked(true);
    timeTable_->FillDeliveryGraphs();
    // Jobs are stored for any line.
    timeTable_->FillLines(std::max(1, LineCount));
    timeTable_->gbLines->hide();
    timeTable_->OnDefaultJobSettings = [this] {
      // The settings hook is optional; without it the button does nothing, and the telephony
      // information is not loaded either.
      if (!OpenDefaultJobSettings) return;
      QApplication::setOverrideCursor(Qt::WaitCursor);
      WT_LoadTapiInfo();
      QApplication::restoreOverrideCursor();
      OpenDefaultJobSettings(this);
    };
    source_.rbSingle->setChecked(true);
    // An empty path marks a single recipient for StoreScheduleJob. A path left from an earlier run
    // would address the job to that book.
    RecipientBook.clear();
    // Recipients can be chosen from a book once there is one.
    source_.rbSelect->setEnabled(source_.cbPBooks->count() > 0);
    source_.cbPBooks->setEnabled(false);
    if (source_.cbPBooks->count() > 0) cbPBooksClick();
    (kx::IsFaxDocumentFile(ChosenFile) ? source_.rbFax : source_.rbPhone)->setChecked(true);
    source_.cbUseAltPhone->setChecked(kx::ReadIniBool("History", "UseAltPhone", true));
    source_.cbUseAltFax->setChecked(kx::ReadIniBool("History", "UseAltFax", true));
    cbRecAnswer->setChecked(Settings.RecordAnswer);
    seRecTime2->setValue(kx::ReadIniInteger("Send", "RecTime", 30));
    window_.bbDial->setEnabled(!SendRequest.DemoMode);
  } catch (const std::exception& e) {
    kx::ShowErrorMsg(std::string("Error in SendDlg (Execute 2): ") + e.what());
  }
  // The next press of NextBtn after the action sheet counts from 0 again.
  if (opened) {
    StepIndex = 0;
    PastActionStep = false;
    ActionClicked = false;
  }
  WatchDocument();
}

TSendPageChoice TSendDialog::PageChoice() const {
  return {rbSelected->isChecked(), sedFirstPage->value(), sedLastPage->value()};
}

void TSendDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (NextBtn->isVisible() && NextBtn->isEnabled()) NextBtn->setFocus();
}

// Only the pointers move here; no values are carried over. SyncModeControls does that when the
// style changes while the dialog is open.
void TSendDialog::BindModeControls() {
  doc_ = WizardMode ? &docWizard_ : &docExpress_;
  rec_ = WizardMode ? &recWizard_ : &recExpress_;
  if (WizardMode) {
    NextBtn->setText(LangText("Далее >>", "cNext", lsCommon));
    setWindowTitle(LangText("Мастер подготовки сообщения", "cSendW", lsMovraFax));
  } else {
    setWindowTitle(LangText("Передача сообщения", "csdSend", lsMovraFax));
  }
}

// WizardMode must already hold the new value. The old pointers are saved first, because
// BindModeControls replaces them and they are the source of the copy.
void TSendDialog::SyncModeControls() {
  const TDocumentControls* oldDoc = doc_;
  const TRecipientControls* oldRec = rec_;
  BindModeControls();
  // If the set has not changed, copying would clear each list before reading it and lose its
  // entries.
  if (oldDoc == doc_) return;
  auto copyCombo = [](const QComboBox* from, QComboBox* to, bool withSelection) {
    to->clear();
    for (int k = 0; k < from->count(); ++k) to->addItem(from->itemText(k), from->itemData(k));
    if (withSelection) to->setCurrentIndex(from->currentIndex());
    // Comes after the items and the selection, since both can change the edit text. A text typed
    // by hand that matches no item is thus kept.
    to->setEditText(from->currentText());
    to->setToolTip(from->toolTip());
  };
  rec_->country->setText(oldRec->country->text());
  rec_->area->setText(oldRec->area->text());
  rec_->area->setEnabled(oldRec->area->isEnabled());
  copyCombo(oldRec->number, rec_->number, false);
  copyCombo(oldRec->company, rec_->company, false);
  copyCombo(oldRec->title, rec_->title, false);
  copyCombo(oldRec->card, rec_->card, true);
  rec_->useCard->setChecked(oldRec->useCard->isChecked());
  doc_->description->setText(oldDoc->description->text());
  doc_->pagesLabel->setText(oldDoc->pagesLabel->text());
  doc_->sizeLabel->setText(oldDoc->sizeLabel->text());
  doc_->prevPage->setEnabled(oldDoc->prevPage->isEnabled());
  doc_->nextPage->setEnabled(oldDoc->nextPage->isEnabled());
  rec_->dialNumber->setText(oldRec->dialNumber->text());
  // This list is rebuilt from RecentFiles: entry 0 shows the plain path, the later ones their
  // formatted text. The old selection index stays valid only while both lists have the same order.
  doc_->fileBox->clear();
  for (size_t k = 0; k < RecentFiles.size(); ++k)
    doc_->fileBox->addItem(k == 0 ? Q(RecentFiles.paths()[0]) : RecentFileText(RecentFiles.paths()[k]));
  doc_->fileBox->setCurrentIndex(oldDoc->fileBox->currentIndex());
  doc_->fileBox->setEnabled(oldDoc->fileBox->isEnabled());
  doc_->fileBox->setToolTip(oldDoc->fileBox->toolTip());
  doc_->resultFile->setText(Q(std::filesystem::path(FileToSend).filename().string()));
}

// Depends on the sheet shown, not on WizardMode, so it is false while the send window has its
// time-table sheet open.
bool TSendDialog::IsSendWindowMode() const { return ActiveSheet() == wsExpressSheet; }

int TSendDialog::ActiveSheet() const { return PageControl1->currentIndex(); }

// Changes the sheet first and then the shared buttons, so the handlers called here already see the
// new sheet as active. The enabled state of NextBtn is not set directly here; callers such as
// ShowTimeTableStep set it after the call.
void TSendDialog::SetTabVisible(int index) {
  try {
    PageControl1->setCurrentIndex(index);
    NextBtn->setVisible(index != wsExpressSheet);
    BackBtn->setVisible(index != wsExpressSheet);
    rbWizard->setVisible(index == wsMessSheet || index == wsExpressSheet);
    rbSendWindow->setVisible(index == wsMessSheet || index == wsExpressSheet);
    if (index == wsMessSheet) {
      BackBtn->setEnabled(false);
    } else if (index == wsAddrSheet) {
      UpdateAddressControls();
    } else {
      BackBtn->setEnabled(true);
      if (index == wsScanSheet) NextBtn->setText(LangText("Далее >>", "cNext", lsCommon));
    }
    if (index == wsActionSheet) ActionSheetShow();
    if (index == wsAddrSheet) AddrSheetShow();
    UpdateStepPanel(index);
  } catch (const std::exception& e) {
    kx::ShowErrorMsg("Error in SendDlg (SetTabVisible): " + std::to_string(index) + " " + e.what());
  }
}

void TSendDialog::bbBatch2Click() {
  // Set before Open, so that a change reported while the list is being filled already counts as
  // batch mode.
  BatchMode = true;
  batch_->Open(ChosenFile);
  SetTabVisible(wsBatchSheet);
  NextBtn->setText(LangText("Далее >>", "cNext", lsCommon));
  NextBtn->setEnabled(batch_->HasEntries());
  batch_->lbxBatch->setFocus();
  EvaluateTransmissionTime(true);
}

void TSendDialog::ShowTimeTableStep() {
  SetTabVisible(wsTimeTableSheet);
  timeTable_->TimeTableSheetShow(source_.rbSelect->isChecked());
  NextBtn->setText(Q(Lang("Готово", "cReady", lsCommon)));
  NextBtn->setEnabled(true);
  // The step can follow a selection made in the phonebook program, whose window is then in front,
  // so the dialog brings itself forward.
  raise();
  activateWindow();
}

// Sheets whose next step is fixed are handled in the switch and return. A break leads to the
// common part below, which either moves on from the action sheet or, once PastActionStep is set,
// finishes the sending.
void TSendDialog::NextBtnClick() {
  const TWizardAction action = CurrentAction();
  switch (ActiveSheet()) {
    case wsMessSheet:
      SetTabVisible(wsActionSheet);
      return;
    case wsActionSheet:
      if ((action == waAutoTrans || action == waManualTrans) && !CanSendVoiceMessage(FileToSend, action == waAutoTrans))
        return;
      if (action == waSaveAs) {
        // A result of 2 from SaveFileAs keeps the dialog open on the action sheet.
        if (SaveFileAs() != 2) Finish(swrSavedAs);
        return;
      }
      if (action == waPolling) {
        SetTabVisible(wsAddrSheet);
        NextBtn->setText(Q(Lang("Готово", "cReady", lsCommon)));
        NextBtn->setEnabled(CanLeaveAddress());
        return;
      }
      break;
    case wsSelAbonSheet:
      // In the wizard the recipient still has to be entered on the address sheet. The send window
      // has those fields itself, so it goes straight to the delivery times.
      if (source_.rbSingle->isChecked()) {
        RecipientBook.clear();
        NextBtn->setEnabled(CanLeaveAddress());
        if (WizardMode)
          SetTabVisible(wsAddrSheet);
        else
          ShowTimeTableStep();
        return;
      }
      if (source_.cbAllBook->isChecked()) {
        RecipientBook = GetSelectedBookPath();
        ShowTimeTableStep();
        return;
      }
      // The phonebook program lists the chosen book; its selection comes back as Out/send.bkx
      // with WM_SEND_DIALOG_STEP, which shows the time-table sheet.
      RecipientBook = kx::DataPath + "Out/send.bkx";
      // CallPhonebook passes only a code, so the chosen book has to be in the settings before the
      // call.
      if (!source_.cbPBooks->currentText().isEmpty()) kx::WriteIniStringIfChanged("Spr", "NameSpr", GetSelectedBookPath());
      if (CallPhonebook) CallPhonebook(kPhonebookPickCode);
      return;
    case wsAddrSheet:
      if (action == waPolling) return Finish(swrPolling);
      if (action == waEMail) return Finish(swrEMail);
      // Automatic and manual sending are not caught here; they reach the PastActionStep test
      // below.
      if (action == waSchedule) return ShowTimeTableStep();
      break;
    case wsTimeTableSheet:
      // When storing fails the sheet stays open with its entries, so the user can correct them and
      // try again.
      if (StoreScheduleJob()) Finish(swrSchedule);
      return;
    case wsScanSheet:
      // The joined pages are the document; the wizard goes on from it.
      if (const std::string joined = scan_->GlueScannedPages(); !joined.empty()) {
        SetChosenFile(joined);
        MainWorkBlock.LastOpenPath = kx::ExtractFilePath(joined);
        if (WizardMode) {
          SetTabVisible(wsMessSheet);
        } else {
          UpdateSendButtons(HasDialNumber());
          SetTabVisible(wsExpressSheet);
        }
      }
      return;
    case wsBatchSheet:
      // The written batch is the document; the wizard goes on from it.
      if (const std::string written = batch_->WriteBatchFile(); !written.empty()) {
        BatchMode = false;
        SetChosenFile(written);
        SetTabVisible(wsMessSheet);
      }
      return;
    default:
      break;
  }
  // The second press after the action sheet ends the dialog for the two sending actions; for any
  // other action it does nothing.
  if (PastActionStep) {
    if (action == waAutoTrans) Finish(swrAutoSend);
    if (action == waManualTrans) Finish(swrManualSend);
    return;
  }
  // isVisibleTo asks whether the field would show once its group does. isVisible would be false
  // here, because the address sheet is not on screen yet.
  const bool companyShown = rec_->company->isVisibleTo(rec_->group);
  lbToAbonent->setVisible(companyShown);
  rec_->title->setVisible(companyShown);
  gbSender->setVisible(companyShown);
  if (rec_->number->isEnabled()) NextBtn->setEnabled(CanLeaveAddress());
  // StepIndex is used as a sheet index. From 0, the sending actions go to sheet 1 and the others
  // to sheet 2, so reordering the ws constants would change the route.
  StepIndex += action == waAutoTrans || action == waManualTrans ? 1 : 2;
  PastActionStep = true;
  NextBtn->setText(Q(Lang("Готово", "cReady", lsCommon)));
  SetTabVisible(StepIndex);
  // Repeated after SetTabVisible, whose address handlers run in between: NextBtn stays disabled
  // until the number field has content.
  if (ActiveSheet() == wsAddrSheet && rec_->number->isEnabled()) NextBtn->setEnabled(!IsNumberFieldEmpty());
  // The schedule's recipient source comes before the recipient and the delivery times.
  if (ActiveSheet() == wsSelAbonSheet) {
    // Replaces the finishing caption set above, since further sheets follow this one.
    NextBtn->setText(LangText("Далее >>", "cNext", lsCommon));
    NextBtn->setEnabled(true);
  }
}

void TSendDialog::BackBtnClick() {
  // Both are reset whichever sheet is left. Otherwise the next step would add to the old index,
  // for example 1 + 2 = 3, and open the wrong sheet.
  PastActionStep = false;
  StepIndex = 0;
  NextBtn->setEnabled(true);
  NextBtn->setText(LangText("Далее >>", "cNext", lsCommon));
  switch (ActiveSheet()) {
    case wsScanSheet:
    case wsBatchSheet:
      // Batch mode ends before the time is evaluated again, so the figures refer to the chosen
      // document.
      BatchMode = false;
      SetTabVisible(WizardMode ? wsMessSheet : wsExpressSheet);
      // The pages shown are the document's again.
      EvaluateTransmissionTime(true);
      break;
    case wsActionSheet: SetTabVisible(wsMessSheet); break;
    case wsAddrSheet: SetTabVisible(wsActionSheet); break;
    case wsSelAbonSheet:
      if (WizardMode) {
        SetTabVisible(wsActionSheet);
      } else {
        SetTabVisible(wsExpressSheet);
        NextBtn->hide();
      }
      break;
    case wsTimeTableSheet:
      if (WizardMode) {
        // Mirrors the way forward: a single recipient came through the address sheet, a book
        // directly from the recipient source.
        SetTabVisible(source_.rbSingle->isChecked() ? wsAddrSheet : wsSelAbonSheet);
      } else {
        SetTabVisible(wsExpressSheet);
        BindModeControls();
      }
      break;
    default: break;
  }
}

void TSendDialog::rbWizardClick() {
  // Clicking a radio button that is already checked emits clicked again, so a repeated click must
  // not reset the sheet.
  if (WizardMode) return;
  WizardMode = true;
  SyncModeControls();
  SetTabVisible(wsMessSheet);
  Settings.UseWizard = true;
}

void TSendDialog::rbSendWindowClick() {
  if (!WizardMode) return;
  WizardMode = false;
  SyncModeControls();
  SetTabVisible(wsExpressSheet);
  // The send buttons depend on the number, which SyncModeControls has just copied into this
  // style's fields.
  UpdateSendButtons(HasDialNumber());
  Settings.UseWizard = false;
}

// Returning true swallows the event, so the watched widget never sees it. Whatever is not handled
// here goes on to the base class.
bool TSendDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick && ParkText(watched)) return true;
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == docWizard_.fileBox || watched == docExpress_.fileBox) {
      const int k = key->key();
      // Only navigation keys, Tab and Escape pass. Letters, Delete and the like are dropped, so
      // the path in the box cannot be edited by typing.
      return !(k == Qt::Key_End || k == Qt::Key_Home || k == Qt::Key_Left || k == Qt::Key_Up || k == Qt::Key_Right ||
               k == Qt::Key_Down || k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Escape);
    }
    if (NumberFieldKey(watched, key->key(), key->modifiers())) return true;
  }
  if ((watched == sedFirstPage || watched == sedLastPage)) {
    auto* spin = static_cast<QSpinBox*>(watched);
    // The value on entry is remembered so that an emptied field can be restored: a page 3 that is
    // deleted and left blank becomes 3 again. The event itself still goes on to the base class.
    if (event->type() == QEvent::FocusIn) spinOldValue_ = spin->value();
    if (event->type() == QEvent::FocusOut && spin->text().trimmed().isEmpty()) spin->setValue(spinOldValue_);
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace movrafax
