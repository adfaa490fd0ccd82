#include "movrafax/settings/pages/line_page.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "client/common/lang_qt.h"

namespace movrafax {

TLinePage::TLinePage(const char* name, const TPageContext& context, QWidget* parent)
    : QWidget(parent), context_(context), layout_(new QVBoxLayout(this)) {
  setObjectName(name);
}

void TLinePage::DefTexts() {
  for (const TControlText& t : Texts()) {
    QObject* control = objectName() == t.objectName ? this : findChild<QObject*>(t.objectName);
    if (!control) continue;
    const QString text = PageText(t.text, t.key, t.section);
    if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(control)) label->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(control)) group->setTitle(text);
  }
}

QCheckBox* TLinePage::AddCheck(const char* name, QVBoxLayout* into) {
  QVBoxLayout* target = into ? into : layout_;
  auto* box = new QCheckBox(target->parentWidget());
  box->setObjectName(name);
  target->addWidget(box);
  return box;
}

QSpinBox* TLinePage::AddSpinRow(const char* name, int min, int max, int step, QVBoxLayout* into) {
  QVBoxLayout* target = into ? into : layout_;
  QWidget* parent = target->parentWidget();
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(parent);
  label->setObjectName(QString("lb_") + name);
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(name);
  spin->setRange(min, max);
  spin->setSingleStep(step);
  // A field left empty gets its value from before back.
  spin->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  auto* unit = new QLabel(parent);
  unit->setObjectName(QString("lb_") + name + "_unit");
  label->setBuddy(spin);
  row->addWidget(label);
  row->addWidget(spin);
  row->addWidget(unit);
  row->addStretch(1);
  target->addLayout(row);
  return spin;
}

QSlider* TLinePage::AddLevelRow(const char* name, int min, int max, QVBoxLayout* into) {
  QVBoxLayout* target = into ? into : layout_;
  QWidget* parent = target->parentWidget();
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(parent);
  label->setObjectName(QString("lb_") + name);
  auto* bar = new QSlider(Qt::Vertical, parent);
  bar->setObjectName(name);
  bar->setRange(min, max);
  bar->setInvertedAppearance(true);
  bar->setFixedHeight(70);
  auto* value = new QLabel(parent);
  value->setObjectName(QString("lb") + name + "Val");
  value->setMinimumWidth(60);
  row->addWidget(label);
  row->addWidget(bar);
  row->addWidget(value);
  row->addStretch(1);
  target->addLayout(row);
  return bar;
}

void TLinePage::SetLevel(QSlider* bar, int value) { bar->setValue(bar->maximum() + bar->minimum() - value); }
int TLinePage::Level(const QSlider* bar) { return bar->maximum() + bar->minimum() - bar->value(); }

QString PageText(const char* text, const char* key, int section) { return kx::LangText(text, key, section); }

}  // namespace movrafax
