#include "kxmanager/editor/font_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "client/common/lang_qt.h"
#include "kxmanager/editor/dialog_buttons.h"

namespace kxmanager {

using kx::LangText;

uint32_t TFontForm::FormatOf(int across, int down, bool wrap) {
  static const uint32_t kAcross[] = {0, 1, 2}, kDown[] = {0, 4, 8};
  return kAcross[std::clamp(across, 0, 2)] + kDown[std::clamp(down, 0, 2)] + (wrap ? 16u : 0u);
}

void TFontForm::ChoicesOf(uint32_t format, int& across, int& down, bool& wrap) {
  across = (format & 1) ? 1 : (format & 2) ? 2 : 0;
  down = (format & 4) ? 1 : (format & 8) ? 2 : 0;
  wrap = format & 16;
}

TFontForm::TFontForm(const std::string& family, int size, uint32_t style, uint32_t format, QWidget* parent)
    : QDialog(parent) {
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
  auto* fonts = new QGroupBox(LangText("Шрифты", "cFonts", kx::lsManager), this);
  fonts->setLayout(form);
  auto* align = new QGroupBox(LangText("Выравнивание", "cAlign", kx::lsManager), this);
  auto* alignRows = new QFormLayout(align);
  HAlignCBx = new QComboBox(align);
  HAlignCBx->setObjectName("HAlignCBx");
  HAlignCBx->addItems({LangText("По левому краю", "cLeftAlign", kx::lsManager),
                       LangText("По центру", "cCenterAlign", kx::lsManager),
                       LangText("По правому краю", "cRightAlign", kx::lsManager)});
  VAlignCBx = new QComboBox(align);
  VAlignCBx->setObjectName("VAlignCBx");
  VAlignCBx->addItems({LangText("По верху", "cTopAlign", kx::lsManager), LangText("По центру", "cCenterAlign", kx::lsManager),
                       LangText("По низу", "cBottomAlign", kx::lsManager)});
  WordBreakCBx = new QCheckBox(LangText("Переносить слова", "cWordWrap", kx::lsManager), align);
  WordBreakCBx->setObjectName("WordBreakCBx");
  int across = 0, down = 0;
  bool wrap = true;
  ChoicesOf(format, across, down, wrap);
  HAlignCBx->setCurrentIndex(across);
  VAlignCBx->setCurrentIndex(down);
  WordBreakCBx->setChecked(wrap);
  alignRows->addRow(LangText("По горизонтали", "cHorizontal", kx::lsManager), HAlignCBx);
  alignRows->addRow(LangText("По вертикали", "cVertical", kx::lsManager), VAlignCBx);
  alignRows->addRow(WordBreakCBx);
  auto* column = new QVBoxLayout(this);
  column->addWidget(fonts);
  column->addWidget(align);
  AddOkCancelButtons(this, column);
}

std::string TFontForm::Family() const { return FontNameCBx->currentText().toStdString(); }

int TFontForm::Size() const { return FontSizeEdit->value(); }

uint32_t TFontForm::Format() const {
  return FormatOf(HAlignCBx->currentIndex(), VAlignCBx->currentIndex(), WordBreakCBx->isChecked());
}

uint32_t TFontForm::Style() const {
  const QCheckBox* boxes[] = {cbBold, cbItalic, cbUnderline, cbStrikeOut};
  uint32_t style = 0;
  for (int bit = 0; bit < 4; ++bit)
    if (boxes[bit]->isChecked()) style |= 1u << bit;
  return style;
}

}  // namespace kxmanager
