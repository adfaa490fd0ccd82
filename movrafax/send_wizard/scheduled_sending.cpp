#include "movrafax/send_wizard/scheduled_sending.h"

#include <string>

#include "client/common/main_ini.h"
#include "movrafax/main_texts.h"
#include "movrafax/program_settings.h"
#include "movrafax/settings_store.h"
#include "movrafax/state_records.h"

namespace movrafax {

namespace {

constexpr int kTipScheduleOff = 1;
// The tip's "Да" is its OK button; a test standing in for the box answers Yes.
constexpr int kTipOk = 1;
constexpr int kTipYes = 6;

}  // namespace

bool WT_ScheduledSendingOn() { return Settings.ScheduleSendOn; }

void WT_SetScheduledSending(bool on) {
  Settings.ScheduleSendOn = on;
  kx::WriteIniBoolIfChanged("Send", "SchedSendOn", on);
  // The engine takes the line's switch from its send section.
  kx::WriteIniBoolIfChanged("Send" + std::to_string(CurrentLine), "ScheduleOn", on);
  if (SendLineCommand) SendLineCommand(" /c", CurrentLine);
}

bool WT_OfferScheduledSending(QWidget* form) {
  if (WT_ScheduledSendingOn()) return true;
  const int answer = WT_ShowTip(kTipScheduleOff, 0, 0, form);
  if (answer != kTipOk && answer != kTipYes) return false;
  WT_SetScheduledSending(true);
  return true;
}

}  // namespace movrafax
