// "Для заданий по умолчанию" (shSch0): the limits of a default job, how often and how far apart a
// number is tried in all and after each error. It is the dialog's one page in its job mode.
#pragma once

#include "movrafax/settings/modem_fax_settings.h"
#include "movrafax/settings/pages/page_group.h"

namespace movrafax {

class TJobLimitsPage : public TPageGroup {
 public:
  explicit TJobLimitsPage(QStackedWidget* stack);

  // The captions; the error labels read "<text> (код <code>)".
  void DefNames();
  void Load(const TModemFaxSettings& values);
  void Store(TModemFaxSettings& values) const;

 private:
  QSpinBox* seNRep = nullptr;
  QSpinBox* seIntRep = nullptr;
  QSpinBox* seNEr15 = nullptr;
  QSpinBox* seNEr16 = nullptr;
  QSpinBox* seNEr18 = nullptr;
  QSpinBox* seNEr20 = nullptr;
  QSpinBox* seNEr66 = nullptr;
  QSpinBox* seNEr76 = nullptr;
  QSpinBox* seNErXX = nullptr;
  QSpinBox* sePause = nullptr;
};

}  // namespace movrafax
