// The pages below "Набор номера": "Автоматический повтоp" (shTr1b), whether and how often a busy
// or silent number is dialled again, and "Дополнительные" (shTr1c), how the modem dials (the dial
// tone, the busy tone, data mode, the line lifted by a command of its own, long dial commands).
#pragma once

#include "movrafax/settings/modem_fax_settings.h"
#include "movrafax/settings/pages/page_group.h"

class QCheckBox;
class QLineEdit;

namespace movrafax {

class TDialingPages : public TPageGroup {
 public:
  explicit TDialingPages(QStackedWidget* stack);

  void DefNames();
  void Load(const TModemFaxSettings& values);
  void Store(TModemFaxSettings& values) const;
  // Data-mode dialling needs the voice functions; chip 160 dials in neither way of its own.
  void UpdateRules(bool voiceOn, bool chip160);

  void cbAutoDialClick();
  void edWaitDialtoneChange();

 private:
  QCheckBox* cbAutoDial = nullptr;
  QSpinBox* sedRep = nullptr;
  QSpinBox* sedInterval = nullptr;
  QCheckBox* cbWaitDialTone = nullptr;
  QCheckBox* cbBusyOff = nullptr;
  QCheckBox* cbDataModeDialing = nullptr;
  QCheckBox* cb2CommandDialing = nullptr;
  QSpinBox* seMaxCommandLen = nullptr;
  QLineEdit* edWaitDialtone = nullptr;
};

}  // namespace movrafax
