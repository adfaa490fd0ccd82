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
#include "shared_records/line_record.h"
#include "movrafax/document_printing.h"
#include "movrafax/send_wizard/batch_model.h"
#include "movrafax/send_wizard/batch_sheet.h"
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
constexpr int kMissesBeforeGone = 9;
constexpr int kOpenDialogKind = 4;
constexpr int kStepPictureWidth = 38;
constexpr int kStepPictureHeight = 20;
constexpr uint16_t kVoiceSendSoftwareSignals = 0x800;
constexpr int16_t kChipWithoutManualSend = 160;

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

std::string Lang(std::string_view def, std::string_view key, int section = lsMovraFax) {
  return kx::GetLangConst(def, key, section);
}

bool FileExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// The file system's time stamp of the file, 0 when it is missing.
int64_t FileAgeOf(const std::string& path) {
  struct stat info {};
  if (path.empty() || stat(path.c_str(), &info) != 0) return 0;
  return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// The combo shows a file of the line's send folder by its name alone, any other by its path.
QString RecentFileText(const std::string& path) {
  const std::string folder = CurrentLineBlock.SendPath;
  if (!folder.empty() && path.starts_with(folder) && path.find('/', folder.size()) == std::string::npos)
    return Q(path.substr(folder.size()));
  return Q(path);
}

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

QToolButton* ToolButton(QWidget* parent, const char* name, const QString& text) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(text);
  return button;
}

QLabel* Label(QWidget* parent, const QString& name, const QString& text = QString()) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

QComboBox* EditCombo(QWidget* parent, const QString& name) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  return box;
}

std::string ComboText(const QComboBox* box) { return box ? kx::TrimRightSpaces(S(box->currentText())) : ""; }

}  // namespace

// The page preview: the scaled page bitmap in a 3D frame; a click views the document.
class TPagePreview : public QFrame {
 public:
  TPagePreview(QWidget* parent, const QString& name) : QFrame(parent) {
    setObjectName(name);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setMinimumSize(150, 200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }
  void SetBitmap(HBITMAP bitmap) {
    bitmap_ = bitmap;
    update();
  }
  std::function<void()> clicked;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect inside = contentsRect();
    painter.fillRect(inside, palette().color(QPalette::Window));
    BITMAP info{};
    if (!bitmap_ || !platform::GetBitmapObject(bitmap_, &info) || info.bmWidth <= 0) return;
    const double scale = std::min(double(inside.width()) / info.bmWidth, double(inside.height()) / info.bmHeight);
    const QSizeF size(info.bmWidth * scale, info.bmHeight * scale);
    const QRectF target(inside.left() + (inside.width() - size.width()) / 2, inside.top(), size.width(), size.height());
    kx::DrawPageBitmap(painter, target, bitmap_);
  }
  void mouseReleaseEvent(QMouseEvent*) override {
    if (clicked) clicked();
  }

 private:
  HBITMAP bitmap_ = 0;
};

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

TDocumentControls TSendDialog::CreateDocumentControls(QWidget* parent, const QString& suffix,
                                                      const QString& previewName) {
  TDocumentControls c;
  c.fileLabel = Label(parent, "lbFile" + suffix);
  c.fileBox = new QComboBox(parent);
  c.fileBox->setObjectName("cbSendFileName" + suffix);
  c.fileBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  c.fileBox->setMinimumContentsLength(24);
  c.openButton = ToolButton(parent, nullptr, "...");
  c.openButton->setObjectName("btnOpenFile" + suffix);
  c.viewButton = ToolButton(parent, nullptr, "");
  c.viewButton->setObjectName("BtnViewFile" + suffix);
  c.descriptionLabel = Label(parent, "lbDescription" + suffix);
  c.description = new QLineEdit(parent);
  c.description->setObjectName("edDescription" + suffix);
  c.description->setMaxLength(80);
  c.resultFileLabel = Label(parent, "lbResFile" + suffix);
  c.resultFile = new QLineEdit(parent);
  c.resultFile->setObjectName("edResFile" + suffix);
  c.resultFile->setReadOnly(true);
  c.preview = new TPagePreview(parent, previewName);
  c.prevPage = ToolButton(parent, nullptr, "<");
  c.prevPage->setObjectName("bbPrevPage" + suffix);
  c.nextPage = ToolButton(parent, nullptr, ">");
  c.nextPage->setObjectName("bbNextPage" + suffix);
  c.pagesLabel = Label(parent, "lbPages" + suffix);
  c.sizeLabel = Label(parent, "lbTrTime" + suffix);
  return c;
}

void TSendDialog::ConnectDocumentControls(TDocumentControls& c) {
  connect(c.openButton, &QToolButton::clicked, this, &TSendDialog::btnOpenFileClick);
  connect(c.fileBox, qOverload<int>(&QComboBox::activated), this, &TSendDialog::cbSendFileNameClick);
  connect(c.viewButton, &QToolButton::clicked, this, [this] { BtnViewFileClick(0); });
  connect(c.prevPage, &QToolButton::clicked, this, &TSendDialog::bbPrevPageClick);
  connect(c.nextPage, &QToolButton::clicked, this, &TSendDialog::bbNextPageClick);
  c.preview->clicked = [this] { BtnViewFileClick(0); };
  // The file combo only selects: typing goes nowhere but to the arrow, Home and End keys.
  c.fileBox->installEventFilter(this);
}

namespace {

// The page preview over its page keys, the page label between them, and the size below.
QVBoxLayout* PreviewColumn(const TDocumentControls& c) {
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(c.preview, 1);
  auto* pageRow = new QHBoxLayout;
  pageRow->addWidget(c.prevPage);
  pageRow->addWidget(c.pagesLabel, 1, Qt::AlignCenter);
  pageRow->addWidget(c.nextPage);
  column->addLayout(pageRow);
  column->addWidget(c.sizeLabel);
  return column;
}

}  // namespace

QWidget* TSendDialog::CreateMessSheet() {
  auto* sheet = new QWidget;
  sheet->setObjectName("MessSheet");
  docWizard_ = CreateDocumentControls(sheet, "", "pbPage");
  TDocumentControls& c = docWizard_;
  auto* grid = new QGridLayout(sheet);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(c.fileBox, 1);
  fileRow->addWidget(c.openButton);
  bbBatch = ToolButton(sheet, "bbBatch", "+");
  connect(bbBatch, &QToolButton::clicked, this, &TSendDialog::bbBatch2Click);
  fileRow->addWidget(bbBatch);
  btnScan = ToolButton(sheet, "btnScan", "");
  connect(btnScan, &QToolButton::clicked, this, &TSendDialog::btnScanClick);
  fileRow->addWidget(btnScan);
  fileRow->addWidget(c.viewButton);
  grid->addWidget(c.fileLabel, 0, 0);
  grid->addLayout(fileRow, 0, 1, 1, 2);
  grid->addWidget(c.descriptionLabel, 1, 0);
  grid->addWidget(c.description, 1, 1, 1, 2);
  grid->addWidget(c.resultFileLabel, 2, 0);
  grid->addWidget(c.resultFile, 2, 1, 1, 2);

  auto* panel3 = new QFrame(sheet);
  panel3->setObjectName("Panel3");
  panel3->setLayout(PreviewColumn(c));
  grid->addWidget(panel3, 3, 0, 1, 2);

  // The page range and the boxes of the hidden design area that act from here.
  auto* options = new QVBoxLayout;
  auto* gbPages = new QGroupBox(sheet);
  gbPages->setObjectName("TabSheet3");
  auto* pages = new QGridLayout(gbPages);
  rbAll = new QRadioButton(gbPages);
  rbAll->setObjectName("rbAll");
  rbSelected = new QRadioButton(gbPages);
  rbSelected->setObjectName("rbSelected");
  lbFromPage = Label(gbPages, "lbFromPage");
  lbToPage = Label(gbPages, "lbToPage");
  sedFirstPage = new QSpinBox(gbPages);
  sedFirstPage->setObjectName("sedFirstPage");
  sedLastPage = new QSpinBox(gbPages);
  sedLastPage->setObjectName("sedLastPage");
  for (QSpinBox* spin : {sedFirstPage, sedLastPage}) {
    spin->setRange(1, 255);
    spin->installEventFilter(this);
  }
  pages->addWidget(rbAll, 0, 0, 1, 2);
  pages->addWidget(rbSelected, 1, 0, 1, 2);
  pages->addWidget(lbFromPage, 2, 0);
  pages->addWidget(sedFirstPage, 2, 1);
  pages->addWidget(lbToPage, 3, 0);
  pages->addWidget(sedLastPage, 3, 1);
  connect(rbAll, &QRadioButton::toggled, this, &TSendDialog::rbAllClick);
  connect(sedFirstPage, &QSpinBox::valueChanged, this, &TSendDialog::sedFirstPageChange);
  connect(sedLastPage, &QSpinBox::valueChanged, this, &TSendDialog::sedLastPageChange);
  options->addWidget(gbPages);
  cbHeader2 = new QCheckBox(sheet);
  cbHeader2->setObjectName("cbHeader2");
  connect(cbHeader2, &QCheckBox::clicked, this, &TSendDialog::cbHeader2Click);
  cbRotate = new QCheckBox(sheet);
  cbRotate->setObjectName("cbRotate");
  connect(cbRotate, &QCheckBox::toggled, this, [this](bool on) { rotate_ = on; });
  cbHeaders = new QComboBox(sheet);
  cbHeaders->setObjectName("cbHeaders");
  cbHeaders->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cbHeaders->setMinimumContentsLength(14);
  connect(cbHeaders, qOverload<int>(&QComboBox::activated), this, &TSendDialog::cbHeadersClick);
  pbHeader = Label(sheet, "pbHeader");
  pbHeader->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  pbHeader->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  pbHeader->setFixedHeight(36);
  pbHeader->hide();
  options->addWidget(cbHeader2);
  options->addWidget(cbHeaders);
  options->addWidget(pbHeader);
  options->addWidget(cbRotate);
  options->addStretch(1);
  grid->addLayout(options, 3, 2);
  grid->setRowStretch(3, 1);
  grid->setColumnStretch(1, 1);
  ConnectDocumentControls(c);
  return sheet;
}

TRecipientControls TSendDialog::CreateRecipientControls(QWidget* parent, const QString& suffix) {
  TRecipientControls c;
  const bool wizard = suffix.isEmpty();
  c.group = new QGroupBox(parent);
  c.group->setObjectName("gbRecipient" + suffix);
  c.country = new QLineEdit(c.group);
  c.country->setObjectName("edCountry" + suffix);
  c.country->setMaxLength(5);
  c.selCountry = ToolButton(c.group, nullptr, "v");
  c.selCountry->setObjectName(wizard ? "bbSelCountry" : "bbSelCountry2");
  c.area = new QLineEdit(c.group);
  c.area->setObjectName("edArea" + suffix);
  c.area->setMaxLength(10);
  c.selArea = ToolButton(c.group, nullptr, "...");
  c.selArea->setObjectName(wizard ? "bbSelRegion" : "bbSelArea2");
  c.number = EditCombo(c.group, "cbPhone" + suffix);
  c.phoneBook = ToolButton(c.group, nullptr, "");
  c.phoneBook->setObjectName(wizard ? "bbGetPNumber" : "PhoneBookBtn2");
  c.savePNumber = ToolButton(c.group, nullptr, "+");
  c.savePNumber->setObjectName("bbSavePNumber" + suffix);
  c.company = EditCombo(c.group, "cbToCompany" + suffix);
  c.title = EditCombo(c.group, "cbTitle" + suffix);
  c.useCard = new QCheckBox(c.group);
  c.useCard->setObjectName("cbUsePCard" + suffix);
  c.card = new QComboBox(c.group);
  c.card->setObjectName("cbPCard" + suffix);
  c.dialNumberCap = Label(c.group, wizard ? "lbDialNumberCap" : "lbDialNumberCap2");
  c.dialNumber = new QLineEdit(c.group);
  c.dialNumber->setObjectName("edDialNumber" + suffix);
  c.dialNumber->setReadOnly(true);
  c.codesPanel = new QFrame(this, Qt::Popup);
  c.codesPanel->setObjectName("plCodes" + suffix);
  c.codesPanel->setFrameStyle(QFrame::Box);
  auto* codesLayout = new QVBoxLayout(c.codesPanel);
  codesLayout->setContentsMargins(1, 1, 1, 1);
  c.codes = new QListWidget(c.codesPanel);
  c.codes->setObjectName("lbxCodes" + suffix);
  codesLayout->addWidget(c.codes);
  c.codesPanel->resize(300, 220);
  c.codesPanel->hide();
  return c;
}

void TSendDialog::ConnectRecipientControls(TRecipientControls& c) {
  for (QLineEdit* edit : {c.country, c.area}) {
    connect(edit, &QLineEdit::textChanged, this, [this, edit] { cbPhoneChange(edit); });
    edit->installEventFilter(this);
  }
  connect(c.number, &QComboBox::editTextChanged, this, [this, &c] { cbPhoneChange(c.number); });
  c.number->installEventFilter(this);
  if (c.number->lineEdit()) c.number->lineEdit()->installEventFilter(this);
  for (QComboBox* box : {c.number, c.company, c.title})
    connect(box, qOverload<int>(&QComboBox::activated), this, &TSendDialog::cbPhoneClick);
  connect(c.card, qOverload<int>(&QComboBox::activated), this, &TSendDialog::UpdateDialNumber);
  connect(c.useCard, &QCheckBox::clicked, this, [this, &c] {
    c.card->setEnabled(c.useCard->isChecked() && !NoNumberTranslation);
    UpdateDialNumber();
  });
  connect(c.selCountry, &QToolButton::clicked, this, &TSendDialog::bbSelCountryClick);
  connect(c.selArea, &QToolButton::clicked, this, &TSendDialog::bbSelArea2Click);
  connect(c.phoneBook, &QToolButton::clicked, this, &TSendDialog::PhoneBookBtnClick);
  connect(c.savePNumber, &QToolButton::clicked, this, [this, &c] { bbSavePNumberClick(c.savePNumber); });
  for (QComboBox* box : {c.company, c.title})
    if (box->lineEdit()) box->lineEdit()->installEventFilter(this);
  connect(c.codes, &QListWidget::itemClicked, this, &TSendDialog::lbxCodesClick);
  connect(c.codes, &QListWidget::itemActivated, this, [this, &c] {
    lbxCodesClick();
    c.codesPanel->hide();
    codesClosedTick_ = static_cast<uint32_t>(QDateTime::currentMSecsSinceEpoch());
    if (c.area->isEnabled()) c.area->setFocus();
  });
}

void LayOutRecipient(TRecipientControls& c) {
  auto* grid = new QGridLayout(c.group);
  auto* countryRow = new QHBoxLayout;
  countryRow->addWidget(c.country);
  countryRow->addWidget(c.selCountry);
  auto* areaRow = new QHBoxLayout;
  areaRow->addWidget(c.area);
  areaRow->addWidget(c.selArea);
  auto* numberRow = new QHBoxLayout;
  numberRow->addWidget(c.number, 1);
  numberRow->addWidget(c.phoneBook);
  numberRow->addWidget(c.savePNumber);
  const QString suffix = c.group->objectName().endsWith('2') ? "2" : "";
  grid->addWidget(Label(c.group, "lbCountry" + suffix), 0, 0);
  grid->addLayout(countryRow, 1, 0);
  grid->addWidget(Label(c.group, "lbArea" + suffix), 0, 1);
  grid->addLayout(areaRow, 1, 1);
  grid->addWidget(Label(c.group, "lbPhone" + suffix), 0, 2);
  grid->addLayout(numberRow, 1, 2);
  grid->addWidget(Label(c.group, "lbCompany" + suffix), 2, 0);
  grid->addWidget(c.company, 2, 1, 1, 2);
  grid->addWidget(Label(c.group, "lbToAbonent" + suffix), 3, 0);
  grid->addWidget(c.title, 3, 1, 1, 2);
  grid->addWidget(c.useCard, 4, 0);
  grid->addWidget(c.card, 4, 1, 1, 2);
  grid->addWidget(c.dialNumberCap, 5, 0);
  grid->addWidget(c.dialNumber, 5, 1, 1, 2);
  grid->setColumnStretch(2, 1);
}

QWidget* TSendDialog::CreateAddrSheet() {
  auto* sheet = new QWidget;
  sheet->setObjectName("AddrSheet");
  recWizard_ = CreateRecipientControls(sheet, "");
  LayOutRecipient(recWizard_);
  lbCompany = recWizard_.group->findChild<QLabel*>("lbCompany");
  lbToAbonent = recWizard_.group->findChild<QLabel*>("lbToAbonent");
  gbSender = new QGroupBox(sheet);
  gbSender->setObjectName("gbSender");
  auto* sender = new QGridLayout(gbSender);
  lbFrom = Label(gbSender, "lbFrom");
  lbPhoneS = Label(gbSender, "lbPhoneS");
  edOwnCompany = new QLineEdit(gbSender);
  edOwnCompany->setObjectName("edOwnCompany");
  edOwnCompany->setMaxLength(127);
  edOwnPhone = new QLineEdit(gbSender);
  edOwnPhone->setObjectName("edOwnPhone");
  edOwnPhone->setMaxLength(127);
  sender->addWidget(lbFrom, 0, 0);
  sender->addWidget(edOwnCompany, 0, 1);
  sender->addWidget(lbPhoneS, 1, 0);
  sender->addWidget(edOwnPhone, 1, 1);
  auto* column = new QVBoxLayout(sheet);
  column->addWidget(recWizard_.group);
  column->addWidget(gbSender);
  column->addStretch(1);
  ConnectRecipientControls(recWizard_);
  return sheet;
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

bool TSendDialog::IsNumberFieldEmpty() const { return ComboText(rec_->number).empty(); }

bool TSendDialog::CanLeaveAddress() {
  const bool can = !IsNumberFieldEmpty();
  if (ActiveSheet() == wsAddrSheet) UpdateStepPanel(wsAddrSheet);
  return can;
}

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

void TSendDialog::AddrSheetShow() {
  const bool enabled = CurrentAction() != waPolling;
  for (QWidget* w : std::initializer_list<QWidget*>{rec_->company, lbCompany, lbToAbonent, rec_->title, lbFrom,
                                                    edOwnCompany, lbPhoneS, edOwnPhone})
    if (w) w->setEnabled(enabled);
}

void TSendDialog::cbHeadersClick() {
  const int index = cbHeaders->currentIndex();
  const bool drawn = index >= 0 && index < static_cast<int>(HeaderFiles.size()) &&
                     WT_DrawHeader(HeaderFiles[static_cast<size_t>(index)], headerBitmap_, pbHeader);
  if (!drawn) {
    pbHeader->hide();
    return;
  }
  // The whole header band, scaled to the width of the list above it.
  const QImage band = kx::PageBitmapImage(headerBitmap_);
  const int width = std::max(120, cbHeaders->width());
  pbHeader->setPixmap(QPixmap::fromImage(band.scaledToWidth(width, Qt::SmoothTransformation)));
}

void TSendDialog::StoreHeaderChoice() {
  const int index = cbHeaders->currentIndex();
  if (index >= 0) {
    ShortHeader = (ShortHeader & ~3) | (index & 3) | 0x10;
    kx::WriteIniBoolIfChanged("User", "HeaderLanguage", index > 3);
  }
  kx::WriteIniIntIfChanged("User", "ShortHeader", ShortHeader);
  kx::WriteIniBoolIfChanged("User", "HeaderOff", !cbHeader2->isChecked());
}

void TSendDialog::cbHeader2Click() {
  const bool on = cbHeader2->isChecked();
  cbHeaders->setEnabled(on);
  pbHeader->setEnabled(on);
  for (QWidget* w : std::initializer_list<QWidget*>{recWizard_.title, lbToAbonent, lbFrom, edOwnCompany, lbPhoneS,
                                                    edOwnPhone})
    if (w) w->setEnabled(on);
  if (ActiveSheet() == wsMessSheet) UpdateStepPanel(wsMessSheet);
}

void TSendDialog::UpdateAddressControls() {
  if (IsSendWindowMode()) return;
  const TWizardAction action = CurrentAction();
  const bool noDial = action == waManualTrans || action == waEMail;
  for (QWidget* w : std::initializer_list<QWidget*>{recWizard_.useCard, recWizard_.card, recWizard_.dialNumberCap,
                                                    recWizard_.dialNumber})
    w->setVisible(!noDial);
  const bool phone = !(noDial && !cbHeader2->isChecked() && !HasCoverFields());
  recWizard_.number->setEnabled(phone);
  if (!phone) {
    recWizard_.number->setEditText("");
    recWizard_.area->clear();
    recWizard_.country->clear();
  }
  for (QWidget* w : std::initializer_list<QWidget*>{recWizard_.country, recWizard_.selCountry, recWizard_.selArea,
                                                    recWizard_.phoneBook, recWizard_.dialNumberCap,
                                                    recWizard_.dialNumber})
    w->setEnabled(phone);
  recWizard_.area->setEnabled(phone && CountryUsesAreaCode(recWizard_.country->text()));
  recWizard_.useCard->setEnabled(phone && !NoNumberTranslation);
  recWizard_.card->setEnabled(recWizard_.useCard->isEnabled() && recWizard_.useCard->isChecked());
  UpdateSavePNumber();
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

void TSendDialog::FillRecentFileCombo() {
  int index = 0;
  RecentFiles.Load(Lang("Нет", "cNone", lsCommon), "OldFile", index);
  ChosenFile.clear();
  for (TDocumentControls* d : {&docWizard_, &docExpress_}) {
    d->fileBox->clear();
    for (size_t k = 0; k < RecentFiles.size(); ++k)
      d->fileBox->addItem(k == 0 ? Q(RecentFiles.paths()[0]) : RecentFileText(RecentFiles.paths()[k]));
    d->fileBox->setCurrentIndex(index);
  }
  ChosenFile = RecentFiles.paths()[static_cast<size_t>(index)];
  doc_->fileBox->setToolTip(Q(ChosenFile));
  if (index > 0) FileToSend = ChosenFile;
}

void TSendDialog::AddNewFile(const std::string& path) {
  try {
    const int select = RecentFiles.Add(path);
    for (TDocumentControls* d : {&docWizard_, &docExpress_}) {
      d->fileBox->clear();
      for (size_t k = 0; k < RecentFiles.size(); ++k)
        d->fileBox->addItem(k == 0 ? Q(RecentFiles.paths()[0]) : RecentFileText(RecentFiles.paths()[k]));
      d->fileBox->setCurrentIndex(select);
    }
    MainWorkBlock.LastOpenPath = std::filesystem::path(path).parent_path().string() + "/";
  } catch (const std::exception& e) {
    kx::ShowErrorMsg(std::string("Error in SendDlg (AddNewFile): ") + e.what());
  }
}

void TSendDialog::SetChosenFile(const std::string& path) {
  ChosenFile = path;
  AddNewFile(path);
  doc_->fileBox->setToolTip(Q(path));
  doc_->description->setText(Q(kx::GetFileDescription(path)));
  CurrentLineBlock.LastFileName = CutText(path, kPathChars);
  CreateFaxWithBlankLogoGign();
}

void TSendDialog::CreateFaxWithBlankLogoGign() {
  if (Initialising) return;
  try {
    FileToSend = ChosenFile;
    doc_->resultFile->setText(Q(std::filesystem::path(FileToSend).filename().string()));
    EvaluateTransmissionTime(true);
    if (ActiveSheet() == wsMessSheet)
      UpdateStepPanel(wsMessSheet);
    else if (IsSendWindowMode())
      UpdateStepPanel(wsExpressSheet);
    const bool differs = !kx::SameText(FileToSend, ChosenFile);
    for (TDocumentControls* d : {&docWizard_, &docExpress_}) {
      d->resultFile->setVisible(differs);
      d->resultFileLabel->setVisible(differs);
      d->description->setVisible(kx::IsFaxDocumentFile(FileToSend));
      d->descriptionLabel->setVisible(kx::IsFaxDocumentFile(FileToSend));
    }
    WatchDocument();
  } catch (const std::exception& e) {
    kx::ShowErrorMsg(std::string("Error in SendDlg (CreateFaxWithBlankLogoGign): ") + e.what());
  }
}

std::string TSendDialog::GetCurrentFile() const { return BatchMode ? batch_->SelectedFile() : FileToSend; }

const TDocumentControls& TSendDialog::PageControls() const { return BatchMode ? docBatch_ : *doc_; }

void TSendDialog::EvaluateTransmissionTime(bool resetRange) {
  try {
    const std::string f = GetCurrentFile();
    const bool paged = FileExists(f) && !kx::IsWaveFile(f) && !kx::IsTextFile(f) && !kx::IsScriptFile(f);
    for (const TDocumentControls* d : {&docWizard_, &docExpress_, &docBatch_})
      for (QWidget* w : std::initializer_list<QWidget*>{d->sizeLabel, d->prevPage, d->nextPage, d->pagesLabel})
        w->setVisible(paged);
    cbRotate->setVisible(paged);
    if (resetRange) {
      rbAll->setChecked(true);
      rbAllClick();
      ResetRotate();
    }
    if (IsSendWindowMode()) UpdateSendButtons(HasDialNumber());
    uint16_t info = 0;
    if (paged && kx::IsMessageFile(f)) {
      if (!kx::GetFaxPageCountEx(f, info)) {
        for (const TDocumentControls* d : {&docWizard_, &docExpress_, &docBatch_}) d->sizeLabel->clear();
        return;
      }
      PageCount = static_cast<uint8_t>(info & 0xFF);
      CurrentLineBlock.DocumentPages = PageCount;
      std::error_code error;
      const QString size = Q(FileSizeText(std::filesystem::file_size(f, error)));
      for (const TDocumentControls* d : {&docWizard_, &docExpress_, &docBatch_}) d->sizeLabel->setText(size);
      sedFirstPage->setMaximum(std::max<int>(1, PageCount));
      sedLastPage->setMaximum(std::max<int>(1, PageCount));
      if (SendRequest.ForwardPage > 0) {
        sedFirstPage->setValue(SendRequest.ForwardPage);
        sedLastPage->setValue(SendRequest.ForwardPage);
        rbSelected->setChecked(true);
        PreviewPage = SendRequest.ForwardPage;
      } else if (resetRange) {
        sedFirstPage->setValue(1);
        sedLastPage->setValue(PageCount);
        PreviewPage = 1;
      } else if (PreviewPage > PageCount) {
        PreviewPage = PageCount;
      }
      rbAll->setEnabled(PageCount > 1);
      rbSelected->setEnabled(PageCount > 1);
    } else {
      for (const TDocumentControls* d : {&docWizard_, &docExpress_, &docBatch_}) d->sizeLabel->clear();
      PreviewPage = 0;
      PageCount = 0;
    }
    DrawPage();
    UpdatePageNavigation();
  } catch (const std::exception& e) {
    kx::ShowErrorMsg(std::string("Error in SendDlg (EvaluateTransmissionTime): ") + e.what());
  }
}

void TSendDialog::FreePreviewBitmaps() {
  for (HBITMAP& bitmap : previewBitmaps_) {
    if (bitmap) platform::DeleteBitmap(bitmap);
    bitmap = 0;
  }
  docWizard_.preview->SetBitmap(0);
  docExpress_.preview->SetBitmap(0);
  docBatch_.preview->SetBitmap(0);
}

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

void TSendDialog::DrawPage() {
  if (PreviewPage == 0) {
    FreePreviewBitmaps();
    return;
  }
  try {
    const std::string file = CutText(GetCurrentFile(), kPathChars);
    HBITMAP rendered = 0;
    if (CoverPreviewAvailable) {
      TCoverFieldValues values{};
      FillCoverFields(values);
      QApplication::setOverrideCursor(Qt::WaitCursor);
      QElapsedTimer clock;
      clock.start();
      rendered = Client.CoverPageToHBITMAPExEx(file.c_str(), PreviewPage, &values, 0);
      renderTime_ = static_cast<int32_t>(clock.elapsed());
      QApplication::restoreOverrideCursor();
    }
    BITMAP info{};
    if (rendered && platform::GetBitmapObject(rendered, &info) && info.bmWidth > 0) {
      FreePreviewBitmaps();
      TPagePreview* previews[3] = {docExpress_.preview, docWizard_.preview, docBatch_.preview};
      for (size_t k = 0; k < 3; ++k) {
        const int width = std::max(previews[k]->contentsRect().width(), 150);
        const int height = static_cast<int>(int64_t(width) * info.bmHeight / info.bmWidth);
        HBITMAP scaled = 0;
        if (Core.HBitmapMash && Core.HBitmapMash(width, height, rendered, &scaled, 2) >= 0) previewBitmaps_[k] = scaled;
        previews[k]->SetBitmap(previewBitmaps_[k]);
      }
    } else {
      FreePreviewBitmaps();
    }
    if (rendered) platform::DeleteBitmap(rendered);
    FileAge = FileAgeOf(file);
  } catch (const std::exception& e) {
    kx::ShowErrorMsg(std::string("Error in SendDlg (DrawPage): ") + e.what());
  }
}

void TSendDialog::UpdatePageNavigation() {
  const TDocumentControls& pages = PageControls();
  pages.prevPage->setEnabled(PageCount > 1 && PreviewPage > 1);
  pages.nextPage->setEnabled(PageCount > 1 && PreviewPage < PageCount);
  pages.pagesLabel->setText(
      Q(PageLabelText(PreviewPage, PageCount, 0, renderTime_, Lang("с", "cSec", lsCommon))));
}

void TSendDialog::bbNextPageClick() {
  if (PreviewPage < PageCount) {
    ++PreviewPage;
    DrawPage();
  }
  UpdatePageNavigation();
}

void TSendDialog::bbPrevPageClick() {
  if (PreviewPage > 1) {
    --PreviewPage;
    DrawPage();
  }
  UpdatePageNavigation();
}

void TSendDialog::btnOpenFileClick() {
  const std::string chosen = OpenDocumentDialog(CutText(ChosenFile, kPathChars), kOpenDialogKind);
  if (chosen.empty()) return;
  if (kx::IsSendableFile(chosen, kx::MainIni.get()) || kx::IsWaveFile(chosen) || kx::IsScriptFile(chosen)) {
    SetChosenFile(chosen);
    return;
  }
  // Pictures and office documents become fax documents on the fax printer; the converted one comes
  // back into this wizard as a hand-over.
  WT_PrintFile(chosen);
}

void TSendDialog::cbSendFileNameClick(int index) {
  if (index < 0) return;
  if (index == 0) {
    ChosenFile = S(doc_->fileBox->itemText(0));
    doc_->description->clear();
  } else {
    ChosenFile = RecentFiles.paths()[static_cast<size_t>(index)];
    if (kx::IsMessageFile(ChosenFile)) {
      doc_->description->setText(Q(kx::GetFileDescription(ChosenFile)));
    } else {
      CurrentLineBlock.LastFileName = CutText(ChosenFile, kPathChars);
      Finish(swrPrint);
      return;
    }
    AddNewFile(ChosenFile);
  }
  CreateFaxWithBlankLogoGign();
  CurrentLineBlock.LastFileName = FileExists(FileToSend) ? CutText(FileToSend, kPathChars) : "";
  doc_->fileBox->setToolTip(Q(ChosenFile));
  SendRequest.ForwardPage = 0;
}

void TSendDialog::BtnViewFileClick(int tag) {
  std::string parameters = std::to_string(MainWindowId);
  std::string file;
  if (tag == 0) {
    file = GetCurrentFile();
    const std::string description = S(doc_->description->text());
    if (description != MainWorkBlock.DocumentDescription && FileExists(file)) {
      MainWorkBlock.DocumentDescription = description;
      if (Core.SetDescription) Core.SetDescription(file.c_str(), description.c_str());
    }
    if (SendRequest.StartMode == 2) parameters = "/v";
    if (kx::IsScriptFile(file)) {
      kx::ExecuteProgram(kx::ProgramPath + "scripted", {file}, true, nullptr);
      return;
    }
  } else if (tag == 10) {
    file = GetCoverPageFile();
  } else {
    file = FileToSend;
  }
  if (!FileExists(file)) {
    kx::ShowErrorMsg(Lang("Неверно задан путь или имя файла", "cPathIsWrog", lsCommon));
    return;
  }
  // The manager's arguments travel one by one: a file name can never become a switch.
  std::vector<std::string> command = {file, parameters};
  if (kx::IsWaveFile(file)) command.push_back("/s");
  if (kx::IsTextFile(file)) {
    kx::OpenInNotepad(file);
    return;
  }
  if (kx::IsFaxDocumentFile(file) && PreviewPage > 1) command.push_back(std::to_string(PreviewPage));
  viewKind_ = tag;
  cover_.Fill(GetCurrentFile(), CoverTexts(), PageCount, DialNumber);
  kx::ExecuteProgram(kx::ProgramPath + "kxmanager", command, true, nullptr);
}

void TSendDialog::rbAllClick() {
  const bool selected = rbSelected->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{sedFirstPage, sedLastPage, lbFromPage, lbToPage})
    w->setEnabled(selected);
}

void TSendDialog::sedFirstPageChange() {
  if (sedLastPage->value() < sedFirstPage->value()) sedLastPage->setValue(sedFirstPage->value());
  ResetRotate();
}

void TSendDialog::sedLastPageChange() {
  if (sedLastPage->value() < sedFirstPage->value()) sedLastPage->setValue(sedFirstPage->value());
}

void TSendDialog::ResetRotate() {
  cbRotate->setChecked(false);
  rotate_ = false;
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

void TSendDialog::WriteFileNameFlag(const std::string& text) {
  std::ofstream flag(kx::DataPath + "filename.flg", std::ios::binary | std::ios::trunc);
  if (flag) flag << text << "\r\n";
}

int TSendDialog::SaveFileAs() {
  const std::string ext = std::string(kx::ExtractFileExt(FileToSend));
  const QString filter = LangText("Текущий формат", "cOpenDialogFilter5", lsMovraFax) + " (*" + Q(ext) + ")";
  std::string name = S(QFileDialog::getSaveFileName(this, QString(), Q(FileToSend), filter));
  if (name.empty()) return 2;
  if (!ext.empty() && !kx::SameText(std::string(kx::ExtractFileExt(name)), ext)) name += ext;
  if (name == FileToSend) {
    SendRequest.PreparedDocumentKept = true;
    return 2;
  }
  std::error_code error;
  // The user's document stays where it is: the copy goes to the new name, atomically.
  const std::string temporary = name + ".tmp~";
  if (!std::filesystem::copy_file(FileToSend, temporary, std::filesystem::copy_options::overwrite_existing, error)) {
    kx::ShowErrorMsg(Lang("Ошибка записи", "ErWrite", lsMovraFax) + " " + name);
    return 2;
  }
  int result = 1;
  if (FileExists(name)) {
    kx::TConfirmDlg confirm(this);
    const int answer = confirm.exec();
    if (answer == 2) {
      std::filesystem::remove(temporary, error);
      return 2;
    }
    if (answer == 6) {
      std::filesystem::remove(temporary, error);
      const std::string joined = (std::filesystem::path(name).parent_path() / ("@tempfax" + ext)).string();
      const char* inputs[] = {name.c_str(), FileToSend.c_str(), nullptr};
      const int flags = batch_->cb4to1->isChecked() ? kGlueFourOnOne : 0;
      if (!Core.GlueFaxs || (Core.GlueFaxs(joined.c_str(), inputs, flags) & 0xFFFF) != 0 || !FileExists(joined)) {
        kx::ShowErrorMsg(Lang("Ошибка записи", "ErWrite", lsMovraFax) + " " + name);
        return 2;
      }
      std::filesystem::rename(joined, name, error);
      if (SendRequest.StartMode == 2) std::filesystem::remove(FileToSend, error);
      result = 6;
    }
  }
  if (result == 1) std::filesystem::rename(temporary, name, error);
  if (error) {
    kx::ShowErrorMsg(Lang("Ошибка записи", "ErWrite", lsMovraFax) + " " + name);
    return 2;
  }
  SendRequest.PreparedDocumentKept = true;
  const auto& paths = RecentFiles.paths();
  auto old = std::find(paths.begin() + 1, paths.end(), FileToSend);
  if (old != paths.end()) RecentFiles.Remove(static_cast<size_t>(old - paths.begin()));
  SetChosenFile(name);
  return result;
}

void TSendDialog::WatchDocument() {
  delete watchNotifier_;
  watchNotifier_ = nullptr;
  if (FileToSend.empty() || !watch_.Watch(FileToSend)) return;
  watchNotifier_ = new QSocketNotifier(watch_.descriptor(), QSocketNotifier::Read, this);
  // A change is looked at on the next tick: a writer often rewrites a file in several steps.
  connect(watchNotifier_, &QSocketNotifier::activated, this, [this] {
    if (watch_.TakeChanges()) QTimer::singleShot(0, this, &TSendDialog::Timer2Timer);
  });
}

void TSendDialog::Timer2Timer() {
  if (FileToSend.empty() || ActiveSheet() == wsBatchSheet) return;
  Timer2->stop();
  const int64_t age = FileAgeOf(FileToSend);
  if (age != FileAge) {
    if (age == 0) {
      if (++SendRequest.FileMissingChecks > kMissesBeforeGone) {
        SendRequest.FileMissingChecks = 0;
        docWizard_.viewButton->setEnabled(false);
        docExpress_.viewButton->setEnabled(false);
        FileAge = -1;
        EvaluateTransmissionTime(false);
        PreviewPage = 0;
        DrawPage();
        FileAge = -1;
      }
    } else {
      SendRequest.FileMissingChecks = 0;
      FileAge = age;
      docWizard_.viewButton->setEnabled(true);
      docExpress_.viewButton->setEnabled(true);
      EvaluateTransmissionTime(false);
      doc_->description->setText(Q(kx::GetFileDescription(ChosenFile)));
      DrawPage();
      FileAge = age;
    }
  }
  Timer2->start();
}

void TSendDialog::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TSendDialog::dropEvent(QDropEvent* event) {
  for (const QUrl& url : event->mimeData()->urls()) {
    if (!url.isLocalFile()) continue;
    const std::string file = S(url.toLocalFile());
    CurrentLineBlock.LastFileName = CutText(file, kPathChars);
    SetChosenFile(file);
    WriteFileNameFlag(file);
    break;
  }
  event->acceptProposedAction();
}

// ---- Recipient --------------------------------------------------------------------------------

std::string TSendDialog::ComposeDialNumber(bool updateButtons) {
  if (updateButtons) {
    if (IsSendWindowMode()) {
      if (IsNumberFieldEmpty()) {
        bbAutoTrans->setEnabled(false);
        bbSched->setEnabled(false);
        return "";
      }
      bbAutoTrans->setEnabled(FileExists(FileToSend));
      bbSched->setEnabled(bbAutoTrans->isEnabled());
    } else if (ActiveSheet() != wsMessSheet && ActiveSheet() != wsScanSheet) {
      NextBtn->setEnabled(CanLeaveAddress());
      if (!NextBtn->isEnabled()) return "";
    }
  }
  DialNumber = CutText(WT_FormatPhone(S(rec_->country->text()), kx::TrimLeftSpaces(S(rec_->area->text())),
                                      ComboText(rec_->number)),
                       kPathChars);
  const QVariant card = rec_->card->currentData();
  CardId = rec_->card->currentIndex() >= 0 && rec_->useCard->isChecked() ? card.toUInt() : 0;
  return WT_TranslateNumber(DialNumber, false);
}

void TSendDialog::UpdateDialNumber() {
  rec_->dialNumber->setText(Q(ComposeDialNumber(!IsSendWindowMode())));
  if (IsSendWindowMode()) UpdateSendButtons(HasDialNumber());
  UpdateSavePNumber();
}

bool TSendDialog::HasDialNumber() {
  const std::string country = S(rec_->country->text());
  const std::string area = kx::TrimLeftSpaces(S(rec_->area->text()));
  const std::string number = ComboText(rec_->number);
  if (number.empty()) return false;
  return IsDialNumber(WT_TranslateNumber(WT_FormatPhone(country, area, number), false)) && IsDialNumber(number);
}

void TSendDialog::UpdateSendButtons(bool hasNumber) {
  bbSaveAs->setEnabled(FileExists(FileToSend));
  bbManualTrans->setEnabled(bbSaveAs->isEnabled() && CurrentLineBlock.ModemChip != kChipWithoutManualSend);
  bbAutoTrans->setEnabled(bbSaveAs->isEnabled() && hasNumber);
  bbSched->setEnabled(bbAutoTrans->isEnabled());
}

void TSendDialog::TakeHandedOverRecipient(bool fromPhoneBook) {
  if (fromPhoneBook) {
    rec_->country->setText(Q(MainWorkBlock.LastCountry));
    rec_->area->setText(Q(MainWorkBlock.LastRegion));
    rec_->number->setEditText(Q(MainWorkBlock.LastNumberCopy));
    EventRequests.AddressFromPhonebook = false;
    if (Settings.DefaultTimeTable >= 0 && Settings.DefaultTimeTable < cbGraph->count())
      cbGraph->setCurrentIndex(Settings.DefaultTimeTable);
  } else {
    SetPhoneFields(CurrentLineBlock.LastPhoneNumber);
    if (!CurrentLineBlock.LastFileName.empty()) SetChosenFile(CurrentLineBlock.LastFileName);
  }
  rec_->title->setEditText(Q(CurrentLineBlock.Title));
  rec_->company->setEditText(Q(MainWorkBlock.LastCompany));
  UpdateDialNumber();
  raise();
  activateWindow();
}

void TSendDialog::SetPhoneFields(const std::string& text) {
  std::string country, area, number;
  kx::SplitPhoneNumber(text, country, area, number);
  rec_->country->setText(Q(country));
  rec_->area->setText(Q(area));
  rec_->number->setEditText(Q(number));
}

void TSendDialog::UpdateSavePNumber() {
  const bool can = rec_->number->isEnabled() && !IsNumberFieldEmpty() && cbPBooks->count() > 0 && pmPhoneBooks &&
                   !pmPhoneBooks->actions().isEmpty();
  recWizard_.savePNumber->setEnabled(can);
  recExpress_.savePNumber->setEnabled(can);
}

void TSendDialog::FillRecipientCombos() {
  recipients_.Load(Settings.RecentNumbers);
  ShowRecentRecipients();
}

void TSendDialog::ShowRecentRecipients() {
  QComboBox* boxes[] = {rec_->number, rec_->company, rec_->title};
  std::string texts[3];
  for (size_t k = 0; k < 3; ++k) texts[k] = S(boxes[k]->currentText());
  for (QComboBox* box : boxes) box->clear();
  for (const TRecipient& r : recipients_.entries()) {
    rec_->number->addItem(Q(r.number));
    rec_->company->addItem(Q(r.company));
    rec_->title->addItem(Q(r.addressee));
  }
  for (size_t k = 0; k < 3; ++k) {
    boxes[k]->setCurrentIndex(-1);
    boxes[k]->setEditText(Q(texts[k]));
  }
}

void TSendDialog::SelectRecentRecipient(int i) {
  recipients_.Select(static_cast<size_t>(i));
  ShowRecentRecipients();
  if (!recipients_.entries().empty()) {
    const TRecipient& top = recipients_.entries().front();
    rec_->company->setEditText(Q(top.company));
    rec_->title->setEditText(Q(top.addressee));
    SetPhoneFields(top.number);
  }
  Settings.RecentNumbers = recipients_.Store();
}

void TSendDialog::cbPhoneClick(int index) {
  if (index < 0) return;
  SelectRecentRecipient(index);
  UpdateDialNumber();
  rec_->dialNumber->setText(Q(ComposeDialNumber(true)));
}

void TSendDialog::cbPhoneChange(QObject* sender) {
  if (sender == rec_->country) {
    const bool withArea = rec_->number->isEnabled() && CountryUsesAreaCode(rec_->country->text());
    rec_->area->setEnabled(withArea);
    if (!withArea && rec_->number->isEnabled()) rec_->area->setText(" ");
    if (withArea && rec_->area->text() == " ") rec_->area->clear();
  }
  UpdateDialNumber();
  if (IsSendWindowMode()) UpdateStepPanel(wsExpressSheet);
  if (ActiveSheet() == wsAddrSheet) UpdateStepPanel(wsAddrSheet);
}

void TSendDialog::FillCountryLists() {
  for (TRecipientControls* r : {&recWizard_, &recExpress_}) {
    r->codes->clear();
    r->card->clear();
  }
  cbPCard3->clear();
  if (!TapiCapsRecord) return;
  const TapiCardEntry* cards = TapiCapsCards(TapiCapsRecord);
  for (uint32_t k = 0; k < TapiCapsRecord->cardCount; ++k) {
    const QString name = Q(platform::Cp1251ToUtf8(std::string(cards[k].name, strnlen(cards[k].name, 40))));
    for (QComboBox* box : {recWizard_.card, recExpress_.card, cbPCard3}) {
      box->addItem(name, cards[k].permanentCardId);
      if (cards[k].permanentCardId == CardId) box->setCurrentIndex(box->count() - 1);
    }
  }
  const TapiCountryEntry* countries = TapiCapsCountries(TapiCapsRecord);
  for (uint32_t k = 0; k < TapiCapsRecord->countryCount; ++k) {
    const TapiCountryEntry& c = countries[k];
    const std::string rule(c.longDistanceRule, strnlen(c.longDistanceRule, 40));
    // A country whose long-distance rule has no area code (F) has no area codes.
    const bool hasAreas = rule.empty() || rule.find('F') != std::string::npos;
    const QString text = Q(platform::Cp1251ToUtf8(std::string(c.name, strnlen(c.name, 40)))) + " (" +
                         QString::number(c.countryCode) + ")";
    for (TRecipientControls* r : {&recWizard_, &recExpress_}) {
      auto* item = new QListWidgetItem(text, r->codes);
      item->setData(Qt::UserRole, hasAreas);
    }
  }
  const int location = WT_CurrentLocationIndex();
  const bool useCard = TapiCapsRecord->locationCount > 0 &&
                       TapiCapsLocations(TapiCapsRecord)[location].preferredCardId != 0;
  for (TRecipientControls* r : {&recWizard_, &recExpress_}) {
    r->codes->sortItems();
    r->useCard->setChecked(useCard);
    r->useCard->setEnabled(!NoNumberTranslation);
    r->card->setEnabled(useCard && !NoNumberTranslation);
  }
  cbUsePCard3->setChecked(useCard);
}

bool TSendDialog::CountryUsesAreaCode(const QString& code) const {
  const QString trimmed = code.trimmed();
  if (trimmed.isEmpty()) return true;
  for (int k = 0; k < recWizard_.codes->count(); ++k) {
    const QListWidgetItem* item = recWizard_.codes->item(k);
    if (item->text().contains("(" + trimmed + ")")) return item->data(Qt::UserRole).toBool();
  }
  return true;
}

void TSendDialog::bbSelCountryClick() {
  const TRecipientControls& r = *rec_;
  if (r.codesPanel->isVisible()) {
    r.codesPanel->hide();
    return;
  }
  const QString code = r.country->text().trimmed();
  for (int k = 0; k < r.codes->count(); ++k)
    if (!code.isEmpty() && r.codes->item(k)->text().contains("(" + code + ")")) {
      r.codes->setCurrentRow(k);
      break;
    }
  r.codesPanel->move(r.country->mapToGlobal(QPoint(0, r.country->height() + 2)));
  r.codesPanel->show();
  r.codes->setFocus();
}

void TSendDialog::lbxCodesClick() {
  const QListWidgetItem* item = rec_->codes->currentItem();
  if (!item || !TapiCapsRecord) return;
  const QString text = item->text();
  const int open = text.lastIndexOf('(');
  if (open >= 0) rec_->country->setText(text.mid(open + 1, text.size() - open - 2));
}

void TSendDialog::bbSelArea2Click() {
  if (!Client.GetAreaCodes) return;
  int32_t country = rec_->country->text().trimmed().toInt();
  int32_t area = rec_->area->text().trimmed().toInt();
  const QPoint centre = mapToGlobal(rect().center());
  if (Client.GetAreaCodes(centre.x(), centre.y(), &country, &area) != 0 && country != 0)
    rec_->country->setText(QString::number(country));
  if (area != 0) {
    constexpr int32_t kLeadingZero = 1 << 30;
    rec_->area->setText(QString(area & kLeadingZero ? "0" : "") + QString::number(area & ~kLeadingZero));
  }
}

bool TSendDialog::NumberFieldKey(QObject* watched, int key, Qt::KeyboardModifiers modifiers) {
  const TRecipientControls& r = *rec_;
  QLineEdit* numberEdit = r.number->lineEdit();
  auto focus = [](QWidget* target, bool atEnd) {
    if (!target || !target->isEnabled() || !target->isVisible()) return false;
    target->setFocus();
    QLineEdit* edit = qobject_cast<QLineEdit*>(target);
    if (auto* box = qobject_cast<QComboBox*>(target)) edit = box->lineEdit();
    if (edit) {
      edit->deselect();
      edit->setCursorPosition(atEnd ? edit->text().size() : 0);
    }
    return true;
  };
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (watched == r.country) return focus(r.area, true) || focus(r.number, true);
    if (watched == r.area) return focus(r.number, true);
    return false;
  }
  if (key == Qt::Key_Left && edit && edit->cursorPosition() == 0) {
    if (watched == r.area) return focus(r.country, true);
    if (watched == numberEdit) return focus(r.area, true) || focus(r.country, true);
    return false;
  }
  if (key == Qt::Key_Right && edit && edit->cursorPosition() == edit->text().size()) {
    if (watched == r.country) return focus(r.area, false) || focus(r.number, false);
    if (watched == r.area) return focus(r.number, false);
    return false;
  }
  if (watched != r.country && watched != r.area) return false;
  // The country and area fields take digits, blanks and "-" only: any other key finds the field
  // read-only, so that it inserts nothing but selecting and copying still work.
  edit->setReadOnly(false);
  if (key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Left || key == Qt::Key_Right ||
      key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_Tab || key == Qt::Key_Backtab)
    return false;
  const bool plain = (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
  const bool allowed = plain && ((key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Space || key == Qt::Key_Minus);
  edit->setReadOnly(!allowed);
  return false;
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

void TSendDialog::PhoneBookBtnClick() { kx::ExecuteProgram(kx::ProgramPath + "phonedesk", {}, true, nullptr); }

}  // namespace movrafax

namespace movrafax {

// A double click on a company or addressee box with text parks the text and empties the box; on
// an empty box it puts the parked text back.
bool TSendDialog::ParkText(QObject* watched) {
  QComboBox* box = nullptr;
  std::string* parked = nullptr;
  if (rec_->company->lineEdit() == watched) {
    box = rec_->company;
    parked = &MainWorkBlock.SavedCompanyText;
  } else if (rec_->title->lineEdit() == watched) {
    box = rec_->title;
    parked = &MainWorkBlock.SavedTitleText;
  }
  if (!box) return false;
  if (!ComboText(box).empty()) {
    *parked = ComboText(box);
    box->setEditText("");
  } else {
    box->setEditText(Q(*parked));
  }
  return true;
}

void TSendDialog::bbSavePNumberClick(QToolButton* button) {
  if (!pmPhoneBooks || pmPhoneBooks->actions().isEmpty()) return;
  if (pmPhoneBooks->actions().size() == 1) {
    SaveRecipientToBook(pmPhoneBooks->actions().front()->text());
    return;
  }
  pmPhoneBooks->popup(button->mapToGlobal(QPoint(11, button->height())));
}

void TSendDialog::SaveRecipientToBook(const QString& book) {
  TAbonRecord record{};
  auto put = [](uint8_t* field, size_t size, const std::string& text) {
    kx::SetShortString(field, size, platform::Utf8ToCp1251(text));
  };
  put(record.Company, sizeof record.Company, ComboText(rec_->company));
  put(record.FirstName, sizeof record.FirstName, ComboText(rec_->title));
  put(record.Fax, sizeof record.Fax, ComboText(rec_->number));
  put(record.Phone, sizeof record.Phone, ComboText(rec_->number));
  put(record.AreaCode, sizeof record.AreaCode, kx::TrimLeftSpaces(S(rec_->area->text())));
  put(record.CountryCode, sizeof record.CountryCode, S(rec_->country->text()));
  QString name = book;
  name.remove('&');
  const QPoint centre = mapToGlobal(rect().center());
  kx::SetAbonent(centre.x(), centre.y(), &record, 2, kx::DataPath + "PhoneBooks/" + S(name) + ".bkx", -1);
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
