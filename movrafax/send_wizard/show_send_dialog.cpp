// The main window's side of the send wizard: its actions (F5, Alt+F5), opening the wizard, and
// acting on its result, the send hand-over among them.
#include <QAction>
#include <QPointer>

#include <filesystem>

#include "client/common/event_sounds.h"
#include "client/common/lang_unit.h"
#include "client/common/message_dialogs.h"
#include "client/common/text_utils.h"
#include "movrafax/document_printing.h"
#include "movrafax/engine_events.h"
#include "movrafax/engine_link.h"
#include "movrafax/main_window.h"
#include "movrafax/program_settings.h"
#include "movrafax/send_handover.h"
#include "movrafax/send_wizard/scheduled_sending.h"
#include "movrafax/send_wizard/send_dialog.h"
#include "movrafax/state_records.h"

namespace movrafax {

using kx::lsMovraFax;

namespace {

constexpr int kCancelSound = 8;
constexpr uint16_t kSendOptionDeleteAfterSend = 0x0001;

}  // namespace

void TKXForm1::InstallSendActions() {
  auto* send = new QAction(this);
  send->setObjectName("ActionSend");
  send->setShortcut(QKeySequence(Qt::Key_F5));
  send->setShortcutContext(Qt::WindowShortcut);
  connect(send, &QAction::triggered, this, [this] { ShowSendDialog(true); });
  auto* quickSend = new QAction(this);
  quickSend->setObjectName("ActionQSend");
  quickSend->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F5));
  connect(quickSend, &QAction::triggered, this, [this] { ShowSendDialog(false); });
  // A QAction's shortcut works only once the action is added to a widget, so without these two
  // calls neither key would do anything.
  addAction(send);
  addAction(quickSend);
}

// While the wizard exists its page choice goes along with the job; otherwise a null choice is
// passed. `pages` lives on this stack frame, so the pointer is good only during the call.
bool TKXForm1::SetParamAndSend(int mode) {
  TSendPageChoice pages;
  const TSendPageChoice* choice = nullptr;
  if (sendDialog_) {
    pages = sendDialog_->PageChoice();
    choice = &pages;
  }
  return WT_SetParamAndSend(mode, kDefaultViewScale, choice);
}

void TKXForm1::ShowSendDialog(bool wizardMode) {
  // A second request while the wizard is open only brings it to the front, so one wizard exists at
  // a time.
  if (sendDialog_) {
    sendDialog_->raise();
    sendDialog_->activateWindow();
    return;
  }
  QPointer<TSendDialog> dialog = new TSendDialog(this);
  sendDialog_ = dialog;
  dialog->MainWindowId = window_;
  EventRequests.SendWizardOpen = true;
  // A pending forward page opens the full wizard even for the quick action: Alt+F5 with
  // ForwardPage 3 gives true, with 0 it gives false.
  const bool stored = dialog->Execute(wizardMode || SendRequest.ForwardPage > 0);
  EventRequests.SendWizardOpen = false;
  if (stored) {
    if (SendRequest.StartMode == 0) CurrentLineBlock.InputData.clear();
    WT_WriteParam();
  }
  const int result = dialog->result();
  // Cleared once Execute has used it, or the next quick send would open as the full wizard again.
  SendRequest.ForwardPage = 0;
  switch (result) {
    case swrCancelled:
      kx::PlayEventSound(kCancelSound);
      if (SendRequest.StartMode == 2 || SendRequest.CommandLineFileMode) {
        const std::string prepared = MainWorkBlock.CommandLineDocument;
        std::error_code error;
        // The prepared file goes only if it exists and is not marked as kept. The delete option is
        // tested before the question, so with that bit set the user is not asked.
        if (!prepared.empty() && std::filesystem::exists(prepared, error) && !SendRequest.PreparedDocumentKept &&
            ((CurrentLineBlock.SendOptions & kSendOptionDeleteAfterSend) ||
             kx::AskYesNo(kx::GetLangConst("Удалить подготовленное факсимильное сообщение?", "cDelFile",
                                           lsMovraFax)) == kx::mrYes))
          std::filesystem::remove(prepared, error);
        CurrentLineBlock.LastFileName.clear();
        MainWorkBlock.CommandLineDocument.clear();
        // The program was started for this job: it ends with it, unless other work reached it since.
        if (Settings.AutoShutDown && !handoverArrived_ && !commandLineFiles_.Collecting())
          QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
      }
      break;
    case swrAutoSend: SetParamAndSend(sjAutoSend); break;
    case swrManualSend: SetParamAndSend(sjManualSend); break;
    case swrPolling: SetParamAndSend(sjPolling); break;
    case swrEMail: dialog->PrepareEmailFile(); break;
    case swrSchedule: WT_OfferScheduledSending(this); break;
    default: break;
  }
  // Cleared only after the switch, because SetParamAndSend reads the page choice from the open
  // dialog, and before the delete, so the member does not outlive the dialog it names.
  sendDialog_ = nullptr;
  delete dialog;
  activateWindow();
  // Reset last: the stored branch and the cancel branch above both still read it.
  SendRequest.StartMode = 0;
  // The document goes to the fax printer; its fax document opens the wizard again when it is back.
  if (result == swrPrint) WT_PrintFile(CurrentLineBlock.LastFileName);
}

}  // namespace movrafax
