#include "movrafax/settings/pages/dialing_pages.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "client/common/lang_sections.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

const TControlText kTexts[] = {
    {"cbAutoDial", "Повторный набор", "cpdAutoDial", lsMovraFax},
    {"cbWaitDialTone", "Ожидать сигнал готовности линии", "cpdcbWaitDialTone", lsMovraFax},
    {"cbBusyOff", "Не определять сигнал занято", "cpdBusyOff", lsMovraFax},
    {"cbDataModeDialing", "Набирать номер в режиме данных", "ccbDataModeDialing", lsMovraFax},
    {"cb2CommandDialing", "Снимать трубку отдельной командой перед набором", "cpd2CmdDial", lsMovraFax},
    {"lbWaitDialtone", "Символы ожидания сигнала готовности линии", "cWaitDialtone", lsMovraFax},
    {"lb_sedRep", "Автоматически повторять набор номера, раз", "csdRep", lsMovraFax},
    {"lb_sedInterval", "Интервал , с", "csdInterval", lsMovraFax},
    {"lb_seMaxCommandLen", "Разбивать команду набора длиннее", "cpdMaxCmdLen", lsMovraFax},
};

}  // namespace

TDialingPages::TDialingPages(QStackedWidget* stack) : TPageGroup(stack) {
  {
    QWidget* page = AddPage("shTr1b");
    auto* l = new QVBoxLayout(page);
    cbAutoDial = Add<QCheckBox>(page, l, "cbAutoDial");
    sedRep = AddSpin(l, "sedRep", 0, 999);
    sedInterval = AddSpin(l, "sedInterval", 0, 999);
    l->addStretch(1);
    connect(cbAutoDial, &QCheckBox::toggled, this, [this] { cbAutoDialClick(); });
  }
  {
    QWidget* page = AddPage("shTr1c");
    auto* l = new QVBoxLayout(page);
    cbWaitDialTone = Add<QCheckBox>(page, l, "cbWaitDialTone");
    cbBusyOff = Add<QCheckBox>(page, l, "cbBusyOff");
    cbDataModeDialing = Add<QCheckBox>(page, l, "cbDataModeDialing");
    cb2CommandDialing = Add<QCheckBox>(page, l, "cb2CommandDialing");
    seMaxCommandLen = AddSpin(l, "seMaxCommandLen", 1, 1000);
    Add<QLabel>(page, l, "lbWaitDialtone");
    edWaitDialtone = Add<QLineEdit>(page, l, "edWaitDialtone");
    edWaitDialtone->setMaxLength(31);
    l->addStretch(1);
    connect(edWaitDialtone, &QLineEdit::textChanged, this, [this] { edWaitDialtoneChange(); });
  }
}

void TDialingPages::DefNames() { ApplyTexts(kTexts); }

void TDialingPages::Load(const TModemFaxSettings& v) {
  cbAutoDial->setChecked(v.AutoDial);
  sedRep->setValue(v.RepeatDial);
  sedInterval->setValue(v.DialInterval);
  cbAutoDialClick();
  cbWaitDialTone->setChecked(v.DialTone);
  cbBusyOff->setChecked(v.BusyOff);
  cbDataModeDialing->setChecked(v.DataModeDialing);
  cb2CommandDialing->setChecked(v.AfterOnlineDialing & 1);
  seMaxCommandLen->setValue(v.MaxPhoneLen);
  edWaitDialtone->setText(QString::fromStdString(v.WaitDialtoneChars));
}

void TDialingPages::Store(TModemFaxSettings& v) const {
  v.AutoDial = cbAutoDial->isChecked();
  v.RepeatDial = sedRep->value();
  v.DialInterval = sedInterval->value();
  v.DialTone = cbWaitDialTone->isChecked();
  v.BusyOff = cbBusyOff->isChecked();
  v.DataModeDialing = cbDataModeDialing->isChecked();
  v.AfterOnlineDialing = cb2CommandDialing->isChecked() ? 1 : 0;
  v.MaxPhoneLen = seMaxCommandLen->value();
  v.WaitDialtoneChars = edWaitDialtone->text().toStdString();
}

void TDialingPages::UpdateRules(bool voiceOn, bool chip160) {
  cbDataModeDialing->setEnabled(voiceOn && !chip160);
  if (!cbDataModeDialing->isEnabled()) cbDataModeDialing->setChecked(false);
  cb2CommandDialing->setEnabled(!chip160);
  if (!cb2CommandDialing->isEnabled()) cb2CommandDialing->setChecked(false);
}

void TDialingPages::cbAutoDialClick() {
  const bool on = cbAutoDial->isChecked();
  for (QSpinBox* spin : {sedRep, sedInterval}) {
    spin->setEnabled(on);
    if (auto* label = stack_->findChild<QLabel*>(QString("lb_") + spin->objectName())) label->setEnabled(on);
  }
}

void TDialingPages::edWaitDialtoneChange() {
  const std::string text = edWaitDialtone->text().toStdString();
  const std::string kept = FilterDialtoneChars(text);
  if (kept != text) edWaitDialtone->setText(QString::fromStdString(kept));
}

}  // namespace movrafax
