#include "movrafax/settings/pages/settings_page.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>

#include <fstream>

#include "client/common/lang_qt.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "platform/codepage/codepage.h"

namespace movrafax {

TSettingsPage::TSettingsPage(const char* objectName, QWidget* parent) : QWidget(parent) {
  setObjectName(objectName);
}

void TSettingsPage::AddWidget(QBoxLayout* layout, QWidget* control) { layout->addWidget(control); }

void TSettingsPage::ApplyTexts(std::span<const TControlText> texts) { ApplyControlTexts(this, texts); }

void ApplyControlTexts(QWidget* root, std::span<const TControlText> texts) {
  for (const TControlText& t : texts) {
    QObject* control = root->findChild<QObject*>(t.objectName);
    if (!control) continue;
    const QString text = kx::LangText(t.text, t.key, t.section);
    if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(control)) label->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(control)) group->setTitle(text);
    else if (auto* sheet = qobject_cast<QWidget*>(control)) {
      // A sub-page: its tab carries the text.
      QWidget* stack = sheet->parentWidget();
      if (auto* tabs = qobject_cast<QTabWidget*>(stack ? stack->parentWidget() : nullptr))
        tabs->setTabText(tabs->indexOf(sheet), text);
    }
  }
}

QSpinBox* TSettingsPage::AddSpin(QBoxLayout* layout, const char* name, int min, int max, int step) {
  return AddSpinRow(layout, layout->parentWidget() ? layout->parentWidget() : this, name, min, max, step);
}

QComboBox* TSettingsPage::AddCombo(QBoxLayout* layout, const char* name) {
  return AddComboRow(layout, layout->parentWidget() ? layout->parentWidget() : this, name);
}

QSpinBox* NewCaptionedSpin(QWidget* owner, const char* name, int min, int max, int step, QLabel** caption) {
  auto* label = new QLabel(owner);
  label->setObjectName(QString("lb_") + name);
  auto* spin = new QSpinBox(owner);
  spin->setObjectName(name);
  spin->setRange(min, max);
  spin->setSingleStep(step);
  // A field left empty gets its value from before back.
  spin->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  label->setBuddy(spin);
  *caption = label;
  return spin;
}

QSpinBox* AddSpinRow(QBoxLayout* layout, QWidget* owner, const char* name, int min, int max, int step) {
  auto* row = new QHBoxLayout;
  QLabel* label = nullptr;
  QSpinBox* spin = NewCaptionedSpin(owner, name, min, max, step, &label);
  row->addWidget(label, 1);
  row->addWidget(spin);
  layout->addLayout(row);
  return spin;
}

QComboBox* AddComboRow(QBoxLayout* layout, QWidget* owner, const char* name) {
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(owner);
  label->setObjectName(QString("lb_") + name);
  auto* box = new QComboBox(owner);
  box->setObjectName(name);
  label->setBuddy(box);
  row->addWidget(label);
  row->addWidget(box, 1);
  layout->addLayout(row);
  return box;
}

void LogAndShowError(const std::string& text) {
  {
    // The system's error texts come in the locale's UTF-8, as every text of the program does.
    std::ofstream log(kx::DataPath + "error.log", std::ios::app | std::ios::binary);
    if (log) log << platform::Utf8ToCp1251(text) << "\r\n";
  }
  kx::ShowErrorMsg(text);
}

void ShowPageError(const std::string& routine, const std::string& message) {
  LogAndShowError("Error in \"" + routine + "\": " + message);
}

}  // namespace movrafax
