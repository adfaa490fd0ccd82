/*
 * Asks how to fit a page that is larger than the sheet and returns the answer as a TPageFit. The
 * constructor restores the earlier choices from the [View] settings and enables only the box of
 * the direction that overflows, rbClick keeps the proportions box in step with the buttons, and
 * the destructor stores the choices again. Fit combines the buttons with the two overflow flags,
 * so it must be called while the dialog still exists.
 */
#include "kxmanager/set_size_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "client/common/lang_qt.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"

namespace kxmanager {

using kx::LangText;

TSetSizeDlg::TSetSizeDlg(QWidget* parent, bool heightOverflows, bool widthOverflows)
    : QDialog(parent), height_(heightOverflows), width_(widthOverflows) {
  setObjectName("SetSizeDlg");
  setWindowTitle(LangText("Вариант печати страницы", "cAutoSize", kx::lsManager));
  auto* column = new QVBoxLayout(this);
  auto* lbLongPage = new QLabel(LangText("Область печати выходит за пределы листа бумаги", "clbLongPage", kx::lsManager), this);
  lbLongPage->setObjectName("lbLongPage");
  column->addWidget(lbLongPage);
  // The name is both the object name and the settings key, and the destructor writes under the
  // object name; renaming a button therefore loses its stored choice.
  auto radio = [this](QWidget* parent, const char* name, const QString& text, bool fallback) {
    auto* b = new QRadioButton(text, parent);
    b->setObjectName(name);
    b->setChecked(kx::ReadIniBool("View", name, fallback));
    connect(b, &QRadioButton::clicked, this, [this] { rbClick(); });
    return b;
  };
  // Radio buttons exclude each other only among children of one parent, so the separate boxes keep
  // the height and width choices independent.
  gbHeight = new QGroupBox(LangText("По высоте", "cpdHeight", kx::lsMovraFax), this);
  gbHeight->setObjectName("gbHeight");
  auto* heights = new QVBoxLayout(gbHeight);
  rbAutoSize = radio(gbHeight, "rbAutoSize", LangText("сжимать", "crbAutoSize", kx::lsManager), false);
  rbTruncPage = radio(gbHeight, "rbTruncPage", LangText("обрезать", "crbTruncPage", kx::lsManager), false);
  // Splitting is the height choice when nothing is stored. If the settings held several of the
  // three as true, the one created last would win, because checking a button clears its siblings.
  rbMultiPage = radio(gbHeight, "rbMultiPage", LangText("разбивать на страницы", "crbMultiPage", kx::lsManager), true);
  for (QRadioButton* b : {rbAutoSize, rbTruncPage, rbMultiPage}) heights->addWidget(b);
  gbWidth = new QGroupBox(LangText("По ширине", "cpdWidth", kx::lsMovraFax), this);
  gbWidth->setObjectName("gbWidth");
  auto* widths = new QVBoxLayout(gbWidth);
  rbAuto = radio(gbWidth, "rbAuto", LangText("сжимать", "crbAutoSize", kx::lsManager), true);
  rbTrunc = radio(gbWidth, "rbTrunc", LangText("обрезать", "crbTruncPage", kx::lsManager), false);
  for (QRadioButton* b : {rbAuto, rbTrunc}) widths->addWidget(b);
  cbProportional = new QCheckBox(LangText("Сохранять пропорции", "cpdProportional", kx::lsMovraFax), this);
  cbProportional->setObjectName("cbProportional");
  cbProportional->setChecked(kx::ReadIniBool("View", "cbProportional", true));
  column->addWidget(gbHeight);
  column->addWidget(gbWidth);
  column->addWidget(cbProportional);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* OkBtn = buttons->addButton(LangText("OK", "cOK", kx::lsCommon), QDialogButtonBox::AcceptRole);
  OkBtn->setObjectName("OkBtn");
  QPushButton* CancelBtn = buttons->addButton(LangText("Отмена", "cCancel", kx::lsCommon), QDialogButtonBox::RejectRole);
  CancelBtn->setObjectName("CancelBtn");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
  // Disabling a box does not clear its buttons: a direction that fits keeps its remembered choice,
  // and the destructor writes it back unchanged.
  gbHeight->setEnabled(heightOverflows);
  gbWidth->setEnabled(widthOverflows);
  // Setting a button in code does not emit clicked, so the proportions box needs this first call
  // to match the restored choices.
  rbClick();
}

// Runs however the dialog was closed, so the buttons' last state is stored after a cancel as well
// as after OK. The buttons can still be read here because Qt deletes child widgets in the base
// class destructor, which runs later.
TSetSizeDlg::~TSetSizeDlg() {
  for (QRadioButton* b : {rbAutoSize, rbTruncPage, rbMultiPage, rbAuto, rbTrunc})
    kx::WriteIniBoolIfChanged("View", b->objectName().toStdString(), b->isChecked());
  kx::WriteIniBoolIfChanged("View", "cbProportional", cbProportional->isChecked());
}

// Proportions matter only when something shrinks. With cutting chosen for the width and splitting
// for the height, the box is ticked and disabled; choosing to shrink enables it again, still
// ticked.
void TSetSizeDlg::rbClick() {
  const bool shrinking = rbAuto->isChecked() || rbAutoSize->isChecked();
  cbProportional->setEnabled(shrinking);
  if (!shrinking) cbProportional->setChecked(true);
}

// A direction that did not overflow gives "none" whatever its buttons say: with only the height
// too large and rbMultiPage checked, the result is hmSplit with wmNone. If no button of an
// overflowing direction is checked, the height is split and the width shrunk, the same as the
// defaults.
TPageFit TSetSizeDlg::Fit() const {
  TPageFit fit;
  fit.height = !height_ ? hmNone : rbAutoSize->isChecked() ? hmShrink : rbTruncPage->isChecked() ? hmCut : hmSplit;
  fit.width = !width_ ? wmNone : rbTrunc->isChecked() ? wmCut : wmShrink;
  fit.proportional = cbProportional->isChecked();
  return fit;
}

}  // namespace kxmanager
