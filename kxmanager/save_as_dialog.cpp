/*
 * Embeds a Qt file chooser beside a page panel and turns the user's input into Choice. The
 * constructor fixes the list of types and builds one name filter for each, and the chooser's
 * signals then drive the rest: a new filter refreshes the panel, a chosen file goes to Confirm,
 * and a cancel rejects the dialog. Compression and quality do not pass through members:
 * OptionsClick stores them in the [View] settings and Confirm reads them back from there.
 * UpdatePagePanel is the one place that decides which controls are usable, so it runs after each
 * change of type, page choice or range.
 */
#include "kxmanager/save_as_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "client/common/lang_qt.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "kxmanager/export_property_forms.h"
#include "kxmanager/gif_writer.h"

namespace kxmanager {

using kx::LangText;
using kx::lsManager;
using kx::lsMovraFax;

namespace {

// One filter line, the type's title followed by its mask in brackets. SelectedType finds a type by
// this text, so two types of one list must not give the same line. PNG has no case of its own and
// takes the default.
QString FilterText(int32_t type, int mode) {
  const QString mask = " (*." + QString::fromStdString(ExportExtension(type)) + ")";
  switch (type) {
    case etTIF:
      return (mode == 2 ? LangText("Формат TIFF (без сжатия)", "cExtMenu1", lsManager)
                        : LangText("Формат TIFF", "cTIFFFormat", lsManager)) + mask;
    case etKXC: return LangText("Шаблон титульного листа", "cNewCoverPage", lsManager) + " KXC" + mask;
    case etPDF: return LangText("Формат PDF", "cPDFFormat", lsManager) + mask;
    case etBMP: return LangText("Формат BMP", "cExtMenu4", lsManager) + mask;
    case etPCX: return LangText("Формат PCX", "cExtMenu0", lsManager) + mask;
    case etJPG: return LangText("Формат JPEG", "cExtMenu7", lsManager) + mask;
    case etGIF: return LangText("Формат GIF", "cExtMenu8", lsManager) + mask;
    default: return LangText("Формат PNG", "cExtMenu9", lsManager) + mask;
  }
}

// The answer depends on the image plugins Qt finds at run time, so it can differ between
// installations.
bool CanWrite(const char* format) { return QImageWriter::supportedImageFormats().contains(format); }

}  // namespace

// Mode 0 counts as a fragment whatever the caller passes. The page count is raised to at least 1
// before the current page is clamped to it, which relies on pageCount_ being declared before
// currentPage_: a count of 0 with page 5 becomes page 1 of 1.
TSaveAsDlg::TSaveAsDlg(QWidget* parent, int mode, const std::string& fileName, int32_t pageCount, int32_t currentPage,
                       bool fragment, const std::string& startFolder)
    : QDialog(parent),
      mode_(mode),
      fragment_(fragment || mode == 0),
      pageCount_(std::max(pageCount, 1)),
      currentPage_(std::clamp(currentPage, 1, pageCount_)) {
  setObjectName("SaveAsDlg");
  setWindowTitle(LangText("Сохранить как...", "cSaveAs", kx::lsCommon));
  // The order of types_ is also the order of the filters, and SelectType and SelectedType convert
  // between the two by position. Each branch leaves at least one type, which SelectedType needs
  // for its fallback.
  if (mode == 0) {
    types_ = {etBMP};
  } else if (mode == 2) {
    types_ = {etTIF, etBMP, etPCX};
  } else {
    types_ = {etTIF, etKXC, etPDF, etBMP, etPCX};
    // Pictures the writers here can make; a type without one is not offered.
    if (CanWrite("jpeg")) types_.push_back(etJPG);
    if (GifWriterAvailable()) types_.push_back(etGIF);
    if (CanWrite("png")) types_.push_back(etPNG);
  }
  auto* row = new QHBoxLayout(this);
  FileDialog = new QFileDialog(this);
  FileDialog->setObjectName("FileDialog");
  // A QFileDialog is a window of its own by default; the plain widget flag lets it sit in this
  // dialog's layout. That works only with Qt's own dialog, hence the option set next.
  FileDialog->setWindowFlags(Qt::Widget);
  FileDialog->setOption(QFileDialog::DontUseNativeDialog, true);
  // The chooser would ask about the name as typed, while Confirm still passes that name through
  // WithTypeExtension.
  FileDialog->setOption(QFileDialog::DontConfirmOverwrite, true);
  FileDialog->setAcceptMode(QFileDialog::AcceptSave);
  FileDialog->setFileMode(QFileDialog::AnyFile);
  QStringList filters;
  for (int32_t type : types_) filters << FilterText(type, mode);
  FileDialog->setNameFilters(filters);
  const std::string folder = mode == 0 ? startFolder : kx::ReadIniString("View", "LastExportPath", "");
  // Never the folder the program happened to start in: without a folder of its own, the user's home.
  FileDialog->setDirectory(!folder.empty() && kx::FolderExists(folder) ? QString::fromStdString(folder) : QDir::homePath());
  FileDialog->selectFile(QString::fromStdString(fileName));
  row->addWidget(FileDialog, 1);

  auto* Panel = new QGroupBox(LangText("Страницы", "csdPages", lsMovraFax) + ":", this);
  Panel->setObjectName("PagePanel");
  auto* grid = new QGridLayout(Panel);
  rbAll = new QRadioButton(LangText("Все", "csdPage0", lsMovraFax), Panel);
  rbAll->setObjectName("rbAll");
  rbCurrent = new QRadioButton(LangText("Текущая", "crbCurrent", lsManager), Panel);
  rbCurrent->setObjectName("rbCurrent");
  rbSelected = new QRadioButton(LangText("Выбранные", "crbSelected", lsManager), Panel);
  rbSelected->setObjectName("rbSelected");
  seFrom = new QSpinBox(Panel);
  seFrom->setObjectName("seFrom");
  seTo = new QSpinBox(Panel);
  seTo->setObjectName("seTo");
  for (QSpinBox* box : {seFrom, seTo}) {
    // The range has to come before the value: a spin box starts with 0 to 99 and would cut page
    // 150 down to 99.
    box->setRange(1, pageCount_);
    box->setValue(currentPage_);
  }
  cbExtractPage = new QCheckBox(LangText("Разбить на страницы", "cExtractPage", lsManager), Panel);
  cbExtractPage->setObjectName("cbExtractPage");
  grid->addWidget(rbAll, 0, 0, 1, 4);
  grid->addWidget(rbCurrent, 1, 0, 1, 4);
  grid->addWidget(rbSelected, 2, 0, 1, 4);
  grid->addWidget(new QLabel(LangText("от", "csdFromPage", lsMovraFax), Panel), 3, 0);
  grid->addWidget(seFrom, 3, 1);
  grid->addWidget(new QLabel(LangText("до", "csdToPage", lsMovraFax), Panel), 3, 2);
  grid->addWidget(seTo, 3, 3);
  grid->addWidget(cbExtractPage, 4, 0, 1, 4);
  grid->setRowStretch(5, 1);
  btnOptions = new QPushButton(LangText("Параметры", "cParam", kx::lsCommon), Panel);
  btnOptions->setObjectName("btnOptions");
  grid->addWidget(btnOptions, 6, 0, 1, 4);
  connect(btnOptions, &QPushButton::clicked, this, [this] { OptionsClick(); });
  row->addWidget(Panel);
  (pageCount_ >= 2 && !fragment_ ? rbAll : rbCurrent)->setChecked(true);
  cbExtractPage->setChecked(kx::ReadIniBool("View", "PageCheckBox", false));

  // Connected only after the first button was checked, so building the panel does not trigger
  // updates. A change of choice toggles two buttons and so runs the update twice, which does no
  // harm because it works from the current state alone.
  for (QRadioButton* b : {rbAll, rbCurrent, rbSelected}) connect(b, &QRadioButton::toggled, this, [this] { UpdatePagePanel(); });
  // From never above to.
  connect(seFrom, &QSpinBox::valueChanged, this, [this](int from) {
    if (seTo->value() < from) seTo->setValue(from);
    UpdatePagePanel();
  });
  // With 3 to 5 shown, setting the end to 2 pulls the start down to 2. That fires the other
  // handler, which finds the end no lower than the start and moves nothing, so the two do not
  // chase each other.
  connect(seTo, &QSpinBox::valueChanged, this, [this](int to) {
    if (seFrom->value() > to) seFrom->setValue(to);
    UpdatePagePanel();
  });
  connect(FileDialog, &QFileDialog::filterSelected, this, [this] { UpdatePagePanel(); });
  // The chooser's own buttons act for the whole dialog: its save leads to Confirm, which accepts,
  // and its cancel rejects.
  connect(FileDialog, &QFileDialog::fileSelected, this, [this](const QString& file) { Confirm(file.toStdString()); });
  connect(FileDialog, &QFileDialog::rejected, this, &QDialog::reject);
  // Only the full list remembers its type. A stored type that is not offered now, such as a
  // picture format without a writer, leaves the first filter selected.
  if (mode == 1) {
    const int last = kx::ReadIniInteger("View", "LastType", 3);
    SelectType(last);
  }
  UpdatePagePanel();
  resize(820, 460);
}

// A type missing from the list changes nothing but still refreshes the panel. The refresh is
// called directly because Qt's filterSelected signal reports choices made by the user, not those
// made in code.
void TSaveAsDlg::SelectType(int32_t type) {
  const auto at = std::find(types_.begin(), types_.end(), type);
  if (at != types_.end()) FileDialog->selectNameFilter(FileDialog->nameFilters()[static_cast<int>(at - types_.begin())]);
  UpdatePagePanel();
}

// Falls back to the first type when the chooser's filter text is not found in the list.
int32_t TSaveAsDlg::SelectedType() const {
  const int index = static_cast<int>(FileDialog->nameFilters().indexOf(FileDialog->selectedNameFilter()));
  return index >= 0 && index < static_cast<int>(types_.size()) ? types_[index] : types_.front();
}

// Safe to enter again from its own changes: checking a button or setting a spin box fires signals
// that call it once more, and the inner call finds the value already set, so no further signal
// follows.
void TSaveAsDlg::UpdatePagePanel() {
  const int32_t type = SelectedType();
  const bool several = pageCount_ >= 2 && type != etKXC && !fragment_;
  rbAll->setEnabled(several);
  rbCurrent->setEnabled(several);
  rbSelected->setEnabled(several);
  // When there is no choice of pages, the current page is forced before the buttons' state is used
  // below. The button stays checked though disabled, and Confirm reads it that way.
  if (!several && !rbCurrent->isChecked()) rbCurrent->setChecked(true);
  // A template has one page: the current one.
  if (type == etKXC) {
    seFrom->setValue(currentPage_);
    seTo->setValue(currentPage_);
  }
  seFrom->setEnabled(rbSelected->isChecked());
  seTo->setEnabled(rbSelected->isChecked());
  // Splitting needs more than one page: all pages of a longer document, or a range such as 2 to 4.
  // A range of 2 to 2 does not count.
  const bool range = rbAll->isChecked() || (rbSelected->isChecked() && seTo->value() > seFrom->value());
  cbExtractPage->setEnabled(type == etTIF && pageCount_ >= 2 && range && !fragment_);
  btnOptions->setVisible(!fragment_ && (type == etTIF || type == etJPG || type == etPDF));
}

// The property forms work on their own fields: these are filled from the settings before exec, and
// quality and formats are written back only on OK. They are stored at once, so they stay even if
// the save itself is cancelled later.
void TSaveAsDlg::OptionsClick() {
  const int32_t type = SelectedType();
  if (type == etJPG) {
    TJPEGPropertyForm form(this);
    form.Quality = kx::ReadIniInteger("View", "JPEGQuality", 75);
    if (form.exec() == QDialog::Accepted) kx::WriteIniIntIfChanged("View", "JPEGQuality", form.Quality);
    return;
  }
  if (type != etTIF && type != etPDF) return;
  const bool pdf = type == etPDF;
  // TIFF and PDF share one form but keep separate keys, so changing the quality of one leaves the
  // other as it was.
  const char* qualityKey = pdf ? "PDFQuality" : "TIFFQuality";
  const char* bwKey = pdf ? "PDFCompBWFormat" : "TIFFCompBWFormat";
  const char* colorKey = pdf ? "PDFCompCLFormat" : "TIFFCompCLFormat";
  TTIFFPropertyForm form(this);
  form.PdfMode = pdf;
  form.PageKinds = DepthFlags;
  form.Quality = kx::ReadIniInteger("View", qualityKey, 75);
  form.BWFormat = kx::ReadIniInteger("View", bwKey, pdf ? kx::kTiffPackBitsBW : kx::kTiffLzwBW);
  form.ColorFormat = kx::ReadIniInteger("View", colorKey, kx::kTiffLzwColor);
  // A fine document has nothing to convert to a TIFF; a PDF's box starts as the document is.
  form.ConvertToFine = pdf ? FineDocument : kx::ReadIniBool("View", "ConvertToFine", false);
  // For a TIFF the conversion can be chosen only while the document is not fine; for a PDF it is
  // open in both cases.
  form.ConvertEnabled = pdf || !FineDocument;
  if (form.exec() == QDialog::Accepted) {
    kx::WriteIniIntIfChanged("View", qualityKey, form.Quality);
    kx::WriteIniIntIfChanged("View", bwKey, form.BWFormat);
    kx::WriteIniIntIfChanged("View", colorKey, form.ColorFormat);
  }
  kx::WriteIniBoolIfChanged("View", "ConvertToFine", form.ConvertToFine);
}

// Fills Choice completely before accept closes the dialog, so a caller can read it as soon as exec
// returns. It may also be called directly, without the chooser's signal.
void TSaveAsDlg::Confirm(const std::string& file) {
  const int32_t type = SelectedType();
  Choice.Type = type;
  Choice.FileName = WithTypeExtension(file, type);
  if (rbAll->isChecked()) {
    Choice.FirstPage = 1;
    Choice.LastPage = pageCount_;
  } else if (rbCurrent->isChecked()) {
    Choice.FirstPage = Choice.LastPage = currentPage_;
  } else {
    Choice.FirstPage = seFrom->value();
    Choice.LastPage = seTo->value();
  }
  const bool pdf = type == etPDF;
  // Types other than JPEG and PDF read the TIFF keys, so the fields hold a value for pictures such
  // as BMP too.
  Choice.Quality = kx::ReadIniInteger("View", type == etJPG ? "JPEGQuality" : pdf ? "PDFQuality" : "TIFFQuality", 75);
  Choice.BWBits = kx::ReadIniInteger("View", pdf ? "PDFCompBWFormat" : "TIFFCompBWFormat", pdf ? 0x1000 : 0x2000);
  Choice.CLBits = kx::ReadIniInteger("View", pdf ? "PDFCompCLFormat" : "TIFFCompCLFormat", 0x20000);
  Choice.ConvertToFine = kx::ReadIniBool("View", "ConvertToFine", false);
  // A disabled box can still be ticked, for instance after changing from TIFF to BMP, so the tick
  // alone is not enough.
  Choice.OnePerPage = cbExtractPage->isEnabled() && cbExtractPage->isChecked();
  if (mode_ == 1) kx::WriteIniIntIfChanged("View", "LastType", type);
  // Saving a fragment, which includes each mode 0 save, leaves the remembered export folder alone.
  if (!fragment_) kx::WriteIniStringIfChanged("View", "LastExportPath", kx::ExtractFilePath(Choice.FileName));
  // The tick is stored even when the box is disabled, so the user's preference outlasts a save to
  // which it did not apply.
  kx::WriteIniBoolIfChanged("View", "PageCheckBox", cbExtractPage->isChecked());
  accept();
}

}  // namespace kxmanager
