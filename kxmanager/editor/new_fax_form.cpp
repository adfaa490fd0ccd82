/*
 * Lets the user set a page's height, colour kind and description. NewPageHeight holds the height
 * in dots, and the edit only shows it converted to the chosen unit, so a text has to be read back
 * in the unit it was written in. Two free functions do the conversions, and closing the dialog
 * stores the unit and the height in the ini settings.
 */
#include "kxmanager/editor/new_fax_form.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

#include "client/common/lang_qt.h"
#include "kxmanager/editor/dialog_buttons.h"
#include "client/common/main_ini.h"

namespace kxmanager {

using kx::LangText;

namespace {

constexpr double kLinesPerInch = 196;

}  // namespace

// 2338 lines show as "2338" in dots, as 11.93 in inches (with the locale's decimal sign) and as
// "303" in millimetres (302.98 rounded).
std::string PageHeightText(int lines, int unit) {
  QLocale locale;
  // A group separator would make PageHeightOfText misread or reject the number.
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  switch (unit) {
    case 1: return locale.toString(lines / kLinesPerInch, 'f', 2).toStdString();
    case 2: return std::to_string(std::lround(lines * 25.4 / kLinesPerInch));
    default: return std::to_string(lines);
  }
}

int PageHeightOfText(const std::string& text, int unit) {
  QString t = QString::fromStdString(text).trimmed();
  t.replace(',', '.');
  bool ok = false;
  const double value = t.toDouble(&ok);
  switch (unit) {
    case 1: return static_cast<int>(std::lround((ok ? value : kNewPageHeight / kLinesPerInch) * kLinesPerInch));
    // 303 mm gives 303 * 196 / 25.4 = 2338.1, so 2338 lines again.
    case 2: return static_cast<int>(std::lround((ok ? value : kNewPageHeight * 25.4 / kLinesPerInch) * kLinesPerInch / 25.4));
    default: {
      // Dots must be a whole number: "11.5" fails here and gives the default height.
      const int lines = t.toInt(&ok);
      return ok ? lines : kNewPageHeight;
    }
  }
}

TNewFaxForm::TNewFaxForm(QWidget* parent, int height) : QDialog(parent), NewPageHeight(height) {
  setObjectName("NewFaxForm");
  setWindowTitle(LangText("Свойства", "cFaxOptions", kx::lsManager));
  auto* form = new QFormLayout;
  DocNameEdit = new QLineEdit(this);
  DocNameEdit->setObjectName("DocNameEdit");
  DocNameEdit->setMaxLength(79);
  form->addRow(LangText("Описание файла", "cFileDescr", kx::lsCommon), DocNameEdit);
  HeightEdit = new QLineEdit(this);
  HeightEdit->setObjectName("HeightEdit");
  form->addRow(LangText("Высота текущей страницы", "cStrHeight", kx::lsManager), HeightEdit);
  MetricCBx = new QComboBox(this);
  MetricCBx->setObjectName("MetricCBx");
  MetricCBx->addItems({LangText("точки", "cPixel", kx::lsManager), LangText("дюймы", "cDuim", kx::lsManager),
                       LangText("мм", "cMM", kx::lsManager)});
  form->addRow(LangText("Единицы измерения", "cMetric", kx::lsManager), MetricCBx);
  auto* kinds = new QHBoxLayout;
  MonohromeRB = new QRadioButton(LangText("Черно-белый", "cMonohromeFax", kx::lsManager), this);
  MonohromeRB->setObjectName("MonohromeRB");
  ColorRB = new QRadioButton(LangText("Цветной", "cColorFax", kx::lsManager), this);
  ColorRB->setObjectName("ColorRB");
  MonohromeRB->setChecked(true);
  kinds->addWidget(MonohromeRB);
  kinds->addWidget(ColorRB);
  form->addRow(kinds);
  auto* column = new QVBoxLayout(this);
  column->addLayout(form);
  AddOkCancelButtons(this, column, "OKBtn");

  const int unit = kx::ReadIniInteger("View", "Metric", 2);
  MetricCBx->setCurrentIndex(unit >= 0 && unit <= 2 ? unit : 2);
  ShowHeight();
  // The combo box already holds the new unit when this runs, so the text still on show is read in
  // lastUnit_; read by the new index, 303 mm would become 303 inches.
  connect(MetricCBx, &QComboBox::activated, this, [this] {
    NewPageHeight = PageHeightOfText(HeightEdit->text().toStdString(), lastUnit_);
    lastUnit_ = MetricCBx->currentIndex();
    ShowHeight();
  });
  connect(HeightEdit, &QLineEdit::editingFinished, this, [this] {
    NewPageHeight = PageHeightOfText(HeightEdit->text().toStdString(), MetricCBx->currentIndex());
  });
  // textEdited comes from the user's typing and not from setText, so ShowHeight does not mark the
  // options as changed.
  connect(HeightEdit, &QLineEdit::textEdited, this, [this] { OptionsChanged = true; });
  connect(DocNameEdit, &QLineEdit::textEdited, this, [this] { OptionsChanged = true; });
}

void TNewFaxForm::ShowHeight() {
  lastUnit_ = MetricCBx->currentIndex();
  HeightEdit->setText(QString::fromStdString(PageHeightText(NewPageHeight, lastUnit_)));
}

bool TNewFaxForm::Colour() const { return ColorRB->isChecked(); }

std::string TNewFaxForm::Description() const { return DocNameEdit->text().toStdString(); }

void TNewFaxForm::done(int result) {
  // Takes the text as it stands at acceptance, whether or not editingFinished has run.
  if (result == QDialog::Accepted)
    NewPageHeight = PageHeightOfText(HeightEdit->text().toStdString(), MetricCBx->currentIndex());
  kx::WriteIniIntIfChanged("View", "Metric", MetricCBx->currentIndex());
  kx::WriteIniIntIfChanged("View", "FaxHeight", NewPageHeight);
  QDialog::done(result);
}

}  // namespace kxmanager
