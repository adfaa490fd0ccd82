#include "movrafax/settings/pages/line_page.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "client/common/lang_qt.h"
#include "movrafax/file_choice.h"

namespace movrafax {

TLinePage::TLinePage(const char* name, const TPageContext& context, QWidget* parent)
    : TSettingsPage(name, parent), context_(context), layout_(new QVBoxLayout(this)) {}

void TLinePage::DefNames() { ApplyTexts(Texts()); }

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
  QLabel* label = nullptr;
  QSpinBox* spin = NewCaptionedSpin(parent, name, min, max, step, &label);
  auto* unit = new QLabel(parent);
  unit->setObjectName(QString("lb_") + name + "_unit");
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

std::function<bool(int, std::string&)> TLinePage::SelectFile = [](int kind, std::string& name) {
  return WT_SelectFile(kind, name, 0);
};

namespace {

// Keeps a browse button's enabled state with its edit's.
class TFollowEnabled : public QObject {
 public:
  TFollowEnabled(QLineEdit* edit, QPushButton* button) : QObject(button), button_(button) { edit->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::EnabledChange) button_->setEnabled(static_cast<QWidget*>(watched)->isEnabled());
    return false;
  }

 private:
  QPushButton* button_;
};

}  // namespace

QPushButton* TLinePage::AddBrowse(QLineEdit* edit, int kind, const char* name) {
  auto* button = new QPushButton("...", edit->parentWidget());
  button->setObjectName(name);
  button->setFixedWidth(button->fontMetrics().horizontalAdvance("...") + 24);
  const int at = layout_->indexOf(edit);
  auto* row = new QHBoxLayout;
  if (at >= 0) {
    layout_->removeWidget(edit);
    layout_->insertLayout(at, row);
  } else {
    layout_->addLayout(row);
  }
  row->addWidget(edit, 1);
  row->addWidget(button);
  button->setEnabled(edit->isEnabled());
  new TFollowEnabled(edit, button);
  connect(button, &QPushButton::clicked, this, [edit, kind] {
    std::string name = edit->text().toStdString();
    if (SelectFile && SelectFile(kind, name)) edit->setText(QString::fromStdString(name));
  });
  return button;
}

void TLinePage::ClearChoices(std::initializer_list<QRadioButton*> choices) {
  for (QRadioButton* b : choices) {
    b->setAutoExclusive(false);
    b->setChecked(false);
    b->setAutoExclusive(true);
  }
}

QGroupBox* TLinePage::AddGroup(const char* name, QVBoxLayout* into, bool horizontal) {
  auto* group = new QGroupBox(into->parentWidget() ? into->parentWidget() : this);
  group->setObjectName(name);
  if (horizontal) new QHBoxLayout(group);
  else new QVBoxLayout(group);
  into->addWidget(group);
  return group;
}

void TLinePage::SetLevel(QSlider* bar, int value) { bar->setValue(bar->maximum() + bar->minimum() - value); }
int TLinePage::Level(const QSlider* bar) { return bar->maximum() + bar->minimum() - bar->value(); }

QString PageText(const char* text, const char* key, int section) { return kx::LangText(text, key, section); }

}  // namespace movrafax
