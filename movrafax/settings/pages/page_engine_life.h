// "Исполнительный модуль — Общие" (shMisc2): the engine's life: staying in memory after the main
// program, starting with the desktop session, running as the system's service, the blinking tray
// icon. The main program applies the autostart at its apply step; the service is set up by the
// privileged helper when the box is ticked, and a refusal unticks the box and keeps the stored
// mode. The computer is never restarted over a modem that cannot be reached: the page offers no
// such choice and leaves a stored one as it is.
#pragma once

#include <stdint.h>

#include "movrafax/settings/pages/settings_page.h"

class QCheckBox;

namespace movrafax {

struct TEngineLife {
  bool AlwaysInMemory = false;
  bool AutoRun = false;
  int32_t NTService = 1;  // 3 runs the engine as the service
  int32_t BlinkIcon = 3;
};

// Written once, when the file lacks them: the ring cadence limits.
inline constexpr const char* kMinDronDrof = "9,0,0,0,0,0,0,0, 4,1,4,0,0,0,0,0, 3,1,3,1,6,0,0,0, 2,1,9,1,2,0,0,0";
inline constexpr const char* kMaxDronDrof = "25,0,0,0,0,0,0,0, 11,8,11,0,0,0,0,0, 5,3,5,3,9,0,0,0, 4,3,11,3,4,0,0,0";

class TPageEngineLife : public TSettingsPage {
  Q_OBJECT

 public:
  explicit TPageEngineLife(QWidget* parent);
  void DefNames() override;
  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  TEngineLife ControlValues() const;

  void cbBlinkIconClick();
  // A service is always in memory: the box is off while the service is chosen.
  void cbRunServiceClick();

 private:
  // [MovraDrv] NTService written at once; false (and said) when the file could not be written.
  bool StoreServiceMode(int32_t mode);
  TEngineLife loaded_;
  QCheckBox* cbStayDrvInMemory = nullptr;
  QCheckBox* cbAutoRun = nullptr;
  QCheckBox* cbRunService = nullptr;
  QCheckBox* cbBlinkIcon = nullptr;
  QCheckBox* cbRunLogBook = nullptr;
};

}  // namespace movrafax
