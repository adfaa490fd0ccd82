/*
 * Builds a dialog with two exclusive sets of radio buttons, the kind of change and the angle, and
 * reduces them to one transform number. Each change of kind runs rbClick(), which opens the angles
 * only for a turn. The caller reads Mode() for the choice.
 */
#include "kxmanager/editor/rotate_flip_form.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "client/common/lang_qt.h"
#include "kxmanager/editor/dialog_buttons.h"

namespace kxmanager {

using kx::LangText;

TRotateFlipFrom::TRotateFlipFrom(QWidget* parent) : QDialog(parent) {
  setObjectName("RotateFlipFrom");
  setWindowTitle(LangText("Отражение и поворот", "cRotateCaption", kx::lsManager));
  auto* column = new QVBoxLayout(this);
  auto* GroupBox = new QGroupBox(LangText("Действие", "csdAction", kx::lsMovraFax), this);
  GroupBox->setObjectName("GroupBox");
  auto* choices = new QVBoxLayout(GroupBox);
  rbHorizontal = new QRadioButton(LangText("Отразить слева направо", "cFlipHorizontal", kx::lsManager), GroupBox);
  rbHorizontal->setObjectName("rbHorizontal");
  rbVertical = new QRadioButton(LangText("Отразить сверху вниз", "cFlipVertical", kx::lsManager), GroupBox);
  rbVertical->setObjectName("rbVertical");
  rbAngle = new QRadioButton(LangText("Повернуть на угол", "cAngle", kx::lsManager), GroupBox);
  rbAngle->setObjectName("rbAngle");
  // These three have no button group: they exclude each other through their common parent.
  for (QRadioButton* b : {rbHorizontal, rbVertical, rbAngle}) {
    choices->addWidget(b);
    connect(b, &QRadioButton::toggled, this, &TRotateFlipFrom::rbClick);
  }
  auto* angles = new QHBoxLayout;
  angles->setContentsMargins(20, 0, 0, 0);
  // A group of its own keeps the angles apart from the three kinds, which share the same parent;
  // otherwise choosing an angle would clear the kind.
  auto* angleGroup = new QButtonGroup(this);
  rb90 = new QRadioButton(QString("90") + QChar(0xB0), GroupBox);
  rb90->setObjectName("rb90");
  rb180 = new QRadioButton(QString("180") + QChar(0xB0), GroupBox);
  rb180->setObjectName("rb180");
  rb270 = new QRadioButton(QString("270") + QChar(0xB0), GroupBox);
  rb270->setObjectName("rb270");
  for (QRadioButton* b : {rb90, rb180, rb270}) {
    angleGroup->addButton(b);
    angles->addWidget(b);
  }
  choices->addLayout(angles);
  column->addWidget(GroupBox);
  AddOkCancelButtons(this, column);
  // This fires rbClick(), which touches the angle buttons, so they must exist by now.
  rbHorizontal->setChecked(true);
  rb90->setChecked(true);
  rbClick();
}

void TRotateFlipFrom::rbClick() {
  // A disabled angle keeps its mark, so it is still chosen when the turn is selected again.
  for (QRadioButton* b : {rb90, rb180, rb270}) b->setEnabled(rbAngle->isChecked());
}

// The angle counts only while rbAngle is checked: 270° gives 2, but with rbVertical checked the
// result is 3 whatever the angle.
int TRotateFlipFrom::Mode() const {
  if (rbAngle->isChecked()) return rb90->isChecked() ? 0 : rb180->isChecked() ? 1 : 2;
  return rbVertical->isChecked() ? 3 : 4;
}

}  // namespace kxmanager
