/*
 * Edits whether the engine stays in memory, how it is started and what its blinking icon does. The
 * values come from the Settings model and from the [MovraDrv] section, and loaded_ keeps them for
 * comparison with ControlValues. Turning the service on is the special case in SavePage: the mode
 * goes to the file at once and the service is requested before the batch is filled, so that a
 * refusal already shows in the box. PageSaved refreshes loaded_ and the model.
 */
#include "movrafax/settings/pages/page_engine_life.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include <cstring>
#include <string>

#include "client/common/lang_sections.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "movrafax/program_settings.h"
#include "movrafax/service_mode.h"
#include "movrafax/settings/settings_batch.h"
#include "platform/ini/ini.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

// Bits of BlinkIcon: both boxes ticked give 3, blinking alone 1, neither 0.
constexpr int32_t kBlink = 0x01, kRunLogBook = 0x02;
constexpr int32_t kServiceOn = 3, kServiceOff = 1;

const TControlText kTexts[] = {
    {"cbStayDrvInMemory", "Оставлять исполнительный модуль в памяти после закрытия программы", "cpdStayDrv", lsMovraFax},
    {"cbAutoRun", "Запускать при входе в систему", "cAutoRun", lsMovraFax},
    {"cbRunService", "Запускать исполнительный модуль как системную службу", "cpdRunService", lsMovraFax},
    {"cbBlinkIcon", "Мигать значком при наличии новых сообщений", "cpdBlinkIcon", lsMovraFax},
    {"cbRunLogBook", "Запускать Журнал по щелчку на мигающем значке", "cpdRunLogBook", lsMovraFax},
};

}  // namespace

TPageEngineLife::TPageEngineLife(QWidget* parent) : TSettingsPage("shMisc2", parent) {
  auto* outer = new QVBoxLayout(this);
  cbStayDrvInMemory = Add<QCheckBox>(outer, "cbStayDrvInMemory");
  cbAutoRun = Add<QCheckBox>(outer, "cbAutoRun");
  cbRunService = Add<QCheckBox>(outer, "cbRunService");
  cbBlinkIcon = Add<QCheckBox>(outer, "cbBlinkIcon");
  cbRunLogBook = Add<QCheckBox>(outer, "cbRunLogBook");
  outer->addStretch(1);
  connect(cbBlinkIcon, &QCheckBox::toggled, this, &TPageEngineLife::cbBlinkIconClick);
  // toggled also follows setChecked, so the memory box is enabled or disabled when code changes
  // the service box, as after a refusal in SavePage.
  connect(cbRunService, &QCheckBox::toggled, this, &TPageEngineLife::cbRunServiceClick);
  // The user's click, not the loader's: a service stays in memory and starts with the session.
  connect(cbRunService, &QCheckBox::clicked, this, [this](bool on) {
    if (!on) return;
    // cbRunServiceClick may have disabled this box already; setChecked works on it all the same.
    cbStayDrvInMemory->setChecked(true);
    cbAutoRun->setChecked(true);
  });
}

void TPageEngineLife::DefNames() { ApplyTexts(kTexts); }

void TPageEngineLife::LoadPage() {
  loaded_.AlwaysInMemory = Settings.AlwaysInMemory;
  loaded_.AutoRun = Settings.AutoRun;
  // The file's mode is kept here, while the box shows the mode in use; where the two differ,
  // SavePage sees a change without a click.
  loaded_.NTService = kx::ReadIniInteger("MovraDrv", "NTService", kServiceOff);
  loaded_.BlinkIcon = kx::ReadIniInteger("MovraDrv", "BlinkIcon", 3);
  cbStayDrvInMemory->setChecked(loaded_.AlwaysInMemory);
  cbAutoRun->setChecked(loaded_.AutoRun);
  // The mode the engine was started in.
  cbRunService->setChecked(Settings.ServiceMode);
  cbRunService->setEnabled(kx::WinVersion >= 2);
  cbBlinkIcon->setChecked(loaded_.BlinkIcon & kBlink);
  // A stored 2, without the blink bit, leaves both boxes clear.
  cbRunLogBook->setChecked((loaded_.BlinkIcon & kBlink) && (loaded_.BlinkIcon & kRunLogBook));
  // Both handlers are called by hand, because toggled is silent when a box already had the loaded
  // state.
  cbBlinkIconClick();
  cbRunServiceClick();
}

void TPageEngineLife::cbRunServiceClick() { cbStayDrvInMemory->setEnabled(!cbRunService->isChecked()); }

TEngineLife TPageEngineLife::ControlValues() const {
  TEngineLife v;
  v.AlwaysInMemory = cbStayDrvInMemory->isChecked();
  v.AutoRun = cbAutoRun->isChecked();
  v.NTService = cbRunService->isChecked() ? kServiceOn : kServiceOff;
  // A tick left in the disabled logbook box does not count: without blinking the result is 0.
  v.BlinkIcon = (cbBlinkIcon->isChecked() ? kBlink : 0) | (cbBlinkIcon->isChecked() && cbRunLogBook->isChecked() ? kRunLogBook : 0);
  return v;
}

bool TPageEngineLife::SavePage(TSettingsBatch& batch) {
  // The service the helper sets up starts at once, and runs only when the file names that mode:
  // the mode is stored first; refused, the box and the mode go back to what they were.
  if (cbRunService->isChecked() && loaded_.NTService != kServiceOn) {
    // With 1 loaded, the file gets 3 before the helper is asked; if that write fails, the helper
    // is not asked and nothing needs undoing. A refusal writes the 1 back, and the rest of the
    // page is still saved.
    const bool stored = StoreServiceMode(kServiceOn);
    if (!stored || !WT_RequestServiceMode(cbAutoRun->isChecked())) {
      cbRunService->setChecked(false);
      if (stored) StoreServiceMode(loaded_.NTService);
    }
  }
  // Read only now, because the block above may have cleared the service box.
  const TEngineLife v = ControlValues();
  batch.Int("MovraDrv", "NTService", loaded_.NTService, v.NTService);
  batch.Bool("MovraDrv", "AlwaysInMemory", loaded_.AlwaysInMemory, v.AlwaysInMemory);
  batch.Bool("User", "AutoRun", loaded_.AutoRun, v.AutoRun);
  batch.Int("MovraDrv", "BlinkIcon", loaded_.BlinkIcon, v.BlinkIcon);
  // Written when absent only: a batch value equal to what it loaded writes nothing else.
  const std::string minimum = kx::ReadIniString("MovraDrv", "MinDronDrof", kMinDronDrof);
  const std::string maximum = kx::ReadIniString("MovraDrv", "MaxDronDrof", kMaxDronDrof);
  batch.Text("MovraDrv", "MinDronDrof", minimum, minimum);
  batch.Text("MovraDrv", "MaxDronDrof", maximum, maximum);
  return true;
}

// Writes this one key straight to the settings file, outside the batch. A failure is shown here,
// so the caller needs only the result.
bool TPageEngineLife::StoreServiceMode(int32_t mode) {
  int error = 0;
  if (platform::IniFile(SettingsFileName()).Update(
          [&](platform::IniEditor& e) { e.WriteString("MovraDrv", "NTService", std::to_string(mode)); }, &error))
    return true;
  ShowPageError("SavePage", std::strerror(error));
  return false;
}

void TPageEngineLife::PageSaved() {
  // Without this the next SavePage would compare with outdated values and could request the
  // service a second time.
  loaded_ = ControlValues();
  // The main program writes these from its model and applies the autostart.
  Settings.AlwaysInMemory = loaded_.AlwaysInMemory;
  Settings.AutoRun = loaded_.AutoRun;
}

void TPageEngineLife::cbBlinkIconClick() { cbRunLogBook->setEnabled(cbBlinkIcon->isChecked()); }


}  // namespace movrafax
