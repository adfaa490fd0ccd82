/*
 * Lets the user enter a new size in pixels, inches, millimetres or percent, with the model holding
 * the result in whole pixels. An edit goes from the field through Parse() into the model, which
 * derives the other side when proportions are kept, and then back into the other field. Changing
 * the unit only shows the same pixel size differently. The unit and the proportional choice are
 * read from the settings at construction and written back when the dialog hides.
 */
#include "kxmanager/editor/stretch_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

#include "client/common/lang_qt.h"
#include "kxmanager/editor/dialog_buttons.h"
#include "client/common/main_ini.h"
#include "kxmanager/editor/editor_readouts.h"

namespace kxmanager {

using kx::LangText;

namespace {

int Round(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

// Derives the shown values from the pixel size and leaves that size alone, so switching units
// loses nothing. A width of 100 from a start of 300 shows as 33 percent but stays 100 until a
// value is edited. The start size must not be zero, as the percentages divide by it.
void TStretchModel::ShowUnit(int newUnit) {
  unit = newUnit;
  switch (unit) {
    case suPixels: horizontal = newWidth, vertical = newHeight; break;
    case suInches: horizontal = newWidth / kFaxDpiX, vertical = newHeight / kFaxDpiY; break;
    case suMillimetres: horizontal = newWidth * 25.4 / kFaxDpiX, vertical = newHeight * 25.4 / kFaxDpiY; break;
    default:
      horizontal = Round(newWidth * 100.0 / startWidth);
      vertical = Round(newHeight * 100.0 / startHeight);
  }
}

void TStretchModel::SetHorizontal(double value) {
  horizontal = value;
  // The other side is derived from the start size and not the current one, so rounding does not
  // build up over edits. In pixels, a start of 200 x 100 and a new width of 150 give a height of
  // 75; in percent both sides take the same number.
  if (proportional) vertical = unit == suPercent ? value : startHeight * value / startWidth;
  NewSize();
}

void TStretchModel::SetVertical(double value) {
  vertical = value;
  if (proportional) horizontal = unit == suPercent ? value : startWidth * value / startHeight;
  NewSize();
}

// Recomputes both sides from the shown values, so `unit` must be the one that horizontal and
// vertical are given in. At 50 percent, a start width of 300 gives 150.
void TStretchModel::NewSize() {
  switch (unit) {
    case suPixels: newWidth = Round(horizontal), newHeight = Round(vertical); break;
    case suInches: newWidth = Round(horizontal * kFaxDpiX), newHeight = Round(vertical * kFaxDpiY); break;
    case suMillimetres:
      newWidth = Round(horizontal * kFaxDpiX / 25.4), newHeight = Round(vertical * kFaxDpiY / 25.4);
      break;
    default: newWidth = Round(horizontal * startWidth / 100), newHeight = Round(vertical * startHeight / 100);
  }
  // Zero, a negative entry or a tiny fraction still leaves a picture of at least one pixel.
  newWidth = std::max(newWidth, 1);
  newHeight = std::max(newHeight, 1);
}

std::string TStretchModel::Text(double value) const {
  QLocale locale;
  // Group separators would not survive Parse(): "1,234" would come back as 1.234.
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  switch (unit) {
    case suInches: return locale.toString(value, 'f', 2).toStdString();
    case suMillimetres: return locale.toString(value, 'f', 1).toStdString();
    default: return std::to_string(Round(value));
  }
}

bool TStretchModel::Parse(const std::string& text, double& value) {
  QString t = QString::fromStdString(text).trimmed();
  t.replace(',', '.');
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (ok) value = v;
  return ok;
}

TStretchForm::TStretchForm(int width, int height, QWidget* parent) : QDialog(parent), Model(width, height) {
  setObjectName("StretchForm");
  setWindowTitle(LangText("Масштабирование", "cStretch", kx::lsManager));
  auto* grid = new QGridLayout;
  auto* HorizontalLb = new QLabel(LangText("По горизонтали", "cHorizontal", kx::lsManager) + ":", this);
  HorizontalLb->setObjectName("HorizontalLb");
  auto* VerticalLb = new QLabel(LangText("По вертикали", "cVertical", kx::lsManager) + ":", this);
  VerticalLb->setObjectName("VerticalLb");
  HorzEdit = new QLineEdit(this);
  HorzEdit->setObjectName("HorzEdit");
  VertEdit = new QLineEdit(this);
  VertEdit->setObjectName("VertEdit");
  auto* Label1 = new QLabel(LangText("Единицы измерения", "cMetric", kx::lsManager), this);
  Label1->setObjectName("Label1");
  MetricCBx = new QComboBox(this);
  MetricCBx->setObjectName("MetricCBx");
  MetricCBx->addItems({LangText("точки", "cPixel", kx::lsManager), LangText("дюймы", "cDuim", kx::lsManager),
                       LangText("мм", "cMM", kx::lsManager), "%"});
  cbProportional = new QCheckBox(LangText("Сохранять пропорции", "cpdProportional", kx::lsMovraFax), this);
  cbProportional->setObjectName("cbProportional");
  grid->addWidget(HorizontalLb, 0, 0);
  grid->addWidget(HorzEdit, 0, 1);
  grid->addWidget(VerticalLb, 1, 0);
  grid->addWidget(VertEdit, 1, 1);
  grid->addWidget(Label1, 2, 0);
  grid->addWidget(MetricCBx, 2, 1);
  grid->addWidget(cbProportional, 3, 0, 1, 2);
  auto* column = new QVBoxLayout(this);
  column->addLayout(grid);
  AddOkCancelButtons(this, column);

  // A stored unit outside 0 to 3 falls back to percent. The controls are filled before the signals
  // are connected, so loading the settings does not count as a user's choice.
  const int unit = kx::ReadIniInteger("View", "Metric2", suPercent);
  Model.proportional = kx::ReadIniBool("View", "Proportional2", true);
  cbProportional->setChecked(Model.proportional);
  MetricCBx->setCurrentIndex(unit >= 0 && unit <= 3 ? unit : suPercent);
  Model.ShowUnit(MetricCBx->currentIndex());
  ShowValues();
  // `activated` comes only from the user's choice in the box, which is what unitChosen_ has to
  // record.
  connect(MetricCBx, &QComboBox::activated, this, [this](int index) {
    unitChosen_ = true;
    Model.ShowUnit(index);
    ShowValues();
  });
  // textEdited is not sent for setText(), so each handler can rewrite the other field without
  // setting off the other handler.
  connect(HorzEdit, &QLineEdit::textEdited, this, &TStretchForm::HorzEditChange);
  connect(VertEdit, &QLineEdit::textEdited, this, &TStretchForm::VertEditChange);
  connect(cbProportional, &QCheckBox::toggled, this, [this](bool on) {
    Model.proportional = on;
    // Switching proportions on makes the horizontal value lead, and the vertical one is recomputed
    // from it at once.
    if (on) HorzEditChange();
  });
}

void TStretchForm::ShowValues() {
  HorzEdit->setText(QString::fromStdString(Model.Text(Model.horizontal)));
  VertEdit->setText(QString::fromStdString(Model.Text(Model.vertical)));
}

// Starts from the model's value, so a half-typed or empty field leaves the size on this side as it
// was. Only the other field is rewritten, which leaves the text and cursor alone where the user is
// typing.
void TStretchForm::HorzEditChange() {
  double value = Model.horizontal;
  TStretchModel::Parse(HorzEdit->text().toStdString(), value);
  Model.SetHorizontal(value);
  VertEdit->setText(QString::fromStdString(Model.Text(Model.vertical)));
}

void TStretchForm::VertEditChange() {
  double value = Model.vertical;
  TStretchModel::Parse(VertEdit->text().toStdString(), value);
  Model.SetVertical(value);
  HorzEdit->setText(QString::fromStdString(Model.Text(Model.horizontal)));
}

// Runs however the dialog is closed, so the proportional choice is kept after Cancel too.
void TStretchForm::hideEvent(QHideEvent* event) {
  // The unit is written only when it was chosen here: the tool bar's unit box shares the key.
  if (unitChosen_) kx::WriteIniIntIfChanged("View", "Metric2", MetricCBx->currentIndex());
  kx::WriteIniBoolIfChanged("View", "Proportional2", cbProportional->isChecked());
  QDialog::hideEvent(event);
}

}  // namespace kxmanager
