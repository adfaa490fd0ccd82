/*
 * Turns the current line's document, number and options into one command text and hands it to the
 * engine. WT_SetParamAndSend drives it: it refuses a busy line, stops the old redial, has
 * WT_BuildSendCommand compose the text, fills the shared line record and only then sends the
 * command. Building the text is not free of side effects, since for an automatic send it fills the
 * line's number lists and may arm the redial.
 */
#include "movrafax/send_handover.h"

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <vector>

#include "client/common/engine_command.h"
#include "client/common/lang_unit.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/short_string.h"
#include "shared_records/line_record.h"
#include "movrafax/line_settings.h"
#include "movrafax/phone_numbers.h"
#include "movrafax/program_settings.h"
#include "movrafax/settings_store.h"
#include "movrafax/state_records.h"
#include "platform/codepage/codepage.h"

namespace movrafax {

using kx::lsMovraFax;

TSendRequestState SendRequest;

namespace {

constexpr int32_t kStatusReadyToBreak = 502;
constexpr int32_t kStatusOffHook = 600;
constexpr uint16_t kSendOptionDeleteAfterSend = 0x0001;

LineRecord* CurrentView() {
  TPerLineGuiRecord* line = PerLineGui(CurrentLine);
  return line ? line->LineView : nullptr;
}

// The redial of the current line stops before a new job; a mode-1 job arms it again.
void StopRedial(TPerLineGuiRecord& line) {
  line.RedialActive = false;
  line.RedialWaiting = false;
  line.RedialArmed = false;
}

// The command kept for redialling ends in an open " /t:" with no number after it, unlike the one
// sent now. The attempt count starts again at zero.
void StartRedial(TPerLineGuiRecord& line, const std::string& command) {
  line.RedialCommand = CutText(command, kRedialCommandChars);
  line.RedialActive = true;
  line.RedialAttempt = 0;
}

}  // namespace

// A line without a view counts as free. Sending or receiving alone does not make it busy: the two
// status codes tested last let a new job through.
bool WT_LineBusyWithSession() {
  const LineRecord* view = CurrentView();
  if (!view) return false;
  const bool inSession = view->lineState == kLineStateSending || view->lineState == kLineStateReceiving;
  return inSession && view->statusCode != kStatusReadyToBreak && view->statusCode != kStatusOffHook;
}

std::string WT_BuildSendCommand(int mode, int viewScale, const TSendPageChoice* wizardPages) {
  TPerLineGuiRecord& line = *PerLineGui(CurrentLine);
  std::string text = " /g" + std::to_string(viewScale);
  if (mode == sjAutoSend || mode == sjManualSend) {
    text += " /s:" + kx::CommandArgument(CurrentLineBlock.LastFileName);
    if (wizardPages && wizardPages->selected)
      text += ":" + std::to_string(wizardPages->first) + ":" + std::to_string(wizardPages->last);
  }
  if (mode == sjAutoSend) {
    WT_SplitNumbers(CurrentLineBlock.LastPhoneNumber, false, line.LineList1, &line.LineList2);
    if (CurrentLineBlock.AutoDial)
      StartRedial(line, text + " /t:");
    else
      CurrentLineBlock.FirstPage = 1;
    // Both lists need an entry, or the command goes out with no number at all. Only the first pair
    // is used here.
    if (!line.LineList1.empty() && !line.LineList2.empty())
      text += " /t:" + WT_QuoteNumberForCommand(line.LineList1.front()) + " /tc:" +
              kx::CommandArgument(line.LineList2.front());
  }
  if (mode == sjPolling) text += " /o:" + WT_QuoteNumberForCommand(CurrentLineBlock.LastPhoneNumber);
  return text;
}

bool WT_SetParamAndSend(int mode, int viewScale, const TSendPageChoice* wizardPages) {
  if (WT_LineBusyWithSession()) {
    kx::ShowErrorMsg(kx::GetLangConst("Не завершен предыдущий сеанс", "cInProgress", lsMovraFax));
    return false;
  }
  std::error_code error;
  // The error code overload keeps a missing file from throwing; the result is ignored on purpose.
  std::filesystem::remove(kx::DataPath + "$$temp$$.kxf", error);
  const uint16_t keptOptions = CurrentLineBlock.SendOptions;
  TPerLineGuiRecord& line = *PerLineGui(CurrentLine);
  // This must come before the command is built, because building it may arm the redial for the new
  // job, which a later stop would undo.
  StopRedial(line);
  if ((mode == sjAutoSend || mode == sjManualSend) && SendRequest.StartMode == 0 &&
      (CurrentLineBlock.SendOptions & kSendOptionDeleteAfterSend)) {
    // Only the stored value loses the bit: the job in hand keeps it.
    try {
      // Options 0x0005 are stored as 0x0004, for example. A failed write is reported, but the send
      // goes on.
      SaveInt(WT_SendSection(), "Options", CurrentLineBlock.SendOptions & ~kSendOptionDeleteAfterSend);
    } catch (const TSettingsWriteError& e) {
      kx::ShowErrorMsg("Error in SetParamAndSend: " + e.section + " " + e.key);
    }
  }
  const std::string text = WT_BuildSendCommand(mode, viewScale, wizardPages);
  LineRecord* view = line.LineView;
  if (mode == sjManualSend) {
    line.SendPending = true;
    if (view) {
      const uint32_t confirm = (Settings.ConfirmStart ? kRecordFlagConfirmStart : 0u) |
                               (Settings.ConfirmStop ? kRecordFlagConfirmBreak : 0u);
      // Only the two confirmation bits are the program's: the engine's own bits stay.
      std::atomic_ref<int32_t> flags = RecordWord(view, offsetof(LineRecord, flags));
      // Clearing both bits first lets a confirmation that was switched off in the settings
      // disappear; the OR alone could only add bits.
      flags.fetch_and(~static_cast<int32_t>(kRecordFlagConfirmStart | kRecordFlagConfirmBreak));
      flags.fetch_or(static_cast<int32_t>(confirm));
    }
  }
  // The record is filled before the command goes out, so the names are in place when the engine
  // acts on it. It holds Windows-1251 text, while the line keeps the same cut names in UTF-8.
  if (view) {
    const std::string addressee = CutText(CurrentLineBlock.Title, kShortTextChars);
    const std::string company = CutText(MainWorkBlock.LastCompany, kShortTextChars);
    kx::SetFieldText(view->addressee, platform::Utf8ToCp1251(addressee));
    kx::SetFieldText(view->company, platform::Utf8ToCp1251(company));
    line.NextAddressee = addressee;
    line.NextCompany = company;
  }
  SendLineCommand(text, CurrentLine);
  CurrentLineBlock.SendOptions = keptOptions;
  return true;
}

}  // namespace movrafax
