// The main window's voice action (Ctrl+V): the record and play dialog, reachable by the line's
// reactions while it is open, and what its result asks for.
#include <QAction>
#include <QPointer>

#include "client/common/event_sounds.h"
#include "movrafax/engine_events.h"
#include "movrafax/main_window.h"
#include "movrafax/send_wizard/voice_record_dialog.h"
#include "movrafax/state_records.h"

namespace movrafax {

namespace {

constexpr int kDoneSound = 7;
constexpr int kCancelSound = 8;

}  // namespace

void TKXForm1::InstallVoiceAction() {
  auto* voice = new QAction(this);
  voice->setObjectName("ActionVoice");
  voice->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
  voice->setShortcutContext(Qt::WindowShortcut);
  connect(voice, &QAction::triggered, this, [this] { ShowVoiceDialog(); });
  addAction(voice);
}

void TKXForm1::ShowVoiceDialog() {
  if (voiceDialog_) {
    voiceDialog_->raise();
    voiceDialog_->activateWindow();
    return;
  }
  QPointer<TPlayRecDlg> dialog = new TPlayRecDlg(this);
  voiceDialog_ = dialog;
  display_.SetVoiceDialog(dialog);
  const int result = dialog->ExecuteDialog();
  display_.SetVoiceDialog(nullptr);
  voiceDialog_ = nullptr;
  delete dialog;
  switch (result) {
    case kPlayRecOk: kx::PlayEventSound(kDoneSound); break;
    case kPlayRecSend:
      kx::PlayEventSound(kDoneSound);
      CurrentLineBlock.LastFileName = CutText(MainWorkBlock.VoiceFileName, kPathChars);
      EventRequests.DocumentPrepared = true;
      EventRequests.SendWizardRequested = true;
      break;
    default: kx::PlayEventSound(kCancelSound); break;
  }
  activateWindow();
}

}  // namespace movrafax
