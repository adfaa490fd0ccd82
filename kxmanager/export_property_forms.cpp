/*
 * Two option dialogs whose public fields are both input and output: the caller sets them,
 * showEvent copies them into the controls, and the user's choices come back through the same
 * fields. The TIFF form adds one box to a shared form and writes its flag the moment the box is
 * toggled. The JPEG form is built here in full, keeps a slider and a number box in step, and
 * writes its quality back only on acceptance.
 */
#include "kxmanager/export_property_forms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "client/common/lang_qt.h"
#include "client/common/paths.h"

namespace kxmanager {

using kx::LangText;

TTIFFPropertyForm::TTIFFPropertyForm(QWidget* owner) : kx::TTIFFPropertyForm(owner) {
  DemCBx = new QCheckBox(this);
  DemCBx->setObjectName("DemCBx");
  // Below the two groups, above the buttons.
  if (auto* column = qobject_cast<QVBoxLayout*>(layout())) column->insertWidget(2, DemCBx);
  connect(DemCBx, &QCheckBox::toggled, this, [this](bool on) { ConvertToFine = on; });
}

void TTIFFPropertyForm::showEvent(QShowEvent* event) {
  // Handed over before the shared form's showEvent runs, while the captions below are set after
  // it, so that these texts have the last word.
  NoCIELab = PdfMode;
  // Each format box is usable only if the document has pages of its kind: PageKinds 1 leaves just
  // the black-and-white box enabled, 3 both, 0 neither.
  FormatBWCmb->setEnabled(PageKinds & 1);
  FormatCLCmb->setEnabled(PageKinds & 2);
  kx::TTIFFPropertyForm::showEvent(event);
  setWindowTitle(LangText("Свойства TIFF", "cTIFFProperty", kx::lsMovraFax));
  CompBWLabel->setText(LangText("Черно-белые страницы", "cBWPage", kx::lsManager));
  CompCLLabel->setText(LangText("Цветные страницы", "cColorPage", kx::lsManager));
  DemCBx->setText(LangText("Преобразовать к стандартному разрешению (204х196 dpi)", "cDemConvert", kx::lsManager));
  // Loading the box from the field is not a user's choice, so the toggled handler stays silent
  // here.
  const QSignalBlocker quiet(DemCBx);
  DemCBx->setChecked(ConvertToFine);
  DemCBx->setEnabled(ConvertEnabled);
  // Sized for the texts of the language in use.
  adjustSize();
}

bool QualityKeyAllowed(int key, Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::ShiftModifier) return false;
  return (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Backspace || key == Qt::Key_Delete;
}

TJPEGPropertyForm::TJPEGPropertyForm(QWidget* owner) : QDialog(owner) {
  setObjectName("TJPEGPropertyForm");
  setFont(QFont(QString::fromStdString(kx::GetUIFontName())));
  GroupBox = new QGroupBox(this);
  GroupBox->setObjectName("GroupBox");
  BestCompLabel = new QLabel(GroupBox);
  BestCompLabel->setObjectName("BestCompLabel");
  BestQualLabel = new QLabel(GroupBox);
  BestQualLabel->setObjectName("BestQualLabel");
  TrackBar = new QSlider(Qt::Horizontal, GroupBox);
  TrackBar->setObjectName("TrackBar");
  // The same range as QualityEdit below, so that a value passed from one control to the other is
  // never clamped on the way.
  TrackBar->setRange(0, 100);
  TrackBar->setPageStep(5);
  TrackBar->setTickInterval(10);
  TrackBar->setTickPosition(QSlider::TicksBelow);
  QualityEdit = new QSpinBox(GroupBox);
  QualityEdit->setObjectName("QualityEdit");
  QualityEdit->setRange(0, 100);
  QualityEdit->setSingleStep(5);
  QualityEdit->findChild<QLineEdit*>()->installEventFilter(this);
  OkBtn = new QPushButton(this);
  OkBtn->setObjectName("OkBtn");
  OkBtn->setDefault(true);
  CancelBtn = new QPushButton(this);
  CancelBtn->setObjectName("CancelBtn");

  auto* ends = new QHBoxLayout;
  ends->addWidget(BestCompLabel);
  ends->addStretch();
  ends->addWidget(BestQualLabel);
  auto* bar = new QHBoxLayout;
  bar->addWidget(TrackBar, 1);
  bar->addWidget(QualityEdit);
  auto* quality = new QVBoxLayout(GroupBox);
  quality->addLayout(ends);
  quality->addLayout(bar);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  auto* column = new QVBoxLayout(this);
  column->addWidget(GroupBox);
  column->addLayout(buttons);

  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // Each control follows the other without echoing back.
  connect(TrackBar, &QSlider::valueChanged, this, [this](int value) {
    const QSignalBlocker quiet(QualityEdit);
    QualityEdit->setValue(value);
  });
  connect(QualityEdit, &QSpinBox::valueChanged, this, [this](int value) {
    const QSignalBlocker quiet(TrackBar);
    TrackBar->setValue(value);
  });
}

void TJPEGPropertyForm::showEvent(QShowEvent* event) {
  setWindowTitle(LangText("Свойства JPEG", "cJPEGProperty", kx::lsManager));
  OkBtn->setText(LangText("OK", "cOK", kx::lsCommon));
  CancelBtn->setText(LangText("Отмена", "cCancel", kx::lsCommon));
  BestCompLabel->setText(LangText("Лучше сжатие", "cBestCompression", kx::lsMovraFax));
  BestQualLabel->setText(LangText("Лучше качество", "cBestQuality", kx::lsMovraFax));
  GroupBox->setTitle(LangText("Качество изображения", "cImageQuality", kx::lsMovraFax));
  // The number box is not set here: it follows through valueChanged. If the slider already stands
  // at Quality no signal comes, but then both controls agree already. A Quality outside 0 to 100
  // is clamped by the slider.
  TrackBar->setValue(Quality);
  adjustSize();
  QDialog::showEvent(event);
}

// Accept and reject both end here. Quality is stored before the base call, which emits the
// finishing signals, so their handlers read the new value. After a cancel the field is unchanged,
// and the next showing puts the slider back to it.
void TJPEGPropertyForm::done(int result) {
  if (result == QDialog::Accepted) Quality = TrackBar->value();
  QDialog::done(result);
}

// Returning true swallows the key. A letter or a minus sign has printable text and is not on the
// allowed list, so it is dropped; Ctrl+C carries a control character as its text, which is not
// printable, and passes.
bool TJPEGPropertyForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Only the keys that would type are filtered; Enter, Escape, moving about and the up-down
    // keys keep their work.
    const bool types = !key->text().isEmpty() && key->text().front().isPrint();
    if (types && !QualityKeyAllowed(key->key(), key->modifiers())) return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace kxmanager
