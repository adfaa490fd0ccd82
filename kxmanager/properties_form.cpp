/*
 * Turns the facts about a fax document into display text and shows them in a dialog of label
 * pairs. PageCodingClass finds the compression number that PropertyValues takes as an argument,
 * PropertyValues formats the texts without touching any widget, and Show copies them into the
 * labels the constructor built. Until Show is called, the value labels read "unknown".
 */
#include "kxmanager/properties_form.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/common/file_kinds.h"
#include "client/common/lang_qt.h"
#include "client/common/paths.h"
#include "kxmanager/manager_libraries.h"

namespace kxmanager {

using kx::LangText;
using kx::lsManager;

// Pure formatting, with integer arithmetic throughout, so fractions are cut off and not rounded.
TPropertyValues PropertyValues(const TKXDocInfo& doc, int32_t compression, const std::string& fileTime) {
  // The position in the table is the coding class, so the order must not change; entry 0 also
  // serves values outside 1 to 6. Class 3 shows "CCITTFAX3", class 9 "unknown".
  static const char* const kCodings[] = {"unknown", "PACKBITS", "LZW", "CCITTFAX3", "CCITTFAX3 2D", "JPEG (CIElab)",
                                         "JPEG (YCbCr)"};
  TPropertyValues v;
  v.FileSize = std::to_string(doc.FileSizeKb) + " Kb";
  v.Date = fileTime;
  v.PageCount = std::to_string(doc.PageCount);
  v.ViewPageNum = std::to_string(doc.CurrentPage);
  // Without fine resolution the stored height is halved for display: 2200 lines are shown as 1100.
  const int32_t height = doc.FineResolution ? doc.PageHeight : doc.PageHeight / 2;
  v.Size = std::to_string(doc.PageWidth) + "x" + std::to_string(height) + " pixels";
  // The resolutions come in tenths of a dpi: 2040 is shown as 204, and 979 as 97.
  v.Dimension = std::to_string(doc.DpiX10 / 10) + "x" + std::to_string(doc.DpiY10 / 10) + " dpi";
  v.Comp = kCodings[compression >= 1 && compression <= 6 ? compression : 0];
  v.Color = std::to_string(doc.BitsPerPixel) + " bit";
  return v;
}

int32_t PageCodingClass(const std::string& path, int32_t page) {
  if (kx::HasExtension(path, ".kxf")) return 3;
  FaxPageInfo info{};
  const bool pdf = kx::HasExtension(path, ".pdf");
  auto* read = pdf ? Exports.GetPdfPageInfo : Exports.GetTiffPageInfo;
  // The reader pointer may be null, and bit 0x8000 in its answer means the page could not be read.
  // Both give 0, which PropertyValues shows as unknown.
  if (!read || (read(path.c_str(), &info, page) & 0x8000)) return 0;
  return info.codingClass;
}

TPropertiesForm::TPropertiesForm(QWidget* parent) : QDialog(parent) {
  setObjectName("PropertiesForm");
  setWindowTitle(LangText("Свойства", "cFaxOptions", lsManager));
  QFont font(QString::fromStdString(kx::GetUIFontName()));
  setFont(font);
  auto* layout = new QVBoxLayout(this);
  // Adds a titled box to the dialog's column and returns the form layout inside it, which row then
  // fills. Boxes appear in the order of the calls.
  auto group = [&](const char* name, const QString& title) {
    auto* box = new QGroupBox(title, this);
    box->setObjectName(name);
    layout->addWidget(box);
    return new QFormLayout(box);
  };
  // Makes one caption and value pair and returns only the value label, since the caption does not
  // change after this. Both get object names, by which they can be found with findChild.
  auto row = [&](QFormLayout* form, const char* labelName, const QString& caption, const char* valueName) {
    auto* label = new QLabel(caption + ":", this);
    label->setObjectName(labelName);
    auto* value = new QLabel("unknown", this);
    value->setObjectName(valueName);
    form->addRow(label, value);
    return value;
  };
  QFormLayout* doc = group("DocPropGroupBox", LangText("Свойства факса", "cDocProperties", lsManager));
  FileSizeValueLabel = row(doc, "FileSizeLabel", LangText("Размер", "cflSize", lsManager), "FileSizeValueLabel");
  DateValueLabel = row(doc, "DateLabel", LangText("Дата изменения", "cModifDate", lsManager), "DateValueLabel");
  PageCountValueLabel =
      row(doc, "PageCountLabel", LangText("Количество страниц", "cPageCountCaption", lsManager), "PageCountValueLabel");
  QFormLayout* page = group("PagePropGroupBox", LangText("Свойства страницы", "cPageProperties", lsManager));
  ViewPageNumValueLabel = row(page, "ViewPageNumLabel", LangText("Текущая страница", "cCurrentNumCaption", lsManager),
                              "ViewPageNumValueLabel");
  SizeValueLabel = row(page, "SizeLabel", LangText("Размер", "cflSize", lsManager), "SizeValueLabel");
  DimensionValueLabel =
      row(page, "DimensionLabel", LangText("Разрешение", "cQuality", kx::lsMovraFax), "DimensionValueLabel");
  CompValueLabel = row(page, "CompLabel", LangText("Сжатие", "cCompress", lsManager), "CompValueLabel");
  ColorValueLabel = row(page, "ColorLabel", LangText("Глубина цвета", "cColorDepth", lsManager), "ColorValueLabel");
  auto* ok = new QPushButton(LangText("OK", "cOK", kx::lsCommon), this);
  ok->setObjectName("OkBtn");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(ok, 0, Qt::AlignRight);
}

// Only sets the texts. It is not QWidget::show, from which it differs by the capital letter, so
// the dialog still has to be opened separately. Calling it again replaces the earlier values.
void TPropertiesForm::Show(const TPropertyValues& v) {
  FileSizeValueLabel->setText(QString::fromStdString(v.FileSize));
  DateValueLabel->setText(QString::fromStdString(v.Date));
  PageCountValueLabel->setText(QString::fromStdString(v.PageCount));
  ViewPageNumValueLabel->setText(QString::fromStdString(v.ViewPageNum));
  SizeValueLabel->setText(QString::fromStdString(v.Size));
  DimensionValueLabel->setText(QString::fromStdString(v.Dimension));
  CompValueLabel->setText(QString::fromStdString(v.Comp));
  ColorValueLabel->setText(QString::fromStdString(v.Color));
}

}  // namespace kxmanager
