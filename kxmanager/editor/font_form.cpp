#include "kxmanager/editor/font_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QSpinBox>
#include <QVBoxLayout>

#include "client/common/lang_qt.h"
#include "kxmanager/editor/dialog_buttons.h"

namespace kxmanager {

using kx::LangText;

TFontForm::TFontForm(const std::string& family, int size, uint32_t style, QWidget* parent) : QDialog(parent) {
  setObjectName("FontForm");
  setWindowTitle(LangText("Шрифт", "cFont", kx::lsManager));
  auto* form = new QFormLayout;
  FontNameCBx = new QComboBox(this);
  FontNameCBx->setObjectName("FontNameCBx");
  // The families fontconfig knows; a name asked for that it lacks (Arial) stays first, as
  // fontconfig resolves it to its metric twin.
  const QStringList families = QFontDatabase::families();
  const QString wanted = QString::fromStdString(family.empty() ? "Arial" : family);
  if (!families.contains(wanted)) FontNameCBx->addItem(wanted);
  FontNameCBx->addItems(families);
  FontNameCBx->setCurrentText(wanted);
  form->addRow(LangText("Шрифт", "cFont", kx::lsManager), FontNameCBx);
  FontSizeEdit = new QSpinBox(this);
  FontSizeEdit->setObjectName("FontSizeEdit");
  FontSizeEdit->setRange(1, 200);
  FontSizeEdit->setValue(size > 0 ? size : 14);
  form->addRow(LangText("Размер", "cFontSize", kx::lsManager), FontSizeEdit);
  auto* styles = new QGridLayout;
  cbBold = new QCheckBox(LangText("Жирный", "cBold", kx::lsManager), this);
  cbBold->setObjectName("cbBold");
  cbItalic = new QCheckBox(LangText("Курсив", "cItalic", kx::lsManager), this);
  cbItalic->setObjectName("cbItalic");
  cbUnderline = new QCheckBox(LangText("Подчеркнутый", "cUnderline", kx::lsManager), this);
  cbUnderline->setObjectName("cbUnderline");
  cbStrikeOut = new QCheckBox(LangText("Зачеркнутый", "cStrikeOut", kx::lsManager), this);
  cbStrikeOut->setObjectName("cbStrikeOut");
  QCheckBox* boxes[] = {cbBold, cbItalic, cbUnderline, cbStrikeOut};
  for (int bit = 0; bit < 4; ++bit) {
    boxes[bit]->setChecked(style & (1u << bit));
    styles->addWidget(boxes[bit], bit / 2, bit % 2);
  }
  form->addRow(styles);
  auto* column = new QVBoxLayout(this);
  column->addLayout(form);
  AddOkCancelButtons(this, column);
}

std::string TFontForm::Family() const { return FontNameCBx->currentText().toStdString(); }

int TFontForm::Size() const { return FontSizeEdit->value(); }

uint32_t TFontForm::Style() const {
  const QCheckBox* boxes[] = {cbBold, cbItalic, cbUnderline, cbStrikeOut};
  uint32_t style = 0;
  for (int bit = 0; bit < 4; ++bit)
    if (boxes[bit]->isChecked()) style |= 1u << bit;
  return style;
}

}  // namespace kxmanager
