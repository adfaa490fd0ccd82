/*
 * Turns the engine's notices and the sibling programs' requests into changes of the per-line
 * records, calls on the display interface and flags in EventRequests. An end-of-session code
 * either stops the redial of its line or sets it waiting; RedialStep then counts the wait down and
 * sends the stored command with the next number. Records are updated for whichever line is named,
 * while sounds and error texts are kept to the current line. No window is opened or closed here:
 * the handlers set SendWizardRequested or CloseRequested, which have to be acted on afterwards.
 */
#include "movrafax/engine_events.h"

#include <algorithm>
#include <cmath>

#include "client/common/date_time.h"
#include "client/common/engine_command.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/product_names.h"
#include "client/common/short_string.h"
#include "shared_records/line_record.h"
#include "movrafax/library_binding.h"
#include "movrafax/line_helpers.h"
#include "movrafax/program_settings.h"
#include "movrafax/send_handover.h"
#include "movrafax/settings_store.h"
#include "movrafax/state_records.h"
#include "platform/codepage/codepage.h"
#include "platform/msg/message_ids.h"
#include "platform/msg/msg.h"

namespace movrafax {

TEventRequests EventRequests;

namespace {

constexpr double kSecondsPerDay = 86400.0;

// The session's result text as the user reads it: kxlib's text and the code.
std::string EventText(uint32_t code) {
  // Only the low 16 bits select the text, but the whole code is printed: 0x10019 looks up text 25
  // and shows "(65561)".
  return WT_ErrorText(static_cast<int32_t>(code & 0xFFFF)) + " (" + std::to_string(code) + ")";
}

void PostToLogBookWindow(uint32_t message) {
  for (platform::WindowId window : platform::FindWindows("TMainWindowLB", kx::kProductTitle))
    platform::PostMessage(window, message, 0, 0);
}

// The line's shared record takes the next session's names, cut to their fields.
void WriteNextNames(LineRecord* record, const TPerLineGuiRecord& gui) {
  kx::SetFieldText(record->addressee, platform::Utf8ToCp1251(CutText(gui.NextAddressee, kShortTextChars)));
  kx::SetFieldText(record->company, platform::Utf8ToCp1251(CutText(gui.NextCompany, kShortTextChars)));
}

}  // namespace

int PostToSiblingWindows(uint32_t message, uint64_t wParam) {
  if (message == platform::WM_CLOSE && !kx::ReadIniBool("History", "CloseAllAppl", false)) return 0;
  // Counts only posts that PostMessage accepted, so 0 can mean no window found, failed posts, or a
  // WM_CLOSE held back by the setting.
  int posted = 0;
  for (const char* windowClass : {"TMainWindowLB", "TFm1", "TManagerMainForm", "Tfm2", "TScriptEdMainForm"})
    for (platform::WindowId window : platform::FindWindows(windowClass, kx::kProductTitle))
      posted += platform::PostMessage(window, message, wParam, 0) ? 1 : 0;
  return posted;
}

bool IsRedialCode(uint32_t code, bool armed) {
  switch (code) {
    case 15:
    case 16:
    case 17:
    case 25:
    case 102:
    case 103: return true;
    // On an armed line code 18 is no redial code, so HandleEngineEvent takes its last branch and
    // stops the redial.
    case 18: return !armed;
    default: return false;
  }
}

int32_t RedialWaitSeconds() { return EffectiveDialInterval(); }

bool HandleEngineEvent(uint32_t code, int64_t lineParam, const std::string& source, TEngineEventDisplay& display) {
  // The engine names the line it ran the session on; 0 is its first line.
  const int line = lineParam == 0 ? 1 : static_cast<int>(lineParam);
  // PerLineGui is dereferenced without a null test just below, so a line out of range has to be
  // turned away first.
  if (line < 1 || line > LineCount) return false;
  TPerLineGuiRecord& gui = *PerLineGui(line);
  const bool current = line == CurrentLine;
  const std::string text = EventText(code);
  WT_ClearConfirmFlags(gui.LineView);

  if (code == 0) {
    WT_StopRedial(line);
    if (current) display.PlaySound(21);
    WT_CountNewMessages();
    display.ShowMessageCounters();
    display.ClearErrorDisplay();
    if (current) display.ShowSessionDone();
  } else if (code == 8) {
    WT_StopRedial(line);
  } else if (code == 20 || code == 69) {
    WT_StopRedial(line);
    if (current) display.ShowLineError(text, false);
  } else if (IsRedialCode(code, gui.RedialArmed)) {
    // The attempt is counted before the limit is tested: with RepeatDial 3 the first two failures
    // wait and the third calls WT_StopRedial. RedialWaiting copies RedialActive only after that
    // possible stop, so the order matters.
    ++gui.RedialAttempt;
    if (gui.RedialAttempt >= Settings.RepeatDial) WT_StopRedial(line);
    gui.RedialWaiting = gui.RedialActive;
    if (gui.RedialActive) gui.RedialBaseTime = kx::Now();
    if (current) display.ShowLineError(text, false);
  } else {
    WT_StopRedial(line);
    if (current) display.ShowLineError(text, false);
  }

  if (EventRequests.ShutDownAfterJob && EventRequests.SendWizardOpen) EventRequests.ShutDownAfterJob = false;
  if (current) {
    if ((EventRequests.ExitAfterSession && EventRequests.AutoAnswerSwitch) ||
        (EventRequests.ShutDownAfterJob && code == 0 && !EventRequests.DocumentToPrintFirst))
      EventRequests.CloseRequested = true;
    // Both switches serve one session: the first event of the current line clears them whatever
    // its code, while events of other lines leave them set.
    EventRequests.ExitAfterSession = false;
    EventRequests.AutoAnswerSwitch = false;
    (void)source;  // the trail of a recording stopped here; the display ends it
  }
  PostToLogBookWindow(WM_LOGBOOK_REFRESH);
  display.FlashTaskBar();
  return true;
}

bool HandleEngineSettingChanged(uint64_t kind, int64_t lineParam) {
  const int line = lineParam == 0 ? 1 : static_cast<int>(lineParam);
  if (line < 1 || line > LineCount) return false;
  if (kind == 1) {
    PerLineGui(line)->AnswRepl = CutText(kx::ReadIniString("Voice" + std::to_string(line), "AnswRepl", ""), kPathChars);
    return false;
  }
  // CurrentLineBlock holds the settings of one line only, so a change for another line is not
  // taken over.
  if (kind == 2 && line == CurrentLine) {
    CurrentLineBlock.AutoReceive = kx::ReadIniBool("Receive" + std::to_string(line), "AutoReceive", false);
    return true;
  }
  return false;
}

void TakeLastFileName() {
  CurrentLineBlock.LastFileName = CutText(kx::ReadIniString("History", "LastFileName", ""), kPathChars);
}

void HandleSendRequest(uint64_t kind, int64_t page) {
  EventRequests.PageToSend = static_cast<int32_t>(page);
  // Kept because loading the addressee can replace the number, which is put back if the settings
  // dialog is open.
  const std::string savedNumber = CurrentLineBlock.LastPhoneNumber;
  WT_LoadLastAddressee(kind == 1);
  EventRequests.AddressFromPhonebook = kind == 0;
  if (EventRequests.SettingsDialogOpen) {
    // The settings dialog takes the number for its own field; the number to dial stays.
    CurrentLineBlock.LastPhoneNumber = savedNumber;
    return;
  }
  if (kind == 1) TakeLastFileName();
  if (!EventRequests.SendWizardOpen) {
    // The wizard that opens on the next tick starts with this recipient, a phonebook's with its
    // country and area.
    SendRequest.RestoreRecipient = true;
    SendRequest.RestoreNumber = kind == 0;
    EventRequests.DocumentPrepared = true;
    EventRequests.SendWizardRequested = true;
  }
}

bool HandleNewMarkChanged(uint64_t bits, TEngineEventDisplay& display) {
  if (bits & 2) {
    // The flag swallows a single voice notice and is reset at once; the next one recounts the
    // messages.
    if (OwnNewMarkChange) {
      OwnNewMarkChange = false;
      return false;
    }
    WT_CountNewMessages();
  } else {
    WT_FaxNewMarkChanged(bits & 1);
  }
  display.ShowMessageCounters();
  return true;
}

void RedialStep(int line, double now, TEngineEventDisplay& display) {
  TPerLineGuiRecord* gui = PerLineGui(line);
  if (!gui || !gui->RedialWaiting) return;
  const double due = gui->RedialBaseTime + RedialWaitSeconds() / kSecondsPerDay;
  const bool current = line == CurrentLine;
  if (now < due) {
    // Rounded up, so 28.4 seconds left show as 29; the small subtraction keeps a rounding error
    // from turning an exact 29 into 30.
    if (current) display.ShowRedialCountdown(static_cast<int>(std::ceil((due - now) * kSecondsPerDay - 1e-6)));
    return;
  }
  // Cleared before dialling, so one wait gives one call; the next failure event sets it again.
  gui->RedialWaiting = false;
  display.ClearErrorDisplay();
  if (current) display.ShowRedialCountdown(-1);
  if (gui->LineList1.empty()) {
    WT_StopRedial(line);
    return;
  }
  if (gui->LineView) WriteNextNames(gui->LineView, *gui);
  // The attempt number walks round the list: with three numbers, attempts 1, 2 and 3 take entries
  // 1, 2 and 0. Entry 0 was the first call, made by the dial key. The empty-list test above also
  // keeps the modulo from dividing by zero.
  const std::string& number = gui->LineList1[static_cast<size_t>(gui->RedialAttempt) % gui->LineList1.size()];
  SendLineCommand(gui->RedialCommand + kx::DialStringArgument(number), line);
}

}  // namespace movrafax
