/*
 * Runs the wizard's document step: choosing, joining, previewing, viewing and saving the file to
 * send. A file from the open dialog, a drop or a hand-over goes through SetChosenFile to
 * CreateFaxWithBlankLogoGign, which copies ChosenFile into FileToSend; EvaluateTransmissionTime
 * then reads the page count and has DrawPage render the page. PageCount and PreviewPage are shared
 * by the page buttons, the range and the label, and 0 means there is no page. The wizard, express
 * and batch sheets show the same page through their own TDocumentControls. WatchDocument and
 * Timer2Timer follow the file on disk.
 */
#include "movrafax/send_wizard/document_sheet.h"

#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QRadioButton>
#include <QSocketNotifier>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>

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
#include "movrafax/document_printing.h"
#include "movrafax/header_lists.h"
#include "movrafax/line_settings.h"
#include "movrafax/library_binding.h"
#include "movrafax/send_wizard/batch_model.h"
#include "movrafax/send_wizard/batch_sheet.h"
#include "movrafax/send_wizard/cover_page_sheet.h"
#include "movrafax/send_wizard/send_dialog.h"
#include "movrafax/send_wizard/sheet_widgets.h"
#include "movrafax/state_records.h"
#include "platform/gdi/bitmap.h"

namespace movrafax {

using kx::LangText;
using kx::lsCommon;
using kx::lsMovraFax;

namespace {

// Timer2Timer compares with "greater than" after counting up, so the tenth miss in a row makes the
// file count as gone.
constexpr int kMissesBeforeGone = 9;
constexpr int kOpenDialogKind = 4;

// The file system's time stamp of the file, 0 when it is missing.
int64_t FileAgeOf(const std::string& path) {
  struct stat info {};
  if (path.empty() || stat(path.c_str(), &info) != 0) return 0;
  // Seconds and nanoseconds are joined into one number: 2 s and 5 ns give 2000000005. Callers
  // compare stamps for equality, so a file replaced by an older one is noticed too.
  return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

}  // namespace

TPagePreview::TPagePreview(QWidget* parent, const QString& name) : QFrame(parent) {
  setObjectName(name);
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setMinimumSize(150, 200);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// The background is painted first, so an empty preview or a bitmap that cannot be read leaves a
// plain area. The bitmap belongs to the dialog; this widget just holds the handle.
void TPagePreview::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  const QRect inside = contentsRect();
  painter.fillRect(inside, palette().color(QPalette::Window));
  BITMAP info{};
  if (!bitmap_ || !platform::GetBitmapObject(bitmap_, &info) || info.bmWidth <= 0) return;
  // The smaller ratio keeps the whole page visible. A 1000 x 2000 bitmap in a 300 x 400 area gets
  // min(0.3, 0.2) = 0.2, is drawn 200 x 400 and starts 50 from the left; spare height stays below
  // the page.
  const double scale = std::min(double(inside.width()) / info.bmWidth, double(inside.height()) / info.bmHeight);
  const QSizeF size(info.bmWidth * scale, info.bmHeight * scale);
  const QRectF target(inside.left() + (inside.width() - size.width()) / 2, inside.top(), size.width(), size.height());
  kx::DrawPageBitmap(painter, target, bitmap_);
}

void TPagePreview::mouseReleaseEvent(QMouseEvent*) {
  if (clicked) clicked();
}

// Shortens paths that lie directly in the send folder. With the folder "/a/send/", "/a/send/x.fax"
// is shown as "x.fax", but "/a/send/sub/x.fax" stays whole. If the folder is stored without its
// last slash, the search meets that slash at once and the full path is shown.
QString RecentFileText(const std::string& path) {
  const std::string folder = CurrentLineBlock.SendPath;
  if (!folder.empty() && path.starts_with(folder) && path.find('/', folder.size()) == std::string::npos)
    return Q(path.substr(folder.size()));
  return Q(path);
}

// Takes the part of the caption before the first slash; a translation without a slash is used
// whole, because substr accepts npos as its length.
QString ViewCaption() {
  const std::string view = Lang("Просмотреть/Воспроизвести", "capView", kx::lsLogBook);
  return Q(view.substr(0, view.find('/')));
}

// Creates one set of document controls without arranging or connecting them. The suffix keeps the
// object names of the sets apart. The caller lays the controls out and then calls
// ConnectDocumentControls.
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
  // The signal activated is not sent by setCurrentIndex, so refilling the list in AddNewFile does
  // not call cbSendFileNameClick again.
  connect(c.fileBox, qOverload<int>(&QComboBox::activated), this, &TSendDialog::cbSendFileNameClick);
  connect(c.viewButton, &QToolButton::clicked, this, [this] { BtnViewFileClick(0); });
  connect(c.prevPage, &QToolButton::clicked, this, &TSendDialog::bbPrevPageClick);
  connect(c.nextPage, &QToolButton::clicked, this, &TSendDialog::bbNextPageClick);
  c.preview->clicked = [this] { BtnViewFileClick(0); };
  // The file combo only selects: typing goes nowhere but to the arrow, Home and End keys.
  c.fileBox->installEventFilter(this);
}

// The returned layout has no parent yet, so the caller must install it in a widget, which then
// owns it. The stretch factor gives spare height to the preview and none to the rows below.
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

// Builds the wizard's document sheet and fills docWizard_. The sheet is created without a parent,
// so it belongs to the caller until it is placed in a container.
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
    // The page count is kept as one byte, hence 255; EvaluateTransmissionTime lowers the maximum
    // to the document's real count.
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
  // The signal toggled also comes when code changes the box, so rotate_ follows ResetRotate as
  // well as the user. The header box above uses clicked, which setChecked does not send.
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

// The list index is also the index into HeaderFiles, so both must be filled in the same order. The
// range test comes first and keeps an empty selection (-1) from reaching the vector. A header that
// cannot be drawn hides the sample.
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
  // The floor of 120 keeps the sample readable while the list is still narrow. The scaling keeps
  // the proportions, and the label has a fixed height, so a taller band shows its top part.
  const int width = std::max(120, cbHeaders->width());
  pbHeader->setPixmap(QPixmap::fromImage(band.scaledToWidth(width, Qt::SmoothTransformation)));
}

void TSendDialog::StoreHeaderChoice() {
  const int index = cbHeaders->currentIndex();
  if (index >= 0) {
    // The low two bits hold the header kind and 0x10 is set with them; the other bits are kept.
    // Entry 5 gives 5 & 3 = 1 and, being above 3, HeaderLanguage true, so entries 1 and 5 differ
    // just in that flag.
    ShortHeader = (ShortHeader & ~3) | (index & 3) | 0x10;
    kx::WriteIniBoolIfChanged("User", "HeaderLanguage", index > 3);
  }
  kx::WriteIniIntIfChanged("User", "ShortHeader", ShortHeader);
  // The setting is stored inverted: a checked box writes HeaderOff as false.
  kx::WriteIniBoolIfChanged("User", "HeaderOff", !cbHeader2->isChecked());
}

// The recipient's title, the sender's company and the own phone are switched together with the
// header list. The null test lets this run when some of these controls have not been created.
void TSendDialog::cbHeader2Click() {
  const bool on = cbHeader2->isChecked();
  cbHeaders->setEnabled(on);
  pbHeader->setEnabled(on);
  for (QWidget* w : std::initializer_list<QWidget*>{recWizard_.title, lbToAbonent, lbFrom, edOwnCompany, lbPhoneS,
                                                    edOwnPhone})
    if (w) w->setEnabled(on);
  if (ActiveSheet() == wsMessSheet) UpdateStepPanel(wsMessSheet);
}

// Entry 0 of the recent files is the "none" text and not a path. Both combos receive the entries
// in the order of RecentFiles, so a combo index can be used directly in paths(), as
// cbSendFileNameClick does.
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
  // With "none" selected, FileToSend keeps the value it had.
  if (index > 0) FileToSend = ChosenFile;
}

// Add returns the entry to select, and both combos are refilled from the list, so an index read
// from a combo before this call should not be used after it. The open folder is remembered with
// its slash: "/a/b/c.fax" gives "/a/b/".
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

// Makes a file the chosen document for the dialog, a drop, a hand-over and SaveFileAs. ChosenFile
// must be set before the last call, which derives FileToSend and the preview from it.
void TSendDialog::SetChosenFile(const std::string& path) {
  ChosenFile = path;
  AddNewFile(path);
  doc_->fileBox->setToolTip(Q(path));
  doc_->description->setText(Q(kx::GetFileDescription(path)));
  CurrentLineBlock.LastFileName = CutText(path, kPathChars);
  CreateFaxWithBlankLogoGign();
}

void TSendDialog::TakeHandedOverDocument(const std::string& path) {
  std::string document = path;
  if (!appendHandedOver_) {
    handedOver_ = {path};
  } else {
    handedOver_.push_back(path);
    const bool fourToOne = batch_->cb4to1->isChecked();
    // A single document is also written anew when four pages go onto one, because that reduction
    // is made while joining. The join is built from the separate parts each time: with a third
    // document, three files are read, not the earlier join and one more.
    if (handedOver_.size() > 1 || fourToOne) {
      const std::string joined = MakeJoinedFileName(handedOver_.front(), handedOver_.size());
      std::string error;
      if (WriteBatchFile(joined, handedOver_, false, fourToOne, &error)) {
        std::error_code ignored;
        // The earlier join is removed after the new one has been written, so a failed write leaves
        // it in place.
        if (!joinedHandover_.empty()) std::filesystem::remove(joinedHandover_, ignored);
        joinedHandover_ = joined;
        document = joined;
        // The join is the prepared document: Cancel offers to delete it, not the parts.
        MainWorkBlock.CommandLineDocument = CutText(joined, kPathChars);
      } else {
        // The new document is shown alone; the earlier ones stay as they are.
        kx::ShowErrorMsg(Lang("Ошибка записи", "ErWrite", lsMovraFax) + " " + joined);
        // The list restarts here, so a later hand-over is joined to this document and not to the
        // earlier ones.
        handedOver_ = {path};
      }
    }
  }
  SetChosenFile(document);
  raise();
  activateWindow();
}

// Makes the chosen file the file to send, unchanged, and refreshes what depends on it: page data,
// step panel, description and file watch. While the dialog is initialising it does nothing, so
// control events cannot start work on half-set state.
void TSendDialog::CreateFaxWithBlankLogoGign() {
  if (Initialising) return;
  try {
    // This comes first because EvaluateTransmissionTime reads the file through GetCurrentFile,
    // which returns FileToSend outside batch mode.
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

// In batch mode the selected entry is the current file. A tone or a missing selection gives an
// empty path, which EvaluateTransmissionTime treats as a file without pages.
std::string TSendDialog::GetCurrentFile() const { return BatchMode ? batch_->SelectedFile() : FileToSend; }

const TDocumentControls& TSendDialog::PageControls() const { return BatchMode ? docBatch_ : *doc_; }

// Reads page count and size and sets the page range, preview and buttons to match; no duration is
// computed. Pass true for a newly chosen document, which resets range and rotation, and false when
// the same file changed on disk, so the user's page and range survive.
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
        // When the count cannot be read, the size text is cleared, but the last page count and the
        // drawn page stay.
        return;
      }
      // The count is the low byte of the returned word: 0x0103 means 3 pages.
      PageCount = static_cast<uint8_t>(info & 0xFF);
      CurrentLineBlock.DocumentPages = PageCount;
      std::error_code error;
      const QString size = Q(FileSizeText(std::filesystem::file_size(f, error)));
      for (const TDocumentControls* d : {&docWizard_, &docExpress_, &docBatch_}) d->sizeLabel->setText(size);
      // The limits are set before the values because a spin box clamps setValue to its range. A
      // count of 0 still leaves a valid range of 1 to 1.
      sedFirstPage->setMaximum(std::max<int>(1, PageCount));
      sedLastPage->setMaximum(std::max<int>(1, PageCount));
      // A page to forward takes precedence over the reset: with ForwardPage 3 the range becomes 3
      // to 3, "selected pages" is checked and page 3 is previewed.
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
        // A file that shrank from 5 pages to 3 while page 5 was shown moves the preview to page 3.
        PreviewPage = PageCount;
      }
      rbAll->setEnabled(PageCount > 1);
      rbSelected->setEnabled(PageCount > 1);
    } else {
      for (const TDocumentControls* d : {&docWizard_, &docExpress_, &docBatch_}) d->sizeLabel->clear();
      // Page 0 tells DrawPage to free the bitmaps and, with a count of 0, disables both page
      // buttons.
      PreviewPage = 0;
      PageCount = 0;
    }
    DrawPage();
    UpdatePageNavigation();
  } catch (const std::exception& e) {
    kx::ShowErrorMsg(std::string("Error in SendDlg (EvaluateTransmissionTime): ") + e.what());
  }
}

// Frees the scaled bitmaps and clears the handles the previews hold. Both belong together: a
// preview left with a deleted handle would use it at its next paint.
void TSendDialog::FreePreviewBitmaps() {
  for (HBITMAP& bitmap : previewBitmaps_) {
    if (bitmap) platform::DeleteBitmap(bitmap);
    bitmap = 0;
  }
  docWizard_.preview->SetBitmap(0);
  docExpress_.preview->SetBitmap(0);
  docBatch_.preview->SetBitmap(0);
}

// Renders the page once and scales the result for the express, wizard and batch previews, so each
// sheet shows the same page. The scaled copies stay in previewBitmaps_ until the next drawing; the
// full-size one is deleted before the return.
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
        // A sheet that has not been laid out can report a tiny width, hence the floor of 150. The
        // height keeps the proportions: width 300 for a 1000 x 2000 page gives 600. The product is
        // formed in 64 bits so that large bitmaps do not overflow it.
        const int width = std::max(previews[k]->contentsRect().width(), 150);
        const int height = static_cast<int>(int64_t(width) * info.bmHeight / info.bmWidth);
        HBITMAP scaled = 0;
        // The slots were emptied just above, so a scaling that is unavailable or fails leaves 0
        // here and that preview blank.
        if (Core.HBitmapMash && Core.HBitmapMash(width, height, rendered, &scaled, 2) >= 0) previewBitmaps_[k] = scaled;
        previews[k]->SetBitmap(previewBitmaps_[k]);
      }
    } else {
      FreePreviewBitmaps();
    }
    if (rendered) platform::DeleteBitmap(rendered);
    // The stamp of the drawn file is what Timer2Timer compares with. The early return for page 0
    // skips this line, which is why the timer sets FileAge itself.
    FileAge = FileAgeOf(file);
  } catch (const std::exception& e) {
    kx::ShowErrorMsg(std::string("Error in SendDlg (DrawPage): ") + e.what());
  }
}

// On page 1 of 3 "previous" is off and "next" is on; with one page or none both are off. The page
// methods call this after drawing so that the label shows the new render time.
void TSendDialog::UpdatePageNavigation() {
  const TDocumentControls& pages = PageControls();
  pages.prevPage->setEnabled(PageCount > 1 && PreviewPage > 1);
  pages.nextPage->setEnabled(PageCount > 1 && PreviewPage < PageCount);
  // A document joined from several handed over says so, in red.
  const int joined = static_cast<int>(handedOver_.size());
  pages.pagesLabel->setText(
      Q(PageLabelText(PreviewPage, PageCount, joined, renderTime_, Lang("с", "cSec", lsCommon))));
  pages.pagesLabel->setStyleSheet(joined > 1 ? "color: red" : "");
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

// The chosen file has three ways on: a faulty fax document is reported, a file that can be sent, a
// wave file or a script becomes the document, and anything else goes to printing. ChosenFile
// changes in the second case alone.
void TSendDialog::btnOpenFileClick() {
  const std::string chosen = OpenDocumentDialog(CutText(ChosenFile, kPathChars), kOpenDialogKind);
  if (chosen.empty()) return;
  // A bad fax document is named with what is wrong; the document chosen before stays.
  if (const std::string fault = FaxDocumentFault(chosen); !fault.empty()) {
    kx::ShowErrorMsg(fault);
    return;
  }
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
      // A recent file that is not a message file ends the dialog with the print result. Its path
      // is put into LastFileName before Finish, and the return skips the refresh of the sheet.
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

// Opens a file in the program that fits it. Tag 0 means the current document, 10 the cover page
// named in the list, and other values the file to send. Scripts and text files leave for their own
// editors; the rest goes to the manager.
void TSendDialog::BtnViewFileClick(int tag) {
  std::string parameters = std::to_string(MainWindowId);
  std::string file;
  if (tag == 0) {
    file = GetCurrentFile();
    const std::string description = S(doc_->description->text());
    // The description is written into the file when it differs from the last one stored, so plain
    // viewing does not touch the document.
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
    file = GetCoverPageFile(S(cbCoverPage->currentText()));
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
  // The page number is passed from page 2 on; without it no page is named to the manager.
  if (kx::IsFaxDocumentFile(file) && PreviewPage > 1) command.push_back(std::to_string(PreviewPage));
  viewKind_ = tag;
  // The shared block is filled before the manager starts, because the manager looks there for the
  // cover page fields.
  cover_.Fill(GetCurrentFile(), CoverTexts(), PageCount, DialNumber);
  kx::ExecuteProgram(kx::ProgramPath + "kxmanager", command, true, nullptr);
}

void TSendDialog::rbAllClick() {
  const bool selected = rbSelected->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{sedFirstPage, sedLastPage, lbFromPage, lbToPage})
    w->setEnabled(selected);
}

// Keeps the first page at or below the last, with the edited box winning: setting the first to 5
// when the last is 3 raises the last to 5. The setValue call triggers the other handler, which
// finds the order right and stops there.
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

void TSendDialog::WriteFileNameFlag(const std::string& text) {
  std::ofstream flag(kx::DataPath + "filename.flg", std::ios::binary | std::ios::trunc);
  if (flag) flag << text << "\r\n";
}

// Returns 1 when the document was saved under the new name, 6 when it was appended to an existing
// file, and 2 when no file was written, be it by cancel, failure or choosing the document's own
// name. The user answers for an existing file: 2 cancels, 6 appends, anything else replaces it.
int TSendDialog::SaveFileAs() {
  const std::string ext = std::string(kx::ExtractFileExt(FileToSend));
  const QString filter = LangText("Текущий формат", "cOpenDialogFilter5", lsMovraFax) + " (*" + Q(ext) + ")";
  std::string name = S(QFileDialog::getSaveFileName(this, QString(), Q(FileToSend), filter));
  if (name.empty()) return 2;
  // A name with another extension gets the right one added, not exchanged: "a.txt" for a ".fax"
  // document becomes "a.txt.fax".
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
      // The joined file needs a name of its own because the existing target is also the first
      // input. The target's pages come first, then the document's, and a null pointer ends the
      // list.
      const std::string joined = (std::filesystem::path(name).parent_path() / ("@tempfax" + ext)).string();
      const char* inputs[] = {name.c_str(), FileToSend.c_str(), nullptr};
      const int flags = batch_->cb4to1->isChecked() ? kGlueFourOnOne : 0;
      // Success needs a low word of 0 and the file itself; an unbound library entry counts as a
      // failure.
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
  // The search starts after the "none" entry at index 0. The old path must be removed before
  // SetChosenFile, which changes FileToSend to the new name.
  auto old = std::find(paths.begin() + 1, paths.end(), FileToSend);
  if (old != paths.end()) RecentFiles.Remove(static_cast<size_t>(old - paths.begin()));
  SetChosenFile(name);
  return result;
}

// The notifier is tied to the descriptor of the earlier watch, so it is deleted before a new one
// is set up. If the file cannot be watched, the checks made by Timer2 still notice changes.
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

// Called by Timer2 and by the file watch. It compares the file's stamp with FileAge and refreshes
// the sheet when they differ. The timer is stopped meanwhile, so it cannot fire again in the
// middle of a slow redraw.
void TSendDialog::Timer2Timer() {
  if (FileToSend.empty() || ActiveSheet() == wsBatchSheet) return;
  Timer2->stop();
  const int64_t age = FileAgeOf(FileToSend);
  if (age != FileAge) {
    if (age == 0) {
      // A program that rewrites a file may remove it for a moment, so a few misses are tolerated
      // before the view buttons go off and the preview is cleared. The counter returns to 0 as
      // soon as a changed file is found.
      if (++SendRequest.FileMissingChecks > kMissesBeforeGone) {
        SendRequest.FileMissingChecks = 0;
        docWizard_.viewButton->setEnabled(false);
        docExpress_.viewButton->setEnabled(false);
        FileAge = -1;
        EvaluateTransmissionTime(false);
        PreviewPage = 0;
        DrawPage();
        // No real stamp equals -1, so the file is picked up again when it returns, even with its
        // old time.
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
      // Set once more because DrawPage stores the stamp just when it draws a page; a file without
      // pages would otherwise depend on the assignment above alone.
      FileAge = age;
    }
  }
  Timer2->start();
}

// Qt delivers dropEvent only after the drag was accepted here; drags without URLs are left
// unaccepted.
void TSendDialog::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// The first local file becomes the document and further ones are ignored. URLs that are not local
// are skipped, so a drop of those alone changes nothing.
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

// Sets the texts of the wizard and express sheets, so both must have been created. The page
// group's title is reached through the parent of rbAll, which therefore has to stay a direct child
// of that group box.
void TSendDialog::DefDocumentNames() {
  const QString file = LangText("Файл", "cFile", lsCommon);
  const QString description = LangText("Описание", "cDescr", lsCommon);
  const QString resFile = LangText("Файл для передачи", "csdResFile", lsMovraFax);
  const QString open = LangText("Открыть", "cOpen", lsCommon);
  const QString viewPart = ViewCaption();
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
  rbAll->setText(LangText("Все страницы", "csdPage0", lsMovraFax));
  rbSelected->setText(LangText("Выбранные страницы", "csdPage1", lsMovraFax));
  lbFromPage->setText(LangText("с", "csdFromPage", lsMovraFax));
  lbToPage->setText(LangText("по", "csdToPage", lsMovraFax));
  qobject_cast<QGroupBox*>(rbAll->parentWidget())->setTitle(LangText("Страницы", "csdPages", lsMovraFax));
  cbHeader2->setText(LangText("Заголовок факса", "csdFaxHeader", lsMovraFax));
  cbRotate->setText(LangText("Повернуть", "csdRotate", lsMovraFax));
}

}  // namespace movrafax
