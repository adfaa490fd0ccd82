#include "movrafax/settings/pages/job_limits_page.h"

#include <QLabel>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "client/common/lang_sections.h"
#include "client/common/lang_unit.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

const TControlText kTexts[] = {
    {"lbRassCaption", "Ограничения для заданий рассылки", "cpdRassCaption", lsMovraFax},
    {"lbErCaption", "Из них после ошибок:", "cpdErCaption", lsMovraFax},
    {"lb_seNRep", "Всего попыток не более", "cpdNRep", lsMovraFax},
    {"lb_seIntRep", "Интервал между попытками, с", "cpdInterval", lsMovraFax},
    {"lb_seNErXX", "Прочие ошибки", "cpdErXX", lsMovraFax},
    {"lb_sePause", "Пауза", "cpdPause", lsMovraFax},
};

}  // namespace

TJobLimitsPage::TJobLimitsPage(QStackedWidget* stack) : TPageGroup(stack) {
  QWidget* page = AddPage("shSch0");
  auto* l = new QVBoxLayout(page);
  Add<QLabel>(page, l, "lbRassCaption");
  seNRep = AddSpin(l, "seNRep", 0, 200);
  seIntRep = AddSpin(l, "seIntRep", 0, 3600, 10);
  Add<QLabel>(page, l, "lbErCaption");
  seNEr15 = AddSpin(l, "seNEr15", 0, 200);
  seNEr16 = AddSpin(l, "seNEr16", 0, 200);
  seNEr18 = AddSpin(l, "seNEr18", 0, 200);
  seNEr20 = AddSpin(l, "seNEr20", 0, 200);
  seNEr76 = AddSpin(l, "seNEr76", 0, 200);
  seNEr66 = AddSpin(l, "seNEr66", 0, 200);
  seNErXX = AddSpin(l, "seNErXX", 0, 200);
  sePause = AddSpin(l, "sePause", 0, 999, 5);
  l->addStretch(1);
}

void TJobLimitsPage::DefNames() {
  ApplyTexts(kTexts);
  const std::string code = kx::GetLangConst("код", "ErCode", lsMovraFax);
  const struct {
    QSpinBox* spin;
    const char* text;
    const char* key;
    int section;
    const char* number;
  } errors[] = {
      {seNEr15, "Абонент не отвечает", "ErDrv15", lsMovraFax, "15"},
      {seNEr16, "Номер абонента занят", "ErDrv16", lsMovraFax, "16"},
      {seNEr18, "Ошибка установки связи", "ErDrv18", lsMovraFax, "18"},
      {seNEr20, "Ошибка разъединения", "ErDrv20", lsMovraFax, "20"},
      {seNEr76, "Абонент ответил, но прием факса не начал", "ErDrv76", lsMovraFax, "76"},
      {seNEr66, "Абонент ответил, но разорвал связь во время воспроизведения реплики, либо не записал ответ", "ErDrv66_67", lsMovraFax, "66, 67"},
  };
  for (const auto& e : errors)
    if (auto* label = stack_->findChild<QLabel*>(QString("lb_") + e.spin->objectName()))
      label->setText(QString::fromStdString(kx::GetLangConst(e.text, e.key, e.section) + " (" + code + " " + e.number + ")"));
}

void TJobLimitsPage::Load(const TModemFaxSettings& v) {
  seNRep->setValue(v.Repeat);
  seIntRep->setValue(v.Interval);
  seNEr15->setValue(v.NEr15);
  seNEr16->setValue(v.NEr16);
  seNEr18->setValue(v.NEr18);
  seNEr20->setValue(v.NEr20);
  seNEr66->setValue(v.NEr66);
  seNEr76->setValue(v.NEr76);
  seNErXX->setValue(v.NErXX);
  sePause->setValue(v.Pause);
}

void TJobLimitsPage::Store(TModemFaxSettings& v) const {
  v.Repeat = seNRep->value();
  v.Interval = seIntRep->value();
  v.NEr15 = seNEr15->value();
  v.NEr16 = seNEr16->value();
  v.NEr18 = seNEr18->value();
  v.NEr20 = seNEr20->value();
  v.NEr66 = seNEr66->value();
  v.NEr76 = seNEr76->value();
  v.NErXX = seNErXX->value();
  v.Pause = sePause->value();
}

}  // namespace movrafax
