#include "movrafax/settings/pages/call_log_rules.h"

#include <QCheckBox>
#include <QWidget>

#include <initializer_list>

#include "movrafax/library_binding.h"
#include "movrafax/modem_list.h"
#include "movrafax/settings/pages/chip_commands.h"
#include "movrafax/state_records.h"

namespace movrafax {

namespace {

void Show(QWidget* dialog, std::initializer_list<const char*> names, bool shown) {
  for (const char* name : names)
    if (auto* control = dialog->findChild<QWidget*>(name)) control->setVisible(shown);
}

}  // namespace

void UpdateCallLogPages(QWidget* dialog, bool voice) {
  for (const char* name : {"shSnoop", "shSnoop1", "shSnoop2", "shSnoop3"})
    if (auto* page = dialog->findChild<QWidget*>(name)) page->setEnabled(voice);
  if (!voice)
    for (const char* name : {"cbSNOOP_InOn", "cbSNOOP_OutOn"})
      if (auto* box = dialog->findChild<QCheckBox*>(name)) box->setChecked(false);
  const int32_t chip = CurrentLineBlock.ModemChip;
  Show(dialog, {"seBlockingT3", "lb_seBlockingT3", "lb_seBlockingT3_unit"}, WT_ChipHasHangupGuard());
  const bool request = chip == 35 || chip == 83;
  Show(dialog,
       {"cbSNOOP_InAONOn", "seSnoopAonTime1", "lb_seSnoopAonTime1", "lb_seSnoopAonTime1_unit", "seSnoopAonTime2",
        "lb_seSnoopAonTime2", "lb_seSnoopAonTime2_unit", "cbSNOOP_ResetRegister"},
       request);
  // Chip 83 makes its one request without a count.
  Show(dialog, {"seSnoopAonRetries", "lb_seSnoopAonRetries"}, request && chip != 83);
  if (auto* onHook = dialog->findChild<QCheckBox*>("cbSNOOP_OnHook")) {
    // Without kxcore32 nothing is known of the chip: the box is left to the voice functions.
    const bool hidden = voice && (!Core.GetChipParam || ChipCommands(chip).lineWithoutConnection);
    onHook->setEnabled(hidden);
    if (!hidden) onHook->setChecked(false);
  }
  Show(dialog, {"GroupBox2"}, chip != 35 && chip != 83);
  Show(dialog, {"cbSNOOP_ONLYLOCALPHONE"}, chip == 35 || chip == 36);
}

}  // namespace movrafax
