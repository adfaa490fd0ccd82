/*
 * Lets the user pick a scanner, reads pages from it on a worker thread and turns each page into a
 * file in the temporary folder plus a small preview. The worker touches no widgets: it queues each
 * page to OnScanImage and its end to ScanFinished, both on the form's thread. ScanFiles and
 * ScanBitmaps run in parallel, one entry per page at the same index, so they grow and shrink
 * together. A joinable worker_ is the mark of a running acquisition, and most enabling of controls
 * follows from it and from SourceUsable. GlueScannedPages joins the page files into one document,
 * and ClearScannedPages deletes them afterwards.
 */
#include "movrafax/send_wizard/scan_sheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>

#include "client/common/date_time.h"
#include "client/common/lang_qt.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/tiff_property_form.h"
#include "movrafax/library_binding.h"
#include "movrafax/send_wizard/scan_settings.h"
#include "movrafax/state_records.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/paths/data_folders.h"

namespace movrafax {

using kx::LangText;
using kx::lsCommon;
using kx::lsMovraFax;

namespace {

// LoadScanSettings and SaveScanSettings share this section, so a key renamed in one has to be
// renamed in the other.
constexpr const char* kSection = "Scanner";

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

std::string TempFolder() { return platform::SubfolderPath(kx::DataPath, platform::kTempFolderName); }

// A written file under a temporary name in its folder, renamed over the target: a reader never
// sees half a document.
std::string TemporaryNameOf(const std::string& target) {
  // Staying in the target's folder keeps both names on one file system, which a plain rename
  // needs.
  return kx::ExtractFilePath(target) + ".writing-" + kx::ExtractFileName(target);
}

// On failure the temporary file is removed and the target is left to the caller to report. The
// error code overload of remove keeps a failed clean-up from throwing.
bool MoveIntoPlace(const std::string& temporary, const std::string& target) {
  if (std::rename(temporary.c_str(), target.c_str()) == 0) return true;
  std::error_code ignored;
  std::filesystem::remove(temporary, ignored);
  return false;
}

// Wraps the scanned rows in a QImage without converting them. Depths of 1 and 8 bits have their
// own formats; any other depth is read as three bytes a pixel in red-green-blue order.
QImage ImageOf(const platform::ScannedImage& image) {
  QImage::Format format = image.bitsPerPixel == 1   ? QImage::Format_Mono
                          : image.bitsPerPixel == 8 ? QImage::Format_Grayscale8
                                                    : QImage::Format_RGB888;
  QImage view(image.rows.data(), image.width, image.height, image.RowBytes(), format);
  // A zero bit is white paper and a one bit is black ink, the same meaning SaveScanPage gives its
  // two palette entries.
  if (image.bitsPerPixel == 1) view.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  // A QImage built over foreign memory doesn't own it, and the page's rows are freed once
  // OnScanImage is done. The deep copy gives the result its own pixels.
  return view.copy();
}

}  // namespace

// The preview box: the page shown, or an empty sunken frame.
class TScanPreview : public QWidget {
 public:
  // MakePreview takes this fixed size for its pictures, so they are painted one to one without
  // scaling.
  explicit TScanPreview(QWidget* parent) : QWidget(parent) {
    setObjectName("pbScan");
    setFixedSize(180, 240);
  }
  // Keeps its own QImage, which shares pixels by reference count, so the picture stays valid when
  // ScanBitmaps reallocates or loses the page. A null pointer brings back the empty frame.
  void Show(const QImage* image) {
    image_ = image ? *image : QImage();
    update();
  }

 protected:
  // A preview already carries its frame, drawn by MakePreview, so the frame below is painted just
  // for the empty box. The two must look alike, or the box would change when the first page
  // arrives.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (!image_.isNull()) {
      painter.drawImage(0, 0, image_);
      return;
    }
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(0, 0, width() - 1, 0);
    painter.drawLine(0, 0, 0, height() - 1);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
  }

 private:
  QImage image_;
};

// Builds the widgets, lays them out, connects them and then sets texts and states. The connections
// use clicked and activated, which Qt emits for the user's actions and not for setChecked or
// setCurrentIndex. Code that changes a control therefore calls the matching handler itself.
TScanSheet::TScanSheet(QWidget* parent) : QWidget(parent) {
  setObjectName("ScanSheet");
  auto named = [](auto* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
  };
  gbSelectScan = named(new QGroupBox(this), "gbSelectScan");
  CBxSources = named(new QComboBox(gbSelectScan), "CBxSources");
  CBxSources->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  CBxSources->setMinimumContentsLength(24);
  cbUseFeeder = named(new QCheckBox(gbSelectScan), "cbUseFeeder");
  rbScanAll = named(new QRadioButton(gbSelectScan), "rbScanAll");
  rbScanPages = named(new QRadioButton(gbSelectScan), "rbScanPages");
  udScanPages = named(new QSpinBox(gbSelectScan), "udScanPages");
  // The spin box clamps, so a stored page count of 0 becomes 1 and one of 5000 becomes 999.
  udScanPages->setRange(1, 999);
  lbScanPages = named(new QLabel(gbSelectScan), "lbScanPages");
  auto* select = new QGridLayout(gbSelectScan);
  select->addWidget(CBxSources, 0, 0, 1, 4);
  select->addWidget(cbUseFeeder, 1, 0, 1, 4, Qt::AlignLeft);
  select->addWidget(rbScanAll, 2, 0, 1, 4, Qt::AlignLeft);
  select->addWidget(rbScanPages, 3, 0);
  select->addWidget(udScanPages, 3, 1);
  select->addWidget(lbScanPages, 3, 2);
  select->setColumnStretch(3, 1);

  gbScanPar = named(new QGroupBox(this), "gbScanPar");
  cbNotOpenScanDlg = named(new QCheckBox(gbScanPar), "cbNotOpenScanDlg");
  lbRes = named(new QLabel(gbScanPar), "lbRes");
  cbDPI = named(new QComboBox(gbScanPar), "cbDPI");
  udRangeRes = named(new QSpinBox(gbScanPar), "udRangeRes");
  // Holds until a source is queried; QueryScanResolution then replaces range and step with what
  // the device offers.
  udRangeRes->setRange(10, 600);
  udRangeRes->setSingleStep(100);
  udRangeRes->setValue(kDefaultScanResolution);
  lbPallette = named(new QLabel(gbScanPar), "lbPallette");
  cbPalette = named(new QComboBox(gbScanPar), "cbPalette");
  auto* parameters = new QGridLayout(gbScanPar);
  parameters->addWidget(cbNotOpenScanDlg, 0, 0, 1, 2, Qt::AlignLeft);
  parameters->addWidget(lbRes, 1, 0);
  // The list and the up-down field share a place: a source offers one of them.
  auto* resolution = new QHBoxLayout;
  resolution->addWidget(cbDPI);
  resolution->addWidget(udRangeRes);
  resolution->addStretch(1);
  parameters->addLayout(resolution, 1, 1);
  parameters->addWidget(lbPallette, 2, 0);
  parameters->addWidget(cbPalette, 2, 1, Qt::AlignLeft);
  // Which of the two is hidden is also state: SheetResolution and QueryScanResolution read it to
  // know where the resolution is kept.
  cbDPI->hide();

  gbFormat = named(new QGroupBox(this), "gbFormat");
  btnSetFormat = named(new QPushButton(gbFormat), "btnSetFormat");
  auto* format = new QHBoxLayout(gbFormat);
  format->addWidget(btnSetFormat);
  format->addStretch(1);

  pbScan = new TScanPreview(this);
  lbViewPage = named(new QLabel(this), "lbViewPage");
  lbScanCount = named(new QLabel(this), "lbScanCount");
  btnPrevV = named(new QToolButton(this), "btnPrevV");
  btnPrevV->setArrowType(Qt::LeftArrow);
  btnNextV = named(new QToolButton(this), "btnNextV");
  btnNextV->setArrowType(Qt::RightArrow);
  btnNextScan = named(new QPushButton(this), "btnNextScan");
  btnStopScan = named(new QPushButton(this), "btnStopScan");
  btnStopScan->hide();
  btnRemove = named(new QPushButton(this), "btnRemove");

  auto* left = new QVBoxLayout;
  left->addWidget(gbSelectScan);
  left->addWidget(gbScanPar);
  left->addWidget(gbFormat);
  left->addStretch(1);
  auto* pageRow = new QHBoxLayout;
  pageRow->addWidget(btnPrevV);
  pageRow->addWidget(lbViewPage, 1, Qt::AlignCenter);
  pageRow->addWidget(btnNextV);
  auto* right = new QVBoxLayout;
  right->addWidget(pbScan, 0, Qt::AlignHCenter);
  right->addLayout(pageRow);
  right->addWidget(lbScanCount);
  right->addWidget(btnNextScan);
  right->addWidget(btnStopScan);
  right->addWidget(btnRemove);
  right->addStretch(1);
  auto* all = new QHBoxLayout(this);
  all->addLayout(left, 1);
  all->addLayout(right);

  connect(CBxSources, qOverload<int>(&QComboBox::activated), this, [this] { CBxSourcesChange(); });
  connect(cbUseFeeder, &QCheckBox::clicked, this, &TScanSheet::cbUseFeederClick);
  connect(rbScanAll, &QRadioButton::clicked, this, &TScanSheet::rbScanAllClick);
  connect(rbScanPages, &QRadioButton::clicked, this, &TScanSheet::rbScanAllClick);
  connect(cbNotOpenScanDlg, &QCheckBox::clicked, this, &TScanSheet::cbNotOpenScanDlgClick);
  connect(btnSetFormat, &QPushButton::clicked, this, &TScanSheet::btnSetFormatClick);
  connect(btnNextScan, &QPushButton::clicked, this, &TScanSheet::btnNextScanClick);
  connect(btnStopScan, &QPushButton::clicked, this, &TScanSheet::btnStopScanClick);
  connect(btnRemove, &QPushButton::clicked, this, &TScanSheet::btnRemoveClick);
  // The tag gives the direction: 1 steps forward, any other value back.
  connect(btnPrevV, &QToolButton::clicked, this, [this] { btnNextVClick(0); });
  connect(btnNextV, &QToolButton::clicked, this, [this] { btnNextVClick(1); });

  // There is no scanner window of its own: the sheet's options always hold.
  cbNotOpenScanDlg->setChecked(true);
  cbNotOpenScanDlg->setEnabled(false);
  SetLanguageTexts();
  UpdateScanControls();
}

// The worker captures this, and destroying a joinable std::thread ends the program, so the worker
// is told to stop and waited for before the members go.
TScanSheet::~TScanSheet() {
  btnStopScanClick();
  if (worker_.joinable()) worker_.join();
}

// Can run again when the language changes. The scan button, the page count and the page label
// depend on the sheet's state, so they are rebuilt from it at the end instead of getting fixed
// texts.
void TScanSheet::SetLanguageTexts() {
  gbSelectScan->setTitle(LangText("Выбор сканера", "cpdSelScan", lsMovraFax));
  cbUseFeeder->setText(LangText("Сканер с автоподачей", "csdADFScan", lsMovraFax));
  rbScanAll->setText(LangText("сканировать все", "csdScanAll", lsMovraFax));
  rbScanPages->setText(LangText("сканировать", "csdScanPages", lsMovraFax));
  lbScanPages->setText(LangText("страниц", "csdSPages", lsMovraFax));
  gbScanPar->setTitle(LangText("Параметры сканирования", "csdScanPar", lsMovraFax));
  cbNotOpenScanDlg->setText(LangText("Не открывать окно сканера", "cpdNotOpenScanDlg", lsMovraFax));
  lbRes->setText(LangText("Разрешение", "cQuality", lsMovraFax));
  lbPallette->setText(LangText("Палитра", "csdPalette", lsMovraFax));
  // Clearing the list loses the selection, so the index is carried across. In the constructor the
  // list is still empty and the index is -1, which leaves no palette chosen until LoadScanSettings
  // picks one.
  const int palette = cbPalette->currentIndex();
  cbPalette->clear();
  cbPalette->addItem(LangText("Черно-белая", "csdBWPal", lsMovraFax), 0);
  cbPalette->addItem(LangText("Градации серого", "csdGrayPal", lsMovraFax), 1);
  cbPalette->addItem(LangText("Цветная", "csdColorPal", lsMovraFax), 2);
  cbPalette->setCurrentIndex(palette);
  gbFormat->setTitle(LangText("Параметры сжатия", "csdCompPar", lsMovraFax));
  btnSetFormat->setText(LangText("Настроить", "cSetupC", lsCommon));
  btnStopScan->setText(LangText("Остановить", "csdStopScan", lsMovraFax));
  btnRemove->setText(LangText("Удалить", "cDelete", lsCommon));
  SetScanButtonCaption(HasPages());
  ShowCount();
  ShowScanPage();
}

// ---- Sources and settings -------------------------------------------------------------------

void TScanSheet::Open() {
  // Listing devices and loading settings happens once until StartRun clears the flag, so returning
  // to the sheet keeps the choices the user has made.
  if (!ScannerReady) {
    ListScannerSources();
    ScannerReady = true;
  }
  UpdateScanControls();
  ShowScanPage();
}

// The order matters. The list is filled in the order of devices_, so a list index is also a device
// index; the chosen source is then queried, and the stored settings come last because the
// resolution can be looked up or clamped only once the source's list or range is in place.
void TScanSheet::ListScannerSources() {
  devices_ = platform::ListScanners();
  CBxSources->clear();
  // Two devices of one model stay apart by their device names.
  for (const platform::ScannerDevice& device : devices_)
    CBxSources->addItem(Q(device.vendor + " " + device.model + " (" + device.name + ")"), Q(device.name));
  const int stored = CBxSources->findData(Q(kx::ReadIniString(kSection, "ScannerName", "")));
  // A stored scanner that is no longer attached gives way to the first one found; with no scanners
  // at all the selection is -1.
  CBxSources->setCurrentIndex(stored >= 0 ? stored : (CBxSources->count() > 0 ? 0 : -1));
  // Forgetting the old index makes CBxSourcesChange query the device even when the same row is
  // selected again.
  SourceIndex = -1;
  SourceUsable = false;
  CBxSourcesChange();
  LoadScanSettings();
}

// Picking the source already in use returns early, so the device isn't opened again and the
// resolution on the sheet stays.
void TScanSheet::CBxSourcesChange() {
  const int index = CBxSources->currentIndex();
  if (index == SourceIndex || index < 0 || index >= static_cast<int>(devices_.size())) {
    // Without a source nothing can be scanned.
    if (devices_.empty()) {
      btnNextScan->setEnabled(false);
      cbUseFeeder->setEnabled(false);
      // SourceUsable is already false here, so both handlers switch their dependent controls off.
      cbUseFeederClick();
      cbNotOpenScanDlgClick();
    }
    return;
  }
  // Has to be set before the query, which takes its device from SourceIndex.
  SourceIndex = index;
  QueryScanResolution();
}

// Opens the chosen device just long enough to ask for its resolutions, then shows either the list
// or the up-down field. SourceIndex must be a valid index into devices_. The device is closed
// again when the scanner pointer goes out of scope, which leaves it free for the acquisition to
// open.
void TScanSheet::QueryScanResolution() {
  // isVisible would be false for both controls while the sheet itself isn't shown; isHidden tells
  // which one was hidden on purpose.
  const bool listShown = !cbDPI->isHidden();
  // Read before the list is cleared and the range changed below, so that ChooseResolution can take
  // the user's former value into account. A list without a selection gives 0.
  const int32_t remembered = listShown ? (cbDPI->currentIndex() >= 0 ? cbDPI->currentData().toInt() : 0) : udRangeRes->value();
  SourceUsable = true;
  std::string error;
  std::unique_ptr<platform::Scanner> scanner = platform::Scanner::Open(devices_[static_cast<size_t>(SourceIndex)].name, &error);
  if (!scanner) {
    SourceUsable = false;
    btnNextScan->setEnabled(false);
  } else {
    btnNextScan->setEnabled(!IsScanning());
    const platform::ScanResolutionOffer offer = scanner->Resolution();
    const QString point = QLocale().decimalPoint();
    // ResolutionValueText writes the numbers with this separator and ChooseResolution is given the
    // same one, so the two have to agree. A locale without a decimal point falls back to a full
    // stop.
    const char separator = point.isEmpty() ? '.' : point.at(0).toLatin1();
    TResolutionOffer texts;
    texts.kind = static_cast<TResolutionOffer::Kind>(offer.kind);
    texts.minimum = ResolutionValueText(offer.minimum, separator);
    texts.maximum = ResolutionValueText(offer.maximum, separator);
    texts.step = ResolutionValueText(offer.step, separator);
    texts.values = offer.values;
    texts.current = ResolutionValueText(offer.current, separator);
    const TResolutionChoice choice = ChooseResolution(texts, remembered, separator);
    SourceUsable = choice.usable;
    cbDPI->setVisible(choice.useList);
    udRangeRes->setVisible(!choice.useList);
    cbDPI->clear();
    if (choice.useList) {
      // The number goes along as item data for SheetResolution, while the text with its " dpi"
      // ending is what the settings store and search for.
      for (int32_t value : choice.listValues) cbDPI->addItem(QString::number(value) + " dpi", value);
      cbDPI->setCurrentIndex(choice.selected);
    } else {
      // The range comes before the value, because setValue clamps to the range in force: 600 set
      // while the maximum is still 300 would end as 300.
      udRangeRes->setRange(choice.minimum, choice.maximum);
      udRangeRes->setSingleStep(choice.step);
      udRangeRes->setValue(choice.position);
    }
  }
  cbUseFeeder->setEnabled(SourceUsable);
  cbUseFeederClick();
  cbNotOpenScanDlgClick();
}

// First link of a chain: the feeder box enables the two page choices, and rbScanAllClick then
// decides on the page count. It is also called from code whenever SourceUsable or the scanning
// state changes.
void TScanSheet::cbUseFeederClick() {
  const bool on = cbUseFeeder->isChecked() && SourceUsable && !IsScanning();
  rbScanAll->setEnabled(on);
  rbScanPages->setEnabled(on);
  rbScanAllClick();
}

void TScanSheet::rbScanAllClick() {
  // Reads the enabled state that cbUseFeederClick has just set, so without a feeder the page count
  // is off even when its radio button is checked.
  const bool on = rbScanPages->isEnabled() && rbScanPages->isChecked() && SourceUsable;
  udScanPages->setEnabled(on);
  lbScanPages->setEnabled(on);
}

// Switches the resolution and palette controls together. They are off while scanning, because
// SaveScanPage still reads the resolution from the sheet for each page that arrives.
void TScanSheet::cbNotOpenScanDlgClick() {
  const bool on = cbNotOpenScanDlg->isChecked() && SourceUsable && !IsScanning();
  for (QWidget* w : std::initializer_list<QWidget*>{cbDPI, udRangeRes, lbPallette, lbRes, cbPalette}) w->setEnabled(on);
}

// Expects the source to have been queried, since what it stores into the resolution controls is
// limited by what they offer at that moment.
void TScanSheet::LoadScanSettings() {
  cbNotOpenScanDlgClick();
  // A value outside the source's range is clamped: a stored 1200 with a range of 10 to 600 shows
  // 600.
  udRangeRes->setValue(kx::ReadIniInteger(kSection, "ResolutionRange", kDefaultScanResolution));
  // The match is on the whole text, so the form "200 dpi" has to be the one QueryScanResolution
  // builds. If it isn't in the list, the first entry is taken.
  const int item = cbDPI->findText(Q(kx::ReadIniString(kSection, "ResolutionArray", "200 dpi")));
  if (item >= 0)
    cbDPI->setCurrentIndex(item);
  else if (cbDPI->count() > 0)
    cbDPI->setCurrentIndex(0);
  cbUseFeeder->setChecked(kx::ReadIniBool(kSection, "Feeder", false));
  cbUseFeeder->setEnabled(SourceUsable);
  const bool all = kx::ReadIniBool(kSection, "ScanAll", true);
  rbScanAll->setChecked(all);
  rbScanPages->setChecked(!all);
  udScanPages->setValue(kx::ReadIniInteger(kSection, "Pages", 1));
  // Runs after the check box and radio buttons have their stored values, as their dependent
  // controls are worked out from them.
  cbUseFeederClick();
  BWCompression = kx::ReadIniInteger(kSection, "CompBWFormat", 12288);
  ColourCompression = kx::ReadIniInteger(kSection, "CompCLFormat", 131072);
  ScanJPEGQuality = kx::ReadIniInteger(kSection, "JPEGQuality", 40);
  // The lookup is by item data. A stored value other than 0, 1 or 2 isn't found and leaves no
  // palette selected, in which case btnNextScanClick doesn't set the device's pixel kind.
  cbPalette->setCurrentIndex(cbPalette->findData(kx::ReadIniInteger(kSection, "Palette", 0)));
}

void TScanSheet::SaveScanSettings() {
  // A form whose scanner was never set up holds no choice of the user's: it writes nothing, so
  // the stored scanner and settings stay.
  if (CBxSources->count() == 0 && !ScannerReady) return;
  // With no scanner attached the current data is empty, and the stored name is kept for the next
  // time the device is there.
  if (!CBxSources->currentData().toString().isEmpty())
    kx::WriteIniStringIfChanged(kSection, "ScannerName", S(CBxSources->currentData().toString()));
  kx::WriteIniBoolIfChanged(kSection, "NotOpenDialog", cbNotOpenScanDlg->isChecked());
  kx::WriteIniIntIfChanged(kSection, "ResolutionRange", static_cast<int16_t>(udRangeRes->value()));
  // An empty list has nothing to store, so the earlier entry remains for sources that offer one.
  if (cbDPI->currentIndex() >= 0) kx::WriteIniStringIfChanged(kSection, "ResolutionArray", S(cbDPI->currentText()));
  kx::WriteIniBoolIfChanged(kSection, "Feeder", cbUseFeeder->isChecked());
  kx::WriteIniBoolIfChanged(kSection, "ScanAll", rbScanAll->isChecked());
  kx::WriteIniIntIfChanged(kSection, "Pages", static_cast<int16_t>(udScanPages->value()));
  kx::WriteIniIntIfChanged(kSection, "CompBWFormat", BWCompression);
  kx::WriteIniIntIfChanged(kSection, "CompCLFormat", ColourCompression);
  kx::WriteIniIntIfChanged(kSection, "JPEGQuality", ScanJPEGQuality);
  if (cbPalette->currentIndex() >= 0) kx::WriteIniIntIfChanged(kSection, "Palette", cbPalette->currentData().toInt());
}

void TScanSheet::SetScanButtonCaption(bool next) {
  btnNextScan->setText(next ? LangText("Следующая страница", "csdScanNext", lsMovraFax)
                            : LangText("Сканировать", "cScan", lsMovraFax));
}

// The dialog works on copies, so cancelling changes nothing. Accepted values stay in the members,
// where the next pages and the joined document use them, and reach the settings through
// SaveScanSettings.
void TScanSheet::btnSetFormatClick() {
  kx::TTIFFPropertyForm form(this);
  form.Quality = ScanJPEGQuality;
  form.BWFormat = BWCompression;
  form.ColorFormat = ColourCompression;
  form.NoCIELab = false;
  if (form.exec() != QDialog::Accepted) return;
  ScanJPEGQuality = form.Quality;
  BWCompression = form.BWFormat;
  ColourCompression = form.ColorFormat;
}

// Gives 0 when the list is in use but has no selection. btnNextScanClick replaces that with the
// default, while SaveScanPage hands it on to ScanPageSize as it is.
int32_t TScanSheet::SheetResolution() const {
  if (!cbDPI->isHidden()) return cbDPI->currentIndex() >= 0 ? cbDPI->currentData().toInt() : 0;
  return udRangeRes->value();
}

// ---- Acquisition --------------------------------------------------------------------------------

void TScanSheet::btnNextScanClick() {
  // Assigning to a std::thread that is still joinable ends the program, so a second start must be
  // refused until ScanFinished or ClearScannedPages has joined the first.
  if (IsScanning() || SourceIndex < 0 || SourceIndex >= static_cast<int>(devices_.size())) return;
  // Everything the worker needs is read from the widgets here and captured by value, because
  // widgets may be used on the form's thread alone.
  const std::string device = devices_[static_cast<size_t>(SourceIndex)].name;
  int32_t resolution = SheetResolution();
  if (resolution <= 0) resolution = kDefaultScanResolution;
  const bool setPixelKind = cbNotOpenScanDlg->isChecked() && cbPalette->currentIndex() >= 0;
  const auto kind = static_cast<platform::ScanPixelKind>(cbPalette->currentIndex() >= 0 ? cbPalette->currentData().toInt() : 0);
  const bool feeder = cbUseFeeder->isChecked();
  const bool scanAll = rbScanAll->isChecked();
  const int32_t pages = udScanPages->value();
  ScanImageCount = 0;
  // An earlier stop, or a clearing of the pages, leaves the flag set; without this reset the new
  // worker would quit before its first page.
  stopRequested_ = false;
  // Undone by whichever of ScanFinished and ClearScannedPages joins the worker, so that each
  // override is matched by one restore.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The device is read on a worker; each page and the end come back to this thread queued.
  worker_ = std::thread([this, device, resolution, setPixelKind, kind, feeder, scanAll, pages] {
    std::string error;
    int count = 0;
    // Stays as it is when the device can't be opened, so ScanFinished reports that as a failure
    // with the text put together below.
    platform::ScanStatus status = platform::ScanStatus::kFailed;
    std::unique_ptr<platform::Scanner> scanner = platform::Scanner::Open(device, &error);
    if (scanner) {
      {
        // From here a stop can reach the device. A stop that came earlier found no device to
        // cancel, but it set the flag, which the loop tests before its first read.
        std::lock_guard<std::mutex> guard(scannerLock_);
        scanning_ = scanner.get();
      }
      scanner->SetResolution(resolution);
      if (setPixelKind) scanner->SetPixelKind(kind);
      // A device without a feeder gives a page at every start: it takes one page a press.
      bool feeding = false;
      if (feeder)
        feeding = scanner->SetFeeder(true);
      else
        scanner->SetFeeder(false);
      for (;;) {
        if (stopRequested_) {
          status = platform::ScanStatus::kCancelled;
          break;
        }
        // A fresh page for each pass, since the form's thread may still be saving the one before.
        // The shared pointer travels with the queued call and keeps the page alive after the loop
        // has moved on.
        auto image = std::make_shared<platform::ScannedImage>();
        status = scanner->ReadPage(image.get(), &error);
        if (status != platform::ScanStatus::kPage) break;
        ++count;
        // Queued calls run in the order they were posted, so pages arrive in sequence and before
        // ScanFinished. A blocking call would deadlock with the joins on the form's thread.
        QMetaObject::invokeMethod(this, [this, image] { OnScanImage(*image); }, Qt::QueuedConnection);
        // Leaves the status at kPage, which ScanFinished treats as a normal end without a message.
        if (StopAfterImage(count, feeding, scanAll, pages)) break;
      }
      {
        // Withdrawn under the lock before the device is destroyed, so a stop that holds the lock
        // can't call Cancel on a scanner that is gone.
        std::lock_guard<std::mutex> guard(scannerLock_);
        scanning_ = nullptr;
      }
      scanner.reset();
    } else {
      error = kx::GetLangConst("Сканер недоступен", "csdScanOpenError", lsMovraFax) + ": " + device + " (" + error + ")";
    }
    QMetaObject::invokeMethod(this, [this, status, error, count] { ScanFinished(status, error, count); },
                              Qt::QueuedConnection);
  });
  // Comes after worker_ is assigned: IsScanning is true by then and the stop button takes the
  // place of the scan button.
  UpdateScanControls();
  if (OnChanged) OnChanged();
}

// The flag goes up before the cancel, so both cases are covered: a worker between pages sees the
// flag, and one inside ReadPage is interrupted by Cancel. With no acquisition running, nothing is
// cancelled and the flag is reset by the next start.
void TScanSheet::btnStopScanClick() {
  stopRequested_ = true;
  std::lock_guard<std::mutex> guard(scannerLock_);
  if (scanning_) scanning_->Cancel();
}

void TScanSheet::OnScanImage(const platform::ScannedImage& image) {
  // A page still queued when the pages were cleared belongs to no run.
  if (!IsScanning() || image.width <= 0 || image.height <= 0) return;
  // The file comes first and the preview is added only after it is written; otherwise ScanBitmaps
  // would hold a page that ScanFiles lacks and the indexes would no longer match.
  if (!SaveScanPage(image)) {
    // A page that cannot be written ends the acquisition; the pages written stay.
    btnStopScanClick();
    return;
  }
  ScanBitmaps.push_back(MakePreview(image));
  // The newest page is the one shown, even if the user had paged back to an earlier one.
  ScanPageIndex = static_cast<int>(ScanBitmaps.size()) - 1;
  ++ScanImageCount;
  ShowCount();
  SetScanButtonCaption(true);
  ShowScanPage();
  if (OnChanged) OnChanged();
}

// Scales the scanned rows onto a bitmap of the fax page width, has the library write it as a
// one-page file under a temporary name, and adds it to ScanFiles once it has its final name.
// ScanFiles is untouched on each failing path.
bool TScanSheet::SaveScanPage(const platform::ScannedImage& image) {
  // The library's functions are pointers that can be unset; without these two no page can be made.
  if (!Core.CreateNeedBitmap || !Core.GlueFaxsExEx) return false;
  const TScanPageSize size = ScanPageSize(image.width, image.height, image.xResolution, image.yResolution,
                                          SheetResolution(), CurrentLineBlock.FullPage);
  HBITMAP page = Core.CreateNeedBitmap(kScanPageWidth, size.pageHeight, image.bitsPerPixel, 2040, 1960);
  if (!page) return false;
  // The scanned rows as a top-down device-independent bitmap: 1 bit black on white, 256 greys,
  // or blue-green-red.
  std::vector<uint8_t> infoBytes(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
  auto* info = reinterpret_cast<BITMAPINFO*>(infoBytes.data());
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->bmiHeader.biWidth = image.width;
  // A negative height marks the rows as top-down, which is how they are stored. A positive one
  // would turn the page upside down.
  info->bmiHeader.biHeight = -image.height;
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = static_cast<uint16_t>(image.bitsPerPixel);
  auto* colours = reinterpret_cast<RGBQUAD*>(infoBytes.data() + sizeof(BITMAPINFOHEADER));
  if (image.bitsPerPixel == 1) {
    info->bmiHeader.biClrUsed = 2;
    colours[0] = RGBQUAD{255, 255, 255, 0};
    colours[1] = RGBQUAD{0, 0, 0, 0};
  } else if (image.bitsPerPixel == 8) {
    info->bmiHeader.biClrUsed = 256;
    for (int i = 0; i < 256; ++i) colours[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
  }
  std::vector<uint8_t> bgr;
  const uint8_t* rows = image.rows.data();
  if (image.bitsPerPixel == 24) {
    bgr = image.rows;
    // Exchanges red and blue, as a 24-bit bitmap expects blue first. It runs through the buffer as
    // one chain of three-byte pixels, so it relies on the row length being a multiple of three.
    // The i + 2 bound leaves an incomplete last pixel alone.
    for (size_t i = 0; i + 2 < bgr.size(); i += 3) std::swap(bgr[i], bgr[i + 2]);
    rows = bgr.data();
  }
  HDC dc = platform::CreateCompatibleDc(0);
  platform::SelectObject(dc, page);
  platform::SetStretchBltMode(dc, platform::kHalftone);
  platform::StretchDIBitsRows(dc, 0, 0, size.scaledWidth, size.scaledHeight, 0, 0, image.width, image.height, rows,
                              image.RowBytes(), info, platform::kSrcCopy);
  // The context is needed for the stretch alone; the page bitmap lives on until the library has
  // written it.
  platform::DeleteDc(dc);

  // Numbers follow the last page and not the count. With pages 1, 2 and 3 and page 2 removed, the
  // count would give 3 and overwrite a page still in use; the last number gives 4.
  const int32_t n = ScanFiles.empty() ? 1 : ScanFiles.back().number + 1;
  platform::MakeMissingFolders(TempFolder());
  const std::string path = ScanPageFileName(TempFolder(), n);
  const std::string temporary = TemporaryNameOf(path);
  std::error_code ignored;
  // A leftover from an interrupted write would make the FileExists test below succeed although
  // nothing was written this time.
  std::filesystem::remove(temporary, ignored);
  // The library is given no count; the zero handle ends the list.
  const HBITMAP list[] = {page, 0};
  const int32_t result = Core.GlueFaxsExEx(temporary.c_str(), list, nullptr, nullptr, nullptr, nullptr, 0,
                                           ScanPageOptions(BWCompression, ColourCompression, ScanJPEGQuality), nullptr);
  // Freed before the result is looked at, so success and failure both release it.
  platform::DeleteBitmap(page);
  // The low 16 bits hold the error, zero meaning none; a result of 0x10000 therefore passes. The
  // file must also exist, and the rename is tried only when both tests hold.
  if ((result & 0xFFFF) != 0 || !kx::FileExists(temporary) || !MoveIntoPlace(temporary, path)) {
    std::filesystem::remove(temporary, ignored);
    kx::ShowErrorMsg(kx::GetLangConst("Ошибка записи файла", "ErWrite", lsMovraFax) + ": " + path + " (" + std::to_string(result & 0xFFFF) + ")");
    return false;
  }
  ScanFiles.push_back({path, n});
  return true;
}

// Draws a picture the size of the preview box: a sunken frame one pixel wide, with the page scaled
// to fit inside it from the top left corner.
QImage TScanSheet::MakePreview(const platform::ScannedImage& image) const {
  const QSize box = pbScan->size();
  QImage preview(box, QImage::Format_RGB32);
  preview.fill(palette().color(QPalette::Button));
  QPainter painter(&preview);
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawLine(0, 0, box.width() - 1, 0);
  painter.drawLine(0, 0, 0, box.height() - 1);
  painter.setPen(palette().color(QPalette::Light));
  painter.drawLine(box.width() - 1, 0, box.width() - 1, box.height() - 1);
  painter.drawLine(0, box.height() - 1, box.width() - 1, box.height() - 1);
  // The smaller ratio keeps the whole page inside the frame. In the 180 by 240 box a page of 712
  // by 900 has ratios 178/712 = 0.25 and 238/900 = 0.264, so it is drawn at 178 by 225.
  const double factor = std::min(double(box.width() - 2) / image.width, double(box.height() - 2) / image.height);
  // Rounding down can reach zero on a very long, narrow page: 10000 by 20 has the factor 0.0178
  // and a height of 0.36. One pixel is the least, as scaling to an empty size gives a null image.
  const QSize scaled(std::max(1, int(image.width * factor)), std::max(1, int(image.height * factor)));
  painter.drawImage(1, 1, ImageOf(image).scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  return preview;
}

void TScanSheet::ScanFinished(platform::ScanStatus status, const std::string& error, int pages) {
  // Clearing the pages has ended this acquisition already.
  if (!worker_.joinable()) return;
  // The worker posts this call as its last act, so the wait is short. IsScanning turns false here,
  // which is why the controls are updated and OnChanged is called afterwards.
  worker_.join();
  QApplication::restoreOverrideCursor();
  ScanImageCount = 0;
  UpdateScanControls();
  if (OnChanged) OnChanged();
  // Counts all page files on the sheet, including those of earlier acquisitions, whereas the pages
  // parameter is what this worker delivered.
  const std::string kept = std::to_string(ScanFiles.size());
  switch (status) {
    case platform::ScanStatus::kPage:
      break;
    case platform::ScanStatus::kNoDocuments:
      // An empty feeder after at least one page is the ordinary end of a stack and needs no
      // message.
      if (pages == 0) kx::ShowInfoMsg(kx::GetLangConst("В устройстве автоподачи нет документов", "csdScanNoDocs", lsMovraFax));
      break;
    case platform::ScanStatus::kCancelled:
      kx::ShowInfoMsg(kx::GetLangConst("Сканирование остановлено. Страниц сохранено", "csdScanStopped", lsMovraFax) + ": " + kept);
      break;
    case platform::ScanStatus::kFailed:
      // A device that fails keeps the pages already written, and says so.
      kx::ShowErrorMsg(kx::GetLangConst("Ошибка сканера", "csdScanError", lsMovraFax) + ": " + error + "\n" +
                       kx::GetLangConst("Страниц сохранено", "csdScanKept", lsMovraFax) + ": " + kept);
      break;
  }
  activateWindow();
}

// Derives the state of the controls from IsScanning, SourceUsable and HasPages, so it has to be
// called after any of these changes. The two handlers called in it pass the same state on to the
// controls that depend on them.
void TScanSheet::UpdateScanControls() {
  const bool scanning = IsScanning();
  btnStopScan->setVisible(scanning);
  btnNextScan->setVisible(!scanning);
  btnNextScan->setEnabled(!scanning && SourceUsable);
  CBxSources->setEnabled(!scanning);
  btnSetFormat->setEnabled(!scanning);
  cbUseFeeder->setEnabled(!scanning && SourceUsable);
  cbUseFeederClick();
  cbNotOpenScanDlgClick();
  btnRemove->setEnabled(!scanning && HasPages());
  UpdateScanNavigation();
}

// ---- Pages --------------------------------------------------------------------------------------

void TScanSheet::ShowCount() {
  lbScanCount->setText(LangText("Отсканировано страниц", "csdScanCount", lsMovraFax) + ": " +
                       QString::number(ScanFiles.size()));
}

// An index outside the previews, as after the last page was removed, shows the empty frame and
// page 0. Otherwise the label counts from 1, so index 0 reads as page 1.
void TScanSheet::ShowScanPage() {
  const bool shown = ScanPageIndex >= 0 && ScanPageIndex < static_cast<int>(ScanBitmaps.size());
  pbScan->Show(shown ? &ScanBitmaps[static_cast<size_t>(ScanPageIndex)] : nullptr);
  lbViewPage->setText(LangText("Страница", "csdViewPage", lsMovraFax) + " " +
                      QString::number(shown ? ScanPageIndex + 1 : 0));
  UpdateScanNavigation();
}

void TScanSheet::UpdateScanNavigation() {
  // With three pages and index 2 the forward button is off and the back button on. Without pages
  // both are off, for an index of 0 as well as -1.
  btnNextV->setEnabled(ScanPageIndex + 1 < static_cast<int>(ScanBitmaps.size()));
  btnPrevV->setEnabled(ScanPageIndex > 0);
}

void TScanSheet::btnNextVClick(int tag) {
  ScanPageIndex += tag == 1 ? 1 : -1;
  // For an empty list the size less one is -1, and std::clamp is undefined when its upper bound
  // lies below the lower; the inner max keeps the bound at 0.
  ScanPageIndex = std::clamp(ScanPageIndex, 0, std::max(0, static_cast<int>(ScanBitmaps.size()) - 1));
  ShowScanPage();
}

// Takes the shown page out of both lists and deletes its file. Refused while scanning, so pages
// aren't removed while new ones are being added.
void TScanSheet::btnRemoveClick() {
  if (!HasPages() || IsScanning()) return;
  if (kx::AskYesNo(kx::GetLangConst("Удалить текущую страницу?", "csdRemovePage", lsMovraFax)) != kx::mrYes) return;
  const auto at = static_cast<size_t>(std::clamp(ScanPageIndex, 0, static_cast<int>(ScanFiles.size()) - 1));
  std::error_code ignored;
  std::filesystem::remove(ScanFiles[at].path, ignored);
  // Both lists lose the same index, which keeps each preview beside its own file.
  ScanBitmaps.erase(ScanBitmaps.begin() + static_cast<std::ptrdiff_t>(at));
  ScanFiles.erase(ScanFiles.begin() + static_cast<std::ptrdiff_t>(at));
  btnRemove->setEnabled(HasPages());
  // The view goes to the last page and not to the neighbour: removing the first of three shows
  // page 2 of the two left. When none is left the index is -1, which ShowScanPage treats as no
  // page.
  ScanPageIndex = static_cast<int>(ScanBitmaps.size()) - 1;
  ShowCount();
  SetScanButtonCaption(HasPages());
  ShowScanPage();
  if (OnChanged) OnChanged();
}

// Has the library join the page files in list order into one file, written under a temporary name
// first. The page files stay, so a failed join can be tried again; ClearScannedPages removes them.
std::string TScanSheet::GlueScannedPages() {
  if (ScanFiles.empty() || !Core.GlueFaxsExEx) return {};
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The date picture is a setting: separators in it stay out of the path.
  std::string date = kx::FormatDateTime(kx::ReadIniString("Send", "DateFormat", "yyyy-mm-dd"), kx::Now());
  // A result shaped like dd/mm/yyyy becomes dd-mm-yyyy; left alone, the slashes would be read as
  // folders in the target path.
  for (char& c : date)
    if (c == '/' || c == '\\') c = '-';
  platform::MakeMissingFolders(CurrentLineBlock.SendPath);
  const std::string target = MakeScanFileName(CurrentLineBlock.SendPath, date);
  const std::string temporary = TemporaryNameOf(target);
  // Holds pointers into the strings of ScanFiles, so that list must not change before the library
  // returns. The null pointer marks the end.
  std::vector<const char*> list;
  for (const TScanFile& file : ScanFiles) list.push_back(file.path.c_str());
  list.push_back(nullptr);
  const int32_t result = Core.GlueFaxsExEx(temporary.c_str(), list.data(), nullptr, nullptr, nullptr, nullptr, 0,
                                           ScanJoinOptions(BWCompression, ColourCompression, ScanJPEGQuality), nullptr);
  // The tests stop at the first failure, so an existing target is replaced only by a file the
  // library reported as written and that is really there.
  const bool written = (result & 0xFFFF) == 0 && kx::FileExists(temporary) && MoveIntoPlace(temporary, target);
  // Restored before the error message, so the user doesn't face a dialog under the wait cursor.
  QApplication::restoreOverrideCursor();
  if (!written) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    kx::ShowErrorMsg(kx::GetLangConst("Ошибка записи файла", "ErWrite", lsMovraFax) + ": " + target + " (" + std::to_string(result & 0xFFFF) + ")");
    return {};
  }
  return target;
}

// Also ends a running acquisition. The worker is stopped and joined first; page calls still queued
// then find IsScanning false and drop their page, so no file appears after the deletion below.
void TScanSheet::ClearScannedPages() {
  btnStopScanClick();
  if (worker_.joinable()) {
    worker_.join();
    // Only a joined worker had set the wait cursor; restoring it without one would upset the
    // pairing with setOverrideCursor.
    QApplication::restoreOverrideCursor();
  }
  std::error_code ignored;
  for (const TScanFile& file : ScanFiles) std::filesystem::remove(file.path, ignored);
  ScanFiles.clear();
  ScanBitmaps.clear();
  ScanPageIndex = 0;
  ShowCount();
  SetScanButtonCaption(false);
  // Follows the emptying of the lists and the join, since the remove and stop buttons are set from
  // both.
  UpdateScanControls();
  ShowScanPage();
}

}  // namespace movrafax
