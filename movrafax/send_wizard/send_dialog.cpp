#include "movrafax/send_wizard/send_dialog.h"

#include <sys/stat.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "client/common/abonent_names.h"
#include "client/common/confirm_dlg.h"
#include "client/common/file_kinds.h"
#include "client/common/lang_qt.h"
#include "client/common/library_calls.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/message_files.h"
#include "client/common/page_image.h"
#include "client/common/paths.h"
#include "client/common/program_launch.h"
#include "client/common/short_string.h"
#include "client/common/text_utils.h"
#include "kxcore32/imaging/header_params.h"
#include "kxdrv32/core/line_record.h"
#include "movrafax/document_printing.h"
#include "movrafax/send_wizard/batch_model.h"
#include "movrafax/send_wizard/batch_sheet.h"
#include "movrafax/send_wizard/document_sheet.h"
#include "movrafax/send_wizard/recipient_sheet.h"
#include "movrafax/send_wizard/sheet_widgets.h"
#include "movrafax/send_wizard/scan_sheet.h"
#include "movrafax/send_wizard/time_table_sheet.h"
#include "movrafax/engine_events.h"
#include "movrafax/header_lists.h"
#include "movrafax/library_binding.h"
#include "movrafax/line_settings.h"
#include "movrafax/phone_numbers.h"
#include "movrafax/program_settings.h"
#include "movrafax/state_records.h"
#include "platform/codepage/codepage.h"
#include "platform/gdi/bitmap.h"
#include "platform/telephony/telephony.h"

namespace movrafax {

using kx::LangText;
using kx::lsCommon;
using kx::lsLogBook;
using kx::lsMovraFax;
using kx::lsPhoneBook;

namespace {

constexpr int kWatchMs = 110;
constexpr int kDialTimerMs = 55;
constexpr int kStepPictureWidth = 38;
constexpr int kStepPictureHeight = 20;
constexpr uint16_t kVoiceSendSoftwareSignals = 0x800;
constexpr int16_t kChipWithoutManualSend = 160;

// The picture of a step state, drawn here (five states, 38 x 20).
QPixmap StepPixmap(int tag, TStepPicture picture) {
  QPixmap pixmap(kStepPictureWidth, kStepPictureHeight);
  pixmap.fill(Qt::transparent);
  if (picture == spNone) return pixmap;
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  static const QColor kFill[] = {QColor(0xE0, 0x40, 0x30), QColor(0xF0, 0xB0, 0x20), QColor(0x30, 0xA0, 0x40),
                                 QColor(0xC8, 0xC8, 0xC8)};
  painter.setBrush(kFill[picture]);
  painter.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
  painter.drawRoundedRect(QRectF(1.5, 1.5, kStepPictureWidth - 3, kStepPictureHeight - 3), 6, 6);
  painter.setPen(picture == spToCome ? QColor(0x60, 0x60, 0x60) : Qt::white);
  QFont font = painter.font();
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(pixmap.rect(), Qt::AlignCenter, QString::number(tag));
  return pixmap;
}

}  // namespace

TSendDialog::TOpenDialog TSendDialog::OpenDocumentDialog = [](const std::string& start, int kind) {
  std::string file = start;
  const uint32_t owner = 0;
  return kx::CallExecuteOpenDlg(owner, file, kPathChars, kind) != 0 ? file : std::string();
};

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

TSendDialog::~TSendDialog() {
  scan_->SaveScanSettings();
  FreePreviewBitmaps();
  if (headerBitmap_) platform::DeleteBitmap(headerBitmap_);
  cover_.Close();
}

// ---- Building the form ------------------------------------------------------------------------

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

  // The design area stays hidden for the whole run; its boxes that act are placed elsewhere.
  PageControl2 = new QTabWidget(this);
  PageControl2->setObjectName("PageControl2");
  for (const char* name : {"TabSheet1", "TabHeader", "TabStamps", "TabSheet2"}) {
    auto* tab = new QWidget(PageControl2);
    tab->setObjectName(name);
    PageControl2->addTab(tab, name);
  }
  cbCoverPage = new QComboBox(PageControl2->widget(0));
  cbCoverPage->setObjectName("cbCoverPage");
  PageControl2->hide();

  auto* all = new QVBoxLayout(this);
  all->addLayout(top, 1);
  all->addLayout(buttons);
  resize(760, 520);
}

QWidget* TSendDialog::CreateSelAbonSheet() {
  auto* sheet = new QWidget;
  sheet->setObjectName("SelAbonSheet");
  auto* column = new QVBoxLayout(sheet);
  rbSingle = new QRadioButton(sheet);
  rbSingle->setObjectName("rbSingle");
  rbSelect = new QRadioButton(sheet);
  rbSelect->setObjectName("rbSelect");
  cbPBooks = new QComboBox(sheet);
  cbPBooks->setObjectName("cbPBooks");
  cbAllBook = new QCheckBox(sheet);
  cbAllBook->setObjectName("cbAllBook");
  auto* gbPhone = new QGroupBox(sheet);
  gbPhone->setObjectName("gbPhone");
  auto* phone = new QVBoxLayout(gbPhone);
  rbFax = new QRadioButton(gbPhone);
  rbFax->setObjectName("rbFax");
  rbPhone = new QRadioButton(gbPhone);
  rbPhone->setObjectName("rbPhone");
  cbUseAltPhone = new QCheckBox(gbPhone);
  cbUseAltPhone->setObjectName("cbUseAltPhone");
  cbUseAltFax = new QCheckBox(gbPhone);
  cbUseAltFax->setObjectName("cbUseAltFax");
  for (QWidget* w : std::initializer_list<QWidget*>{rbFax, rbPhone, cbUseAltPhone, cbUseAltFax}) phone->addWidget(w);
  cbUsePCard3 = new QCheckBox(sheet);
  cbUsePCard3->setObjectName("cbUsePCard3");
  cbPCard3 = new QComboBox(sheet);
  cbPCard3->setObjectName("cbPCard3");
  for (QWidget* w : std::initializer_list<QWidget*>{rbSingle, rbSelect, cbPBooks, cbAllBook, gbPhone, cbUsePCard3,
                                                    cbPCard3})
    column->addWidget(w);
  column->addStretch(1);
  auto enable = [this] {
    const bool select = rbSelect->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{cbPBooks, cbAllBook, cbUsePCard3, rbFax, rbPhone, cbUseAltPhone,
                                                      cbUseAltFax})
      w->setEnabled(select);
    cbPCard3->setEnabled(select && cbUsePCard3->isChecked());
    if (ActiveSheet() == wsSelAbonSheet) UpdateStepPanel(wsSelAbonSheet);
  };
  connect(rbSingle, &QRadioButton::toggled, this, enable);
  connect(cbUsePCard3, &QCheckBox::toggled, this, enable);
  connect(cbPBooks, qOverload<int>(&QComboBox::activated), this, &TSendDialog::cbPBooksClick);
  imgPassword = Label(sheet, "imgPassword", "*");
  imgPassword->hide();
  column->insertWidget(3, imgPassword);
  connect(cbAllBook, &QCheckBox::clicked, this, [this] {
    if (ActiveSheet() == wsSelAbonSheet) UpdateStepPanel(wsSelAbonSheet);
  });
  return sheet;
}

QWidget* TSendDialog::CreateScanSheet() {
  scan_ = new TScanSheet;
  scan_->OnChanged = [this] {
    if (ActiveSheet() == wsScanSheet) NextBtn->setEnabled(scan_->HasPages() && !scan_->IsScanning());
  };
  return scan_;
}

void TSendDialog::btnScanClick() {
  scan_->Open();
  SetTabVisible(wsScanSheet);
  NextBtn->setEnabled(scan_->HasPages() && !scan_->IsScanning());
}

QWidget* TSendDialog::CreateActionSheet() {
  auto* sheet = new QWidget;
  sheet->setObjectName("ActionSheet");
  auto* grid = new QGridLayout(sheet);
  actions_ = new QButtonGroup(this);
  actions_->setExclusive(true);
  struct TActionRow {
    QToolButton** button;
    QLabel** label;
    const char* buttonName;
    const char* labelName;
    TWizardAction action;
  };
  const TActionRow rows[] = {
      {&sbAutoTrans, &lbAutoTrans, "sbAutoTrans", "lbAutoTrans", waAutoTrans},
      {&sbManualTrans, &lbManualTrans, "sbManualTrans", "lbManualTrans", waManualTrans},
      {&sbSchedule, &lbSchedule, "sbSchedule", "lbSchedule", waSchedule},
      {&sbSaveAs, &lbSaveAs, "sbSaveAs", "lbSaveAs", waSaveAs},
      {&sbPolling, &lbPolling, "sbPolling", "lbPolling", waPolling},
      {&sbEMail, &lbEMail, "sbEMail", "lbEMail", waEMail},
  };
  static constexpr QStyle::StandardPixmap kActionIcons[] = {
      QStyle::SP_MediaPlay,         QStyle::SP_MediaSeekForward, QStyle::SP_FileDialogDetailedView,
      QStyle::SP_DialogSaveButton, QStyle::SP_ArrowDown,        QStyle::SP_DirLinkIcon};
  int row = 0;
  for (const TActionRow& r : rows) {
    QToolButton* button = ToolButton(sheet, r.buttonName, QString());
    button->setCheckable(true);
    button->setMinimumSize(40, 40);
    button->setIconSize(QSize(28, 28));
    button->setIcon(style()->standardIcon(kActionIcons[row]));
    actions_->addButton(button, r.action);
    connect(button, &QToolButton::clicked, this, &TSendDialog::sbAutoTransClick);
    QLabel* label = Label(sheet, r.labelName);
    label->setWordWrap(true);
    label->setBuddy(button);
    *r.button = button;
    *r.label = label;
    grid->addWidget(button, row, 0);
    grid->addWidget(label, row, 1);
    ++row;
  }
  cbConvertEmail2PDF = new QCheckBox(sheet);
  cbConvertEmail2PDF->setObjectName("cbConvertEmail2PDF");
  grid->addWidget(cbConvertEmail2PDF, row, 1);
  grid->setRowStretch(row + 1, 1);
  grid->setColumnStretch(1, 1);
  return sheet;
}

QWidget* TSendDialog::CreateExpressSheet() {
  auto* sheet = new QWidget;
  sheet->setObjectName("ExpressSheet");
  docExpress_ = CreateDocumentControls(sheet, "2", "pbPageE");
  TDocumentControls& d = docExpress_;
  auto* grid = new QGridLayout(sheet);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(d.fileBox, 1);
  fileRow->addWidget(d.openButton);
  btnScan2 = ToolButton(sheet, "btnScan2", "");
  connect(btnScan2, &QToolButton::clicked, this, &TSendDialog::btnScanClick);
  fileRow->addWidget(btnScan2);
  fileRow->addWidget(d.viewButton);
  grid->addWidget(d.fileLabel, 0, 0);
  grid->addLayout(fileRow, 0, 1);
  grid->addWidget(d.descriptionLabel, 1, 0);
  grid->addWidget(d.description, 1, 1);
  grid->addWidget(d.resultFileLabel, 2, 0);
  grid->addWidget(d.resultFile, 2, 1);
  grid->addLayout(PreviewColumn(d), 0, 2, 5, 1);
  recExpress_ = CreateRecipientControls(sheet, "2");
  LayOutRecipient(recExpress_);
  grid->addWidget(recExpress_.group, 3, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  struct TButton {
    QPushButton** button;
    const char* name;
  };
  for (const TButton& b : {TButton{&bbAutoTrans, "bbAutoTrans"}, TButton{&bbManualTrans, "bbManualTrans"},
                           TButton{&bbSched, "bbSched"}, TButton{&bbSaveAs, "bbSaveAs"}, TButton{&bbDial, "bbDial"},
                           TButton{&bbStopDial, "bbStopDial"}}) {
    *b.button = new QPushButton(sheet);
    (*b.button)->setObjectName(b.name);
    buttons->addWidget(*b.button);
  }
  bbStopDial->hide();
  connect(bbAutoTrans, &QPushButton::clicked, this, [this] { bbAutoTransClick(0); });
  connect(bbManualTrans, &QPushButton::clicked, this, [this] { bbAutoTransClick(1); });
  connect(bbSaveAs, &QPushButton::clicked, this, [this] {
    if (SaveFileAs() != 2) done(swrSavedAs);
  });
  connect(bbDial, &QPushButton::clicked, this, [this] { bbDialClick(0); });
  connect(bbStopDial, &QPushButton::clicked, this, [this] { bbDialClick(1); });
  grid->addLayout(buttons, 5, 0, 1, 3);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(4, 1);
  ConnectDocumentControls(d);
  ConnectRecipientControls(recExpress_);
  return sheet;
}

QWidget* TSendDialog::CreateTimeTableSheet() {
  timeTable_ = new TTimeTableSheet;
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
    if (BatchMode) EvaluateTransmissionTime(true);
  };
  return batch_;
}

QWidget* TSendDialog::CreateSidePanel() {
  PanelWiz = new QFrame(this);
  PanelWiz->setObjectName("PanelWiz");
  PanelWiz->setFrameStyle(QFrame::StyledPanel);
  PanelWiz->setFixedWidth(220);
  PanelWiz->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(PanelWiz);
  lbStep = Label(PanelWiz, "lbStep");
  QFont bold = lbStep->font();
  bold.setBold(true);
  lbStep->setFont(bold);
  column->addWidget(lbStep);
  auto* pictures = new QHBoxLayout;
  pictures->setSpacing(2);
  for (int k = 0; k < 5; ++k) {
    stepImages_[static_cast<size_t>(k)] = Label(PanelWiz, "Image" + QString::number(k + 3));
    stepImages_[static_cast<size_t>(k)]->setFixedSize(kStepPictureWidth, kStepPictureHeight);
    pictures->addWidget(stepImages_[static_cast<size_t>(k)]);
  }
  pictures->addStretch(1);
  column->addLayout(pictures);
  lbAction = Label(PanelWiz, "lbAction");
  lbAction->setFont(bold);
  lbAction->setWordWrap(true);
  lbDescrAction = Label(PanelWiz, "lbDescrAction");
  lbDescrAction->setWordWrap(true);
  imgTips = Label(PanelWiz, "imgTips", "(i)");
  lbTips = Label(PanelWiz, "lbTips");
  lbTips->setFont(bold);
  lbDescrTips = Label(PanelWiz, "lbDescrTips");
  lbDescrTips->setWordWrap(true);
  BtnViewFile3 = ToolButton(PanelWiz, "BtnViewFile3", "");
  connect(BtnViewFile3, &QToolButton::clicked, this, [this] { BtnViewFileClick(0); });
  for (QLabel* label : {lbAction, lbDescrAction, lbDescrTips}) label->setTextFormat(Qt::PlainText);
  column->addWidget(lbAction);
  column->addWidget(lbDescrAction);
  auto* tipRow = new QHBoxLayout;
  tipRow->addWidget(imgTips);
  tipRow->addWidget(lbTips, 1);
  column->addLayout(tipRow);
  column->addWidget(lbDescrTips);
  column->addWidget(BtnViewFile3);
  column->addStretch(1);
  return PanelWiz;
}

void TSendDialog::DefNames() {
  BackBtn->setText(LangText("<< Назад", "cBack", lsCommon));
  CancelBtn->setText(LangText("Отмена", "cCancel", lsCommon));
  NextBtn->setText(LangText("Далее >>", "cNext", lsCommon));
  rbWizard->setText(LangText("Мастер подготовки сообщения", "cSendW", lsMovraFax));
  rbSendWindow->setText(LangText("Окно передачи сообщения", "cpdTrMode1", lsMovraFax));
  const QString file = LangText("Файл", "cFile", lsCommon);
  const QString description = LangText("Описание", "cDescr", lsCommon);
  const QString resFile = LangText("Файл для передачи", "csdResFile", lsMovraFax);
  const QString open = LangText("Открыть", "cOpen", lsCommon);
  const std::string view = Lang("Просмотреть/Воспроизвести", "capView", lsLogBook);
  const QString viewPart = Q(view.substr(0, view.find('/')));
  for (TDocumentControls* d : {&docWizard_, &docExpress_}) {
    d->fileLabel->setText(file);
    d->descriptionLabel->setText(description);
    d->resultFileLabel->setText(resFile);
    // The button the sheet's hint tells the user to press carries the name the hint gives it.
    d->openButton->setText(open);
    d->openButton->setToolTip(open);
    d->viewButton->setText(viewPart);
    d->viewButton->setToolTip(viewPart);
  }
  BtnViewFile3->setText(viewPart);
  rbAll->setText(LangText("Все страницы", "csdPage0", lsMovraFax));
  rbSelected->setText(LangText("Выбранные страницы", "csdPage1", lsMovraFax));
  lbFromPage->setText(LangText("с", "csdFromPage", lsMovraFax));
  lbToPage->setText(LangText("по", "csdToPage", lsMovraFax));
  qobject_cast<QGroupBox*>(rbAll->parentWidget())->setTitle(LangText("Страницы", "csdPages", lsMovraFax));
  cbHeader2->setText(LangText("Заголовок факса", "csdFaxHeader", lsMovraFax));
  cbRotate->setText(LangText("Повернуть", "csdRotate", lsMovraFax));
  const QString country = LangText("Код страны", "cCountryCode", lsCommon);
  const QString city = LangText("Код города", "cCityCode", lsCommon);
  const QString number = LangText("Номер", "cpdNumber", lsMovraFax);
  const QString to = LangText("Куда", "cTo", lsCommon);
  const QString attn = LangText("Кому", "cAttn", lsCommon);
  for (TRecipientControls* r : {&recWizard_, &recExpress_}) {
    const QString suffix = r == &recWizard_ ? "" : "2";
    r->group->setTitle(LangText("Получатель", "csdRecipient", lsMovraFax));
    r->group->findChild<QLabel*>("lbCountry" + suffix)->setText(country);
    r->group->findChild<QLabel*>("lbArea" + suffix)->setText(city);
    r->group->findChild<QLabel*>("lbPhone" + suffix)->setText(number);
    r->group->findChild<QLabel*>("lbCompany" + suffix)->setText(to);
    r->group->findChild<QLabel*>("lbToAbonent" + suffix)->setText(attn);
    r->useCard->setText(LangText("Использовать карту", "csdUsePCard", lsMovraFax));
    r->dialNumberCap->setText(LangText("Набираемый номер", "csdDialNumberCap", lsMovraFax));
    r->phoneBook->setText(LangText("Справочник", "csdFromPBook", lsMovraFax));
    r->phoneBook->setToolTip(LangText("Выбрать из справочника", "csdSelect", lsMovraFax));
    r->savePNumber->setToolTip(LangText("Сохранить в справочнике", "csdSavePNumber", lsMovraFax));
  }
  gbSender->setTitle(LangText("Отправитель", "csdSender", lsMovraFax));
  lbFrom->setText(LangText("От кого", "csdFrom", lsMovraFax));
  lbPhoneS->setText(LangText("Идентификатор факса", "cpdFaxID", lsMovraFax));
  lbAutoTrans->setText(
      LangText("Передать сообщение в автоматическом режиме с набором номера модемом", "csdAutoTrans", lsMovraFax));
  lbManualTrans->setText(LangText("Передать сообщение при установленном соединении без набора номера модемом",
                                  "csdManualTrans", lsMovraFax));
  lbSchedule->setText(
      LangText("Поместить задание в расписание для автоматической рассылки", "csdSchedule", lsMovraFax));
  lbSaveAs->setText(LangText("Сохранить сообщение под другим именем", "csdSaveAs", lsMovraFax));
  lbPolling->setText(LangText("Запросить документ с удаленного факса (Polling)", "csdPolling", lsMovraFax));
  lbEMail->setText(LangText("Послать сообщение электронной почтой", "csdEMail", lsMovraFax));
  cbConvertEmail2PDF->setText(LangText("Преобразовать в PDF", "csdEmail2PDF", lsMovraFax));
  bbAutoTrans->setText(LangText("Передать", "csdAutoTr", lsMovraFax));
  bbManualTrans->setText(LangText("Ручная передача", "csdManTr", lsMovraFax));
  bbSched->setText(LangText("В расписание", "csdToSched", lsMovraFax));
  bbSaveAs->setText(LangText("Сохранить как...", "cSaveAs", lsCommon));
  const std::string dialHint = Lang("Набрать номер|Набрать номер без последующей передачи сообщения", "cDigitDialHint", lsMovraFax);
  bbDial->setText(Q(dialHint.substr(0, dialHint.find('|'))));
  bbDial->setToolTip(Q(dialHint.substr(dialHint.find('|') == std::string::npos ? 0 : dialHint.find('|') + 1)));
  bbStopDial->setText(Q(kx::DequoteString(Lang("|Прервать набор номера", "cStopBtnHint3", lsMovraFax).substr(1), '"')));
  rbSingle->setText(LangText("Единственный получатель", "csdSingle1", lsMovraFax));
  rbSelect->setText(LangText("Выбрать из справочника", "csdSelect", lsMovraFax));
  cbAllBook->setText(LangText("Выбрать все записи в справочнике", "csdAllBook", lsMovraFax));
  rbFax->setText(LangText("Факс", "cFax", lsCommon));
  rbPhone->setText(LangText("Телефон", "cPhone", lsCommon));
  cbUseAltPhone->setText(LangText("Использовать альтернативный телефон", "csdAltPhone", lsMovraFax));
  cbUseAltFax->setText(LangText("Использовать альтернативный факс", "csdAltFax", lsMovraFax));
  cbUsePCard3->setText(LangText("Использовать карту", "csdUsePCard", lsMovraFax));
  timeTable_->SetLanguageTexts();
  batch_->SetLanguageTexts();
  scan_->SetLanguageTexts();
  for (QToolButton* button : {btnScan, btnScan2}) {
    button->setText(LangText("Сканировать", "cScan", lsMovraFax));
    button->setToolTip(LangText("Сканировать", "cScan", lsMovraFax) + "|");
  }
  bbBatch->setToolTip(LangText("Создание пакета", "csdCreateBatch", lsMovraFax));
  lbTips->setText(LangText("Подсказка", "csdTip", lsMovraFax));
}

// ---- Opening and closing ----------------------------------------------------------------------

bool TSendDialog::Execute(bool wizardMode) {
  PrepareToShow(wizardMode);
  const int result = exec();
  return StoreAfterClose(result);
}

void TSendDialog::PrepareToShow(bool wizardMode) {
  bool opened = true;
  try {
    FreePreviewBitmaps();
    Initialising = true;
    QPalette panel = PanelWiz->palette();
    panel.setColor(QPalette::Window, QColor(0xF4, 0xF7, 0xFB));
    PanelWiz->setPalette(panel);
    cover_.Open();
    WizardMode = wizardMode;
    rbWizard->setChecked(wizardMode);
    rbSendWindow->setChecked(!wizardMode);
    BatchMode = false;
    BindModeControls();
    WT_FillHeadersLists(cbHeaders, HeaderFiles);
    cbHeadersClick();
    FillRecentFileCombo();
    cbCoverPage->clear();

    // The document by the start mode.
    if (SendRequest.StartMode == 0) {
      if (SendRequest.ScanRequest) {
        doc_->fileBox->setCurrentIndex(0);
      } else if (SendRequest.ForwardRequest) {
        const std::string handed = CurrentLineBlock.LastFileName;
        if (kx::HasExtension(handed, ".kxc"))
          doc_->fileBox->setCurrentIndex(0);
        else if (!handed.empty())
          SetChosenFile(handed);
        SendRequest.ForwardRequest = false;
      } else if (doc_->fileBox->count() == 1) {
        doc_->fileBox->setCurrentIndex(0);
      } else if (!Settings.SaveAddress) {
        doc_->fileBox->setCurrentIndex(0);
      }
      if (doc_->fileBox->currentIndex() <= 0) ChosenFile = S(doc_->fileBox->itemText(0));
    } else if (SendRequest.StartMode == 1 || SendRequest.StartMode == 2) {
      for (TDocumentControls* d : {&docWizard_, &docExpress_}) {
        d->fileBox->setEnabled(false);
        d->fileLabel->setStyleSheet("color: #808080");
      }
      const std::string document =
          SendRequest.CommandLineFileMode ? CurrentLineBlock.LastFileName : MainWorkBlock.CommandLineDocument;
      CurrentLineBlock.LastFileName = MainWorkBlock.CommandLineDocument;
      SetChosenFile(document);
      WriteFileNameFlag(document);
    }
    doc_->description->setText(Q(kx::GetFileDescription(ChosenFile)));
    scan_->StartRun();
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
      std::string phone;
      kx::ExtractPhoneFromName(S(doc_->description->text()), phone);
      SetPhoneFields(phone);
    }
    UpdateDialNumber();
    edOwnCompany->setText(Q(CurrentLineBlock.Company));
    edOwnPhone->setText(Q(CurrentLineBlock.Phone));
    rotate_ = false;
    cbRotate->setChecked(false);
    cbHeader2->setChecked(!kx::ReadIniBool("User", "HeaderOff", false));
    cbHeader2Click();
  } catch (const std::exception& e) {
    kx::ShowErrorMsg(std::string("Error in SendDlg (Execute 1): ") + e.what());
    opened = false;
  }
  try {
    sbSchedule->setChecked(false);
    // The schedule and e-mail actions are offered: the time-table sheet stores the job, and the
    // main window hands the mailed document to the composer.
    bbSched->hide();
    RemoveOldMailCopies();
    Initialising = false;
    CreateFaxWithBlankLogoGign();
    cbPBooks->clear();
    std::error_code error;
    std::vector<QString> books;
    for (const auto& entry : std::filesystem::directory_iterator(kx::DataPath + "PhoneBooks", error))
      if (entry.is_regular_file() && kx::HasExtension(entry.path().string(), ".bkx"))
        books.push_back(Q(entry.path().stem().string()));
    std::sort(books.begin(), books.end());
    if (!pmPhoneBooks) pmPhoneBooks = new QMenu(this);
    pmPhoneBooks->setObjectName("pmPhoneBooks");
    pmPhoneBooks->clear();
    for (const QString& book : books) {
      cbPBooks->addItem(book);
      pmPhoneBooks->addAction(book, this, [this, book] { SaveRecipientToBook(book); });
    }
    UpdateSavePNumber();
    const std::string named = kx::ExtractFileNameNoExt(kx::ReadIniString("Spr", "NameSpr", ""));
    const int namedIndex = cbPBooks->findText(Q(named));
    cbPBooks->setCurrentIndex(namedIndex >= 0 ? namedIndex : cbPBooks->count() > 0 ? 0 : -1);
    (kx::ReadIniInteger("History", "LastTimeSchedMode", 0) ? rbGraphik : rbDefault)->setChecked(true);
    cbTimeLimit->setChecked(kx::ReadIniBool("History", "UseTimeLimit", false));
    cbTimeLimit2->setChecked(kx::ReadIniBool("History", "UseTimeLimit2", false));
    (Settings.LastPriorSchedMode ? rbDefaultPrior : timeTable_->rbPrior)->setChecked(true);
    timeTable_->FillDeliveryGraphs();
    // Jobs are stored for any line.
    timeTable_->FillLines(std::max(1, LineCount));
    timeTable_->gbLines->hide();
    timeTable_->OnDefaultJobSettings = [this] {
      if (!OpenDefaultJobSettings) return;
      QApplication::setOverrideCursor(Qt::WaitCursor);
      WT_LoadTapiInfo();
      QApplication::restoreOverrideCursor();
      OpenDefaultJobSettings(this);
    };
    rbSingle->setChecked(true);
    rbSelect->setEnabled(false);
    cbPBooks->setEnabled(false);
    (kx::IsFaxDocumentFile(ChosenFile) ? rbFax : rbPhone)->setChecked(true);
    cbUseAltPhone->setChecked(kx::ReadIniBool("History", "UseAltPhone", true));
    cbUseAltFax->setChecked(kx::ReadIniBool("History", "UseAltFax", true));
    cbRecAnswer->setChecked(Settings.RecordAnswer);
    seRecTime2->setValue(kx::ReadIniInteger("Send", "RecTime", 30));
    bbDial->setEnabled(!SendRequest.DemoMode);
  } catch (const std::exception& e) {
    kx::ShowErrorMsg(std::string("Error in SendDlg (Execute 2): ") + e.what());
  }
  if (opened) {
    StepIndex = 0;
    PastActionStep = false;
    ActionClicked = false;
  }
  WatchDocument();
}

bool TSendDialog::StoreAfterClose(int result) {
  Timer1->stop();
  FreePreviewBitmaps();
  cover_.Close();
  const bool stored = IsStoredResult(result);
  const std::string line = std::to_string(CurrentLine);
  try {
    if (stored) {
      try {
        CurrentLineBlock.LastFileName = CutText(FileToSend, kPathChars);
        CurrentLineBlock.Title = CutText(ComboText(rec_->title), kPathChars);
        MainWorkBlock.LastCompany = ComboText(rec_->company);
        const std::string description = S(doc_->description->text());
        if (description != MainWorkBlock.DocumentDescription) {
          MainWorkBlock.DocumentDescription = description;
          if (Core.SetDescription && FileExists(FileToSend)) Core.SetDescription(FileToSend.c_str(), description.c_str());
        }
        if (result == swrSchedule || result == swrAutoSend || result == swrPolling) {
          ComposeDialNumber(false);
          CurrentLineBlock.LastPhoneNumber = CutText(DialNumber, kShortTextChars);
        }
        if (result == swrSchedule || result == swrAutoSend) {
          recipients_.Add({WT_FormatPhone(S(rec_->country->text()), kx::TrimLeftSpaces(S(rec_->area->text())),
                                          ComboText(rec_->number)),
                           ComboText(rec_->company), ComboText(rec_->title)});
          Settings.RecentNumbers = recipients_.Store();
        }
      } catch (const std::exception& e) {
        kx::ShowErrorMsg(std::string("Error in SendDlg (11): ") + e.what());
      }
      try {
        CurrentLineBlock.CoverPage = 0;
        CurrentLineBlock.BlankFile.clear();
        CurrentLineBlock.LogoFile.clear();
        CurrentLineBlock.SignatureFile.clear();
        CurrentLineBlock.Company = CutText(S(edOwnCompany->text()), kShortTextChars);
        CurrentLineBlock.Phone = CutText(S(edOwnPhone->text()), kShortTextChars);
        const bool all = rbAll->isChecked();
        CurrentLineBlock.FirstPage = static_cast<uint8_t>(all ? 1 : sedFirstPage->value());
        CurrentLineBlock.LastPage = static_cast<uint8_t>(all ? 0 : sedLastPage->value());
        StoreHeaderChoice();
      } catch (const std::exception& e) {
        kx::ShowErrorMsg(std::string("Error in SendDlg (12): ") + e.what());
      }
      try {
        Settings.RecordAnswer = cbRecAnswer->isChecked();
        kx::WriteIniIntIfChanged("Send", "LogoMode", 0);
        kx::WriteIniIntIfChanged("Send", "SignMode", 0);
        kx::WriteIniIntIfChanged("History", "LastTimeSchedMode", rbGraphik->isChecked() ? 1 : 0);
        kx::WriteIniBoolIfChanged("History", "UseTimeLimit", cbTimeLimit->isChecked());
        kx::WriteIniBoolIfChanged("History", "UseTimeLimit2", cbTimeLimit2->isChecked());
        if (result == swrSchedule) {
          kx::WriteIniBoolIfChanged("History", "UseAltPhone", cbUseAltPhone->isChecked());
          kx::WriteIniBoolIfChanged("History", "UseAltFax", cbUseAltFax->isChecked());
        }
        kx::WriteIniIntIfChanged("Send", "RecTime", seRecTime2->value());
        kx::WriteIniIntIfChanged("History", "LastSelAbonMode", rbSingle->isChecked() ? 0 : 1);
        kx::WriteIniBoolIfChanged("History", "LastSelAllBook", cbAllBook->isChecked());
        kx::WriteIniStringIfChanged("History", "LastGraphName", S(cbGraph->currentText()));
        RecentFiles.Save("OldFile", docWizard_.fileBox->currentIndex() < 0 ? 0 : doc_->fileBox->currentIndex());
      } catch (const std::exception& e) {
        kx::ShowErrorMsg(std::string("Error in SendDlg (14): ") + e.what());
      }
      try {
        if (ActionClicked) kx::WriteIniIntIfChanged("Send", "LastSendMode", LastSendModeOf(CurrentAction()));
        if (rbDefaultPrior->isEnabled()) Settings.LastPriorSchedMode = rbDefaultPrior->isChecked();
      } catch (const std::exception& e) {
        kx::ShowErrorMsg(std::string("Error in SendDlg (15): ") + e.what());
      }
    }
    try {
      scan_->ClearScannedPages();
      kx::WriteIniIntIfChanged("MovraDrv" + line, "RotateFaxPage", rotate_ ? 1 : 0);
      kx::WriteIniIntIfChanged("History", "DesignTab", PageControl2->currentIndex());
      kx::WriteIniBoolIfChanged("History", "Email2PDF", cbConvertEmail2PDF->isChecked());
    } catch (const std::exception& e) {
      kx::ShowErrorMsg(std::string("Error in SendDlg (17): ") + e.what());
    }
  } catch (const std::exception& e) {
    kx::ShowErrorMsg(std::string("Error in SendDlg: ") + e.what());
  }
  return stored;
}

TSendPageChoice TSendDialog::PageChoice() const {
  return {rbSelected->isChecked(), sedFirstPage->value(), sedLastPage->value()};
}

void TSendDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (NextBtn->isVisible() && NextBtn->isEnabled()) NextBtn->setFocus();
}

// ---- Modes and flow ---------------------------------------------------------------------------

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

void TSendDialog::SyncModeControls() {
  const TDocumentControls* oldDoc = doc_;
  const TRecipientControls* oldRec = rec_;
  BindModeControls();
  if (oldDoc == doc_) return;
  auto copyCombo = [](const QComboBox* from, QComboBox* to, bool withSelection) {
    to->clear();
    for (int k = 0; k < from->count(); ++k) to->addItem(from->itemText(k), from->itemData(k));
    if (withSelection) to->setCurrentIndex(from->currentIndex());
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
  doc_->fileBox->clear();
  for (size_t k = 0; k < RecentFiles.size(); ++k)
    doc_->fileBox->addItem(k == 0 ? Q(RecentFiles.paths()[0]) : RecentFileText(RecentFiles.paths()[k]));
  doc_->fileBox->setCurrentIndex(oldDoc->fileBox->currentIndex());
  doc_->fileBox->setEnabled(oldDoc->fileBox->isEnabled());
  doc_->fileBox->setToolTip(oldDoc->fileBox->toolTip());
  doc_->resultFile->setText(Q(std::filesystem::path(FileToSend).filename().string()));
}

bool TSendDialog::IsSendWindowMode() const { return ActiveSheet() == wsExpressSheet; }

int TSendDialog::ActiveSheet() const { return PageControl1->currentIndex(); }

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

TWizardAction TSendDialog::CurrentAction() const {
  const int id = actions_->checkedId();
  return id < 0 ? waNone : static_cast<TWizardAction>(id);
}

void TSendDialog::PressAction(TWizardAction action) {
  if (QAbstractButton* button = actions_->button(action)) button->setChecked(true);
}

void TSendDialog::Finish(int result) { done(result); }

void TSendDialog::bbBatch2Click() {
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
  timeTable_->TimeTableSheetShow(rbSelect->isChecked());
  NextBtn->setText(Q(Lang("Готово", "cReady", lsCommon)));
  NextBtn->setEnabled(true);
  raise();
  activateWindow();
}

bool TSendDialog::StoreScheduleJob() {
  TScheduleChoice choice = timeTable_->Choice();
  TakeDefaultJobLimits(choice);
  if (WindowNeverOpens(choice)) {
    const QString format = QLocale().dateTimeFormat(QLocale::ShortFormat);
    kx::ShowErrorMsg(kx::ReplacePercentS(
        Lang("Задание не может начаться: время \"Не позже\" (%s) не позже времени \"Не ранее\" (%s).",
             "csdSchedWindow", lsMovraFax),
        {S(QLocale().toString(choice.latest, format)), S(QLocale().toString(choice.earliest, format))}));
    return false;
  }
  ComposeDialNumber(false);
  TScheduleAddress address;
  address.document = FileToSend;
  address.description = S(doc_->description->text());
  address.dialNumber = DialNumber;
  address.company = ComboText(rec_->company);
  address.addressee = ComboText(rec_->title);
  address.firstPage = rbAll->isChecked() ? 1 : sedFirstPage->value();
  address.lastPage = rbAll->isChecked() ? 0 : sedLastPage->value();
  address.headerOff = !cbHeader2->isChecked();
  address.headerAbove3 = cbHeaders->currentIndex() > 3;
  address.rotate = cbRotate->isChecked();
  ScheduleJob& job = MainWorkBlock.PendingScheduleJob;
  ScheduleJobDetail& detail = MainWorkBlock.PendingScheduleJobDetail;
  MakeScheduleJob(choice, address, job, detail);
  // Finished jobs are purged by the age the settings keep (-1: all are kept).
  const int32_t purgeDays = kx::ReadIniInteger("History", "SchedPurgeCycle", -1);
  const int32_t stored = Core.PutInSheduleEx ? Core.PutInSheduleEx(&job, &detail, 1, purgeDays) : -1;
  if (stored != 0) {
    kx::ShowErrorMsg(Lang("Ошибка записи", "ErWrite", lsMovraFax) + " " + SCHEDULE_JOB_FILE + " (" +
                     std::to_string(stored) + ")");
    return false;
  }
  return true;
}

void TSendDialog::NextBtnClick() {
  const TWizardAction action = CurrentAction();
  switch (ActiveSheet()) {
    case wsMessSheet:
      SetTabVisible(wsActionSheet);
      return;
    case wsActionSheet:
      if ((action == waAutoTrans || action == waManualTrans) && !CanSendVoiceMessage(action == waAutoTrans)) return;
      if (action == waSaveAs) {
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
      if (rbSingle->isChecked()) {
        NextBtn->setEnabled(CanLeaveAddress());
        if (WizardMode)
          SetTabVisible(wsAddrSheet);
        else
          ShowTimeTableStep();
        return;
      }
      ShowTimeTableStep();
      return;
    case wsAddrSheet:
      if (action == waPolling) return Finish(swrPolling);
      if (action == waEMail) return Finish(swrEMail);
      if (action == waSchedule) return ShowTimeTableStep();
      break;
    case wsTimeTableSheet:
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
  if (PastActionStep) {
    if (action == waAutoTrans) Finish(swrAutoSend);
    if (action == waManualTrans) Finish(swrManualSend);
    return;
  }
  const bool companyShown = rec_->company->isVisibleTo(rec_->group);
  lbToAbonent->setVisible(companyShown);
  rec_->title->setVisible(companyShown);
  gbSender->setVisible(companyShown);
  if (rec_->number->isEnabled()) NextBtn->setEnabled(CanLeaveAddress());
  StepIndex += action == waAutoTrans || action == waManualTrans ? 1 : 2;
  PastActionStep = true;
  NextBtn->setText(Q(Lang("Готово", "cReady", lsCommon)));
  SetTabVisible(StepIndex);
  if (ActiveSheet() == wsAddrSheet && rec_->number->isEnabled()) NextBtn->setEnabled(!IsNumberFieldEmpty());
  // The schedule's recipient source comes before the recipient and the delivery times.
  if (ActiveSheet() == wsSelAbonSheet) {
    NextBtn->setText(LangText("Далее >>", "cNext", lsCommon));
    NextBtn->setEnabled(true);
  }
}

void TSendDialog::BackBtnClick() {
  PastActionStep = false;
  StepIndex = 0;
  NextBtn->setEnabled(true);
  NextBtn->setText(LangText("Далее >>", "cNext", lsCommon));
  switch (ActiveSheet()) {
    case wsScanSheet:
    case wsBatchSheet:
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
        SetTabVisible(rbSingle->isChecked() ? wsAddrSheet : wsSelAbonSheet);
      } else {
        SetTabVisible(wsExpressSheet);
        BindModeControls();
      }
      break;
    default: break;
  }
}

void TSendDialog::sbAutoTransClick() {
  NextBtn->setEnabled(true);
  ActionClicked = true;
  NextBtnClick();
}

void TSendDialog::rbWizardClick() {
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
  UpdateSendButtons(HasDialNumber());
  Settings.UseWizard = false;
}

void TSendDialog::ActionSheetShow() {
  const bool exists = FileExists(GetCurrentFile());
  for (QToolButton* b : {sbAutoTrans, sbManualTrans, sbSaveAs, sbEMail}) b->setEnabled(exists);
  if (!ActionClicked && exists) {
    actions_->setExclusive(false);
    for (QAbstractButton* b : actions_->buttons()) b->setChecked(false);
    actions_->setExclusive(true);
    PressAction(ActionOfLastSendMode(kx::ReadIniInteger("Send", "LastSendMode", 0)));
  }
  cbConvertEmail2PDF->setEnabled(kx::IsTifFile(FileToSend));
  NextBtn->setEnabled(actions_->checkedButton() != nullptr);
}

// ---- Side panel -------------------------------------------------------------------------------

void TSendDialog::UpdateStepPanel(int sheet) {
  TStepPanelInput input;
  input.action = CurrentAction();
  input.sendWindowActive = IsSendWindowMode();
  input.fileExists = FileExists(FileToSend);
  input.numberEmpty = IsNumberFieldEmpty();
  input.selectFromBook = rbSelect->isChecked();
  input.allBook = cbAllBook->isChecked();
  input.scheduleOffered = !sbSchedule->isHidden();
  input.expectedAction = ActionOfLastSendMode(kx::ReadIniInteger("Send", "LastSendMode", 0));
  const TStepPanelState panel = StepPanelFor(sheet, input);
  ShowStepImages(panel.step, GetStepCount(input), panel.state);
  ShowStepTexts(sheet, panel.step, panel.state);
}

void TSendDialog::ShowStepImages(int step, int stepCount, int state) {
  if (step < 1 || step > 5) return;
  const std::array<TStepPicture, 5> pictures = StepPictures(step, stepCount, state);
  for (size_t k = 0; k < pictures.size(); ++k) {
    stepImages_[k]->setPixmap(StepPixmap(static_cast<int>(k) + 1, pictures[k]));
    stepImages_[k]->setProperty("picture", pictures[k]);
    stepImages_[k]->show();
  }
}

void TSendDialog::ShowStepTexts(int sheet, int step, int state) {
  lbStep->setText(Q(Lang("Шаг", "cStep", lsMovraFax) + " " + std::to_string(step)));
  lbDescrAction->clear();
  lbDescrTips->clear();
  BtnViewFile3->hide();
  const std::string message = Lang("Подготовка сообщения", "csdMessagePage", lsMovraFax);
  const std::string abonPage = Lang("Ввод данных получателя и отправителя", "csdAbonPage", lsMovraFax);
  const std::string ready = Lang("Сообщение готово к отправке", "csdDescrMessagePage2", lsMovraFax);
  const std::string choose = kx::ReplacePercentS(
      Lang("Нажмите кнопку \"%s\" и выберите сообщение для передачи", "csdDescrMessagePage1", lsMovraFax),
      {S(docExpress_.openButton->toolTip())});
  const std::string enterNumber = Lang("Введите номер телефона получателя или выберите его из справочника", "csdAbonTip6", lsMovraFax);
  std::string action, description, tip;
  const bool fax = kx::IsFaxDocumentFile(FileToSend);
  switch (sheet) {
    case wsMessSheet:
      action = message;
      if (state != 0) {
        description = ready;
        if (fax)
          description += "\n\n" + Lang("Заголовок факса", "csdFaxHeader", lsMovraFax) + ": " +
                         (cbHeader2->isChecked() ? Lang("используется", "csdUsed", lsMovraFax) : Lang("не используется", "csdNotUsed", lsMovraFax));
      } else {
        description = choose;
      }
      break;
    case wsAddrSheet: {
      action = abonPage;
      const bool coverCondition = cbHeader2->isChecked() || HasCoverFields();
      const std::string to = Lang("Куда", "cTo", lsCommon);
      const std::string attn = Lang("Кому", "cAttn", lsCommon);
      if (!fax) {
        tip = Lang("Выбран звуковой файл", "csdAbonTip1", lsMovraFax) + ". " +
              kx::ReplacePercentS(Lang("Хотя значения полей \"%s\" и \"%s\" не используются при передаче, но они будут сохранены в Журнале.", "csdAbonTip2", lsMovraFax),
                                  {to, attn});
      } else if (CurrentAction() == waEMail) {
        tip = kx::ReplacePercentS(Lang("Значения полей в группах \"%s\" и \"%s\" используются только при формировании заголовка факса и/или титульной страницы", "csdAbonTip3", lsMovraFax),
                                  {Lang("Получатель", "csdRecipient", lsMovraFax), Lang("Отправитель", "csdSender", lsMovraFax)});
      } else if (coverCondition && !IsNumberFieldEmpty()) {
        tip = Lang("Вы можете посмотреть результат заполнения титульной страницы, нажав на кнопку внизу", "csdAbonTip7", lsMovraFax);
        BtnViewFile3->show();
      } else if (recWizard_.number->isEnabled() && IsNumberFieldEmpty()) {
        tip = enterNumber + ". ";
      } else if (!coverCondition) {
        tip = Lang("Подготовленный для передачи факс не содержит ни заголовка, ни титульной страницы", "csdAbonTip4", lsMovraFax) +
              ". " +
              kx::ReplacePercentS(
                  Lang("Значения полей \"%s\", \"%s\" и \"%s\" будут сохранены только в Журнале.", "csdAbonTip5", lsMovraFax),
                  {to, attn, Lang("От кого", "csdFrom", lsMovraFax)});
      }
      break;
    }
    case wsSelAbonSheet:
      action = Lang("Выбор получателя", "csdSelAbonPage", lsMovraFax);
      if (rbSelect->isChecked() && !cbAllBook->isChecked())
        tip = kx::ReplacePercentS(Lang("На следующем шаге откроется Справочник. Отметьте в нем необходимые записи и нажмите кнопку \"%s\".", "csdSelAbonTip1", lsMovraFax),
                                  {Lang("Поместить в расписание", "cShins", lsPhoneBook)});
      break;
    case wsScanSheet: action = message + ". " + Lang("Сканирование", "csdScanPage", lsMovraFax); break;
    case wsActionSheet: action = Lang("Выбор действия", "csdActionPage", lsMovraFax); break;
    case wsExpressSheet:
      action = message + ". \n" + abonPage;
      description = state == 0 ? choose : state == 1 ? enterNumber + "." : ready;
      break;
    case wsTimeTableSheet: action = Lang("Установка параметров задания", "csdTaskSttings", lsMovraFax); break;
    case wsBatchSheet: action = message + ". " + Lang("Создание пакета", "csdCreateBatch", lsMovraFax); break;
    default: break;
  }
  lbAction->setText(Q(action));
  lbDescrAction->setText(Q(description));
  lbDescrTips->setText(Q(tip));
  imgTips->setVisible(!tip.empty());
  lbTips->setVisible(!tip.empty());
  // Wrapped texts change their height: place them again now, not on the next event.
  PanelWiz->layout()->invalidate();
  PanelWiz->layout()->activate();
}

// ---- Document ---------------------------------------------------------------------------------

TCoverFieldTexts TSendDialog::CoverTexts() const {
  return {ComboText(rec_->title), ComboText(rec_->company), S(edOwnCompany->text()), S(edOwnPhone->text())};
}

void TSendDialog::FillCoverFields(TCoverFieldValues& values) {
  values = TCoverFieldValues{};
  TCoverPageMapping* block = cover_.view();
  if (!block) return;
  cover_.FillTexts(CoverTexts());
  // The renderer takes UTF-8; the block keeps the system's code page.
  static thread_local std::array<std::string, 4> texts;
  const TCoverFieldTexts t = CoverTexts();
  texts = {t.addressee, t.destination, t.sender, t.ownFaxNumber};
  values.addressee = texts[0].c_str();
  values.destination = texts[1].c_str();
  values.sender = texts[2].c_str();
  values.ownFaxId = texts[3].c_str();
  values.pages = PageCount;
  values.time = CoverPageTimeNow();
}

bool TSendDialog::HasCoverFields() const {
  if (!Core.GetCoverTags || !FileExists(FileToSend) || !kx::IsFaxDocumentFile(FileToSend)) return false;
  return (Core.GetCoverTags(FileToSend.c_str(), 1, nullptr) & 0xFFFF) > 0;
}

std::string TSendDialog::GetCoverPageFile() const {
  const std::string text = S(cbCoverPage->currentText());
  if (text.find('/') == std::string::npos) return kx::DataPath + "CoverPages/" + text;
  return text;
}

// ---- Recipient --------------------------------------------------------------------------------

void TSendDialog::UpdateSendButtons(bool hasNumber) {
  bbSaveAs->setEnabled(FileExists(FileToSend));
  bbManualTrans->setEnabled(bbSaveAs->isEnabled() && CurrentLineBlock.ModemChip != kChipWithoutManualSend);
  bbAutoTrans->setEnabled(bbSaveAs->isEnabled() && hasNumber);
  bbSched->setEnabled(bbAutoTrans->isEnabled());
}

bool TSendDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick && ParkText(watched)) return true;
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == docWizard_.fileBox || watched == docExpress_.fileBox) {
      const int k = key->key();
      return !(k == Qt::Key_End || k == Qt::Key_Home || k == Qt::Key_Left || k == Qt::Key_Up || k == Qt::Key_Right ||
               k == Qt::Key_Down || k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Escape);
    }
    if (NumberFieldKey(watched, key->key(), key->modifiers())) return true;
  }
  if ((watched == sedFirstPage || watched == sedLastPage)) {
    auto* spin = static_cast<QSpinBox*>(watched);
    if (event->type() == QEvent::FocusIn) spinOldValue_ = spin->value();
    if (event->type() == QEvent::FocusOut && spin->text().trimmed().isEmpty()) spin->setValue(spinOldValue_);
  }
  return QDialog::eventFilter(watched, event);
}

bool TSendDialog::CanSendVoiceMessage(bool withDialling) {
  const std::string upper = [this] {
    std::string f = FileToSend;
    for (char& c : f) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return f;
  }();
  if (!upper.ends_with(".WAV") && !upper.ends_with(".MIX") && !upper.ends_with(".TXT")) return true;
  if (!CurrentLineBlock.UseVoiceFunctions) {
    kx::ShowErrorMsg(Lang("Ваш модем не подерживает голосовых функций, отправка голосового сообщения невозможна", "mesWavNotAllow", lsMovraFax));
    return false;
  }
  if (withDialling && !(CurrentLineBlock.VoiceSend & kVoiceSendSoftwareSignals)) {
    kx::ShowErrorMsg(Lang("Программное распознавание сигналов в линии выключено, передача голосового сообщения невозможна", "ErDrv39", lsMovraFax));
    return false;
  }
  return true;
}

void TSendDialog::bbAutoTransClick(int tag) {
  if (!CanSendVoiceMessage(tag == 0)) return;
  if (tag == 0) return Finish(swrAutoSend);
  if (WT_LineBusyWithSession()) {
    kx::ShowErrorMsg(Lang("Не завершен предыдущий сеанс", "cInProgress", lsMovraFax));
    return;
  }
  Finish(swrManualSend);
}

void TSendDialog::bbDialClick(int tag) {
  if (tag == 0) {
    if (WT_LineBusyWithSession()) {
      kx::ShowErrorMsg(Lang("Не завершен предыдущий сеанс", "cInProgress", lsMovraFax));
      return;
    }
    bbDial->hide();
    bbStopDial->show();
    Timer1->start();
  }
  DialNumber = CutText(WT_FormatPhone(S(rec_->country->text()), kx::TrimLeftSpaces(S(rec_->area->text())),
                                      ComboText(rec_->number)),
                       kPathChars);
  CurrentLineBlock.LastPhoneNumber = CutText(DialNumber, kShortTextChars);
  TPerLineGuiRecord& line = *PerLineGui(CurrentLine);
  WT_SplitNumbers(DialNumber, false, line.LineList1, nullptr);
  if (OnDialKey) QTimer::singleShot(0, this, [this, tag] { OnDialKey(tag); });
}

void TSendDialog::Timer1Timer() {
  Timer1->stop();
  const LineRecord* view = PerLineGui(CurrentLine)->LineView;
  const bool busy = view && view->lineState != 0;
  bbStopDial->setVisible(busy);
  bbDial->setVisible(!busy);
  Timer1->start();
}

std::string TSendDialog::GetSelectedBookPath() {
  // The desktop address books of the other system have no counterpart here: a book is a file.
  kx::WriteIniBoolIfChanged("Spr", "cwab", false);
  return kx::DataPath + "PhoneBooks/" + S(cbPBooks->currentText()) + ".bkx";
}

bool TSendDialog::CheckBookPassword() {
  imgPassword->hide();
  std::ifstream book(GetSelectedBookPath(), std::ios::binary);
  char length = 0;
  if (!book || !book.read(&length, 1)) return false;
  imgPassword->setVisible(length != 0);
  return length == 0;
}

void TSendDialog::cbPBooksClick() {
  const bool open = CheckBookPassword();
  cbAllBook->setEnabled(open);
  if (!open) cbAllBook->setChecked(false);
}

}  // namespace movrafax
