// The main window's side of the command line and of the print jobs that come back: the start
// forms, the pending switch texts run one a tick and the requests they leave, the settings
// profiles, and the close with its questions.
#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <algorithm>

#include <filesystem>

#include "client/common/date_time.h"
#include "client/common/event_sounds.h"
#include "client/common/lang_qt.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/product_names.h"
#include "client/common/text_utils.h"
#include "client/common/wave_threads.h"
#include "shared_records/line_record.h"
#include "movrafax/document_printing.h"
#include "movrafax/engine_autostart.h"
#include "movrafax/engine_events.h"
#include "movrafax/engine_link.h"
#include "movrafax/front_keys.h"
#include "movrafax/language_switch.h"
#include "movrafax/line_helpers.h"
#include "movrafax/line_settings.h"
#include "movrafax/main_face.h"
#include "movrafax/main_texts.h"
#include "movrafax/main_window.h"
#include "movrafax/background_gradient.h"
#include "movrafax/program_settings.h"
#include "movrafax/send_handover.h"
#include "movrafax/send_wizard/send_dialog.h"
#include "movrafax/settings_profiles.h"
#include "movrafax/settings_store.h"
#include "movrafax/state_records.h"
#include "platform/msg/msg.h"
#include "platform/paths/data_folders.h"

namespace movrafax {

using kx::lsMovraFax;

namespace {

constexpr int kQuestionSound = 6;
// Event sounds count from 1 and the bits of EventSoundMask from 0, so sound 2 is tested with 1 <<
// 1, the mask value 2.
constexpr int kExitSound = 2;
constexpr int kAnswerNo = 7, kAnswerCancel = 2;
constexpr int32_t kStatusReady = 500, kStatusReadyAfterSession = 502;

// Goes to the line that is current at the moment of the call. Command texts start with a blank, so
// StopEngineOnClose can join " /b" and " /e" into one text.
void SendCommand(const std::string& command) { SendLineCommand(command, CurrentLine); }

}  // namespace

// Mostly leaves flags behind: dialling waits in dialOnStart_ and switch texts in switchQueue_
// until ServeSwitchRequests runs, and the wizard is asked for through EventRequests.
void TKXForm1::TakeStartupParams(const std::vector<std::string>& arguments) {
  const TStartupParams p = ParseStartupParams(arguments);
  SendRequest.DemoMode = p.DemoMode;
  if (p.DemoMode)
    for (int line = 1; line <= LineCount; ++line) WT_SetDemoMode(line, true);
  if (p.StartSendToLastAbonent || p.StartSendLastDocument) {
    WT_LoadLastAddressee(p.StartSendLastDocument);
    if (face_) face_->ShowDialNumber();
    dialOnStart_ = true;
  }
  if (p.StartWithSendDialog || p.ForwardRequest) {
    // A forward request alone takes the last file name from the settings. When the send dialog is
    // asked for as well, this part is skipped and just the wizard opens.
    if (p.ForwardRequest && !p.StartWithSendDialog) {
      CurrentLineBlock.LastFileName = CutText(kx::ReadIniString("History", "LastFileName", ""), kPathChars);
      SendRequest.ForwardPage = p.ForwardPage;
      SendRequest.ForwardRequest = true;
    }
    EventRequests.SendWizardRequested = true;
  }
  // The whole line is the user's own switch text; its documents are taken as a hand-over's are.
  if (p.HasSwitches) switchQueue_.QueueSwitchLine(JoinSwitchItems(arguments), TSwitchSource::User);
}

void TKXForm1::TakeHandoverSwitches(const std::vector<std::string>& arguments) {
  // Arguments without a single switch item queue nothing, so a plain list of documents does not
  // become a switch text here.
  if (std::none_of(arguments.begin(), arguments.end(), IsSwitchItem)) return;
  // The layer proved the hand-over file the user's own; it runs as the internal form, without /U.
  switchQueue_.QueueSwitchLine("/* " + JoinSwitchItems(arguments), TSwitchSource::User);
}

// The callbacks through which the queue reaches the window and the printer. ShowError keeps a
// pointer to this window, so a host must not outlive it. PrintFile reports true for the result
// Printing alone.
TSwitchHost TKXForm1::SwitchHost() {
  TSwitchHost host;
  host.ShowError = [this](const std::string& text) { display_.ShowLineError(text, false); };
  host.PrintFile = [](const std::string& file) { return WT_PrintFile(file) == TPrintFileResult::Printing; };
  return host;
}

// Runs one queued switch text first, so the requests it leaves are served in the same call. Flags
// are cleared before their action, so a nested call during that action does not start it again.
// The current line must have a per-line record, since it is dereferenced unchecked.
void TKXForm1::ServeSwitchRequests() {
  switchQueue_.RunNext(SwitchHost());
  TSwitchRequests& r = SwitchRequests;
  TPerLineGuiRecord& gui = *PerLineGui(CurrentLine);
  // The flag stays set until the line record exists, so dialling asked for at the start is put
  // off, not lost.
  if (dialOnStart_ && CurrentLineRecord) {
    dialOnStart_ = false;
    if (keys_) keys_->DialNumber();
  }
  if (std::exchange(r.MinimizeRequest, false)) showMinimized();
  // The single | is deliberate: both exchanges must run. With || a set AnswerDisplayChanged would
  // leave RingsChanged standing, and the next call would refresh the display a second time.
  if (std::exchange(r.AnswerDisplayChanged, false) | std::exchange(r.RingsChanged, false)) {
    if (face_) face_->ShowAnswerIndicators(true);
    display_.RequestFullRefresh();
  }
  if (std::exchange(r.LineRecordRequest, false)) {
    gui.RecordStart = kx::Now();
    SendCommand(" /q");
  }
  // Not cleared by an exchange in the condition, because the request has to survive until there is
  // a line record to dial on.
  if (r.DialRequest && CurrentLineRecord) {
    r.DialRequest = false;
    if (face_) face_->ShowDialNumber();
    if (keys_) keys_->DialNumber();
  }
  // Both flags end in one send. If both are set, manual wins and the automatic request is dropped
  // with it.
  if (r.SendRequestManual || r.SendRequestAuto) {
    const int mode = r.SendRequestManual ? sjManualSend : sjAutoSend;
    r.SendRequestManual = r.SendRequestAuto = false;
    SetParamAndSend(mode);
  }
  if (std::exchange(r.ReceiveRequest, false)) {
    // The wish to close is handed to EventRequests before the start key is pressed, then dropped
    // here, so a later receive request does not inherit it.
    if (r.CloseAfterReceive) EventRequests.ExitAfterSession = EventRequests.AutoAnswerSwitch = true;
    r.CloseAfterReceive = false;
    if (keys_) keys_->PressStart();
  }
  // Keeps waiting, call after call, until the current line reports status 500.
  if (r.ReceiveWhenReady && CurrentLineRecord && CurrentLineRecord->statusCode == kStatusReady) {
    r.ReceiveWhenReady = false;
    if (keys_) keys_->PressStart();
  }
  // ToggleRecording only flips the state, so the state is checked first: an "on" request during a
  // recording must not stop it. The exchange stands first in the condition, so such a request is
  // still used up.
  if (std::exchange(r.RecordOnRequest, false) && !gui.RecordingFromLine && keys_) keys_->ToggleRecording("RunSwitches");
  if (std::exchange(r.RecordOffRequest, false) && gui.RecordingFromLine && keys_) keys_->ToggleRecording("RunSwitches");
  if (std::exchange(r.ProfileRequest, false) && r.ProfileFileExists) RestoreProfile(r.ProfileFile);
  // Served last, after the other requests of this call. The flag is cleared before close(), so a
  // close the user refuses is not tried again on the next call.
  if (r.CloseRequest && !closed_) {
    r.CloseRequest = false;
    close();
  }
}

bool TKXForm1::TakePrintJob(const std::string& file) {
  TSwitchRequests& r = SwitchRequests;
  MainWorkBlock.CommandLineDocument = CutText(file, kPathChars);
  if (r.PrintThenSendManual || r.ManualSendMode || r.PrintThenSendAuto) {
    // Manual wins over automatic, and just the flag that was used is cleared. With both
    // PrintThenSend flags set, the first job goes out manually and the next one automatically.
    // ManualSendMode is not cleared here, so it applies to later jobs too.
    const int mode = r.PrintThenSendManual || r.ManualSendMode ? sjManualSend : sjAutoSend;
    if (mode == sjManualSend)
      r.PrintThenSendManual = false;
    else
      r.PrintThenSendAuto = false;
    CurrentLineBlock.LastFileName = MainWorkBlock.CommandLineDocument;
    SetParamAndSend(mode);
    return true;
  }
  // The wizard opens with the printed fax as its prepared document; its Cancel offers to delete it.
  SendRequest.StartMode = 2;
  CurrentLineBlock.LastFileName = MainWorkBlock.CommandLineDocument;
  // An open send dialog takes the document at once; otherwise a request is left for the wizard to
  // be opened.
  if (sendDialog_)
    sendDialog_->TakeHandedOverDocument(file);
  else
    EventRequests.SendWizardRequested = true;
  return true;
}

// --- Settings profiles -------------------------------------------------------------------------

void TKXForm1::InstallProfileActions() {
  auto* save = new QAction(this);
  save->setObjectName("ActionSaveProfile");
  OnLanguageTexts(save, [save] { save->setText(kx::LangText("Сохранить настройки", "cSavePfl", lsMovraFax) + "..."); });
  connect(save, &QAction::triggered, this, &TKXForm1::ActionSaveProfileExecute);
  QAction* restore = restoreProfile_ = new QAction(this);
  restoreProfile_->setObjectName("ActionRestoreProfile");
  OnLanguageTexts(restore, [restore] {
    restore->setText(kx::LangText("Загрузить настройки", "cLoadPfl", lsMovraFax) + "...");
  });
  connect(restoreProfile_, &QAction::triggered, this, &TKXForm1::ActionRestoreProfileExecute);
  addAction(save);
  addAction(restoreProfile_);
  // The actions already belong to the window, so they exist even where there is no tools menu to
  // show them.
  if (QMenu* tools = ToolsMenu()) {
    tools->addAction(save);
    tools->addAction(restoreProfile_);
    tools->addSeparator();
  }
  UpdateRestoreProfileAction();
}

// Called on installation and again after a save, since the first saved profile is what makes
// restoring possible. Does nothing before the action exists.
void TKXForm1::UpdateRestoreProfileAction() {
  if (restoreProfile_) restoreProfile_->setEnabled(HasSavedProfiles());
}

namespace {

void PrepareProfileDialog(QFileDialog& dialog) {
  dialog.setDefaultSuffix(kProfileExtension);
  dialog.setDirectory(QString::fromStdString(ProfileFolder()));
  // The pattern is appended in code, so filtering does not depend on what a translation puts into
  // the caption.
  dialog.setNameFilter(QString::fromStdString(kx::GetLangConst("Файлы настроек (*.pfl)", "cPflFilter", lsMovraFax)) +
                       " (*.pfl)");
}

}  // namespace

void TKXForm1::ActionSaveProfileExecute() {
  // The folder must exist before the dialog is pointed at it.
  platform::MakeMissingFolders(ProfileFolder());
  // A set ProfileFileToSave replaces the dialog altogether; an empty name from it counts as a
  // cancel.
  std::string file = ProfileFileToSave ? ProfileFileToSave() : std::string();
  if (!ProfileFileToSave) {
    QFileDialog dialog(this);
    PrepareProfileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The question below is this program's own, in its language.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    file = dialog.selectedFiles().front().toStdString();
  }
  if (file.empty()) return;
  if (kx::FileExists(file) &&
      kx::AskYesNo(kx::GetLangConst("Файл с таким именем существует", "cExistFile", lsMovraFax) + ". " +
                   kx::GetLangConst("Заменить файл?", "cRenameExistFile", lsMovraFax)) != kx::mrYes)
    return;
  // Window state is written to the settings before the profile is made, so that the profile can
  // include it. It comes after the questions, so a cancelled save changes nothing.
  SaveWindowState();
  std::string error;
  if (!SaveSettingsProfile(file, &error)) kx::ShowErrorMsg("Error in ActionSaveProfileExecute: " + error);
  UpdateRestoreProfileAction();
}

void TKXForm1::ActionRestoreProfileExecute() {
  std::string file = ProfileFileToRestore ? ProfileFileToRestore() : std::string();
  if (!ProfileFileToRestore) {
    QFileDialog dialog(this);
    PrepareProfileDialog(dialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    file = dialog.selectedFiles().front().toStdString();
  }
  if (!file.empty()) RestoreProfile(file);
}

// Order matters: the settings file is replaced, then memory is reread from it, then the face is
// redrawn and the line gets its command. A missing file gives no message, and the current settings
// are simply read again.
void TKXForm1::RestoreProfile(const std::string& file) {
  if (kx::FileExists(file) && !WT_RestoreIniFile(file))
    kx::ShowErrorMsg("Error in RestoreProfile: " + file + " cannot be restored");
  WT_ReadParam();
  WT_LoadLineSettings();
  if (face_) {
    // The skin is reloaded only if the stored folder differs from the one in use, ignoring case.
    // Without a stored path the default makes both equal. Loading comes before the indicators and
    // the number are drawn.
    if (kx::LowerAscii(kx::ReadIniString("History", "SkinPath", MainWorkBlock.SkinFolder)) !=
        kx::LowerAscii(MainWorkBlock.SkinFolder))
      face_->LoadSkin();
    face_->ShowAnswerIndicators(true);
    face_->ShowDialNumber();
  }
  display_.RequestFullRefresh();
  SendCommand(" /c");
  RefreshFace();
}

// --- Closing -----------------------------------------------------------------------------------

void TKXForm1::SaveWindowState() {
  // These run first because the position is read back from the settings below, not from the
  // window, so anything they store there has to be in place.
  if (face_) face_->SaveOnClose();
  if (background_) background_->SaveOnClose();
  // A window dragged past the screen's edge comes back where it can be reached.
  const QScreen* screen = this->screen();
  if (!screen) return;
  const QRect area = screen->geometry();
  Guarded("SaveWindowState", [&] {
    if (const auto* type = findChild<QAction*>("ActionType")) SaveBool("History", "ShowKXLeftPanel", type->isChecked());
    SaveWindowBars();
    // On a screen 1080 high the top is held to 0..560, and the left edge on one 1920 wide to
    // 0..1179. The inner max keeps the upper bound from going below zero on a small screen, which
    // std::clamp does not allow.
    SaveInt("History", "MainWindowTop",
            std::clamp(kx::ReadIniInteger("History", "MainWindowTop", 0), 0, std::max(0, area.height() - 520)));
    SaveInt("History", "MainWindowLeft",
            std::clamp(kx::ReadIniInteger("History", "MainWindowLeft", 0), 0, std::max(0, area.width() - 741)));
  });
}

// Builds one command of " /b", " /e", both or neither, and returns false only when the user
// cancels the tip. Without an engine no question is asked and " /e" is never added.
bool TKXForm1::StopEngineOnClose(bool enginePresent, bool breakFirst) {
  TCurrentLineBlock& b = CurrentLineBlock;
  // A class still at -1 is filled from the line record if that holds 1 to 4; any other value
  // leaves it at -1.
  if (b.FaxClass == -1 && CurrentLineRecord && CurrentLineRecord->faxClass >= 1 && CurrentLineRecord->faxClass <= 4)
    b.FaxClass = static_cast<int16_t>(CurrentLineRecord->faxClass);
  std::string command = breakFirst ? " /b" : "";
  if (enginePresent) {
    // One line with status 500 or 502 is enough, and the loop ends as soon as the command is set.
    // A ready line with CloseMode 1 thus gives " /b /e".
    for (int line = 1; line <= LineCount && command.empty(); ++line)
      if (const LineRecord* record = PerLineGui(line)->LineView)
        if (record->statusCode == kStatusReady || record->statusCode == kStatusReadyAfterSession) command = " /b";
    // Mode 1 stops the engine even if it is set to stay in memory, and clears that setting in the
    // store and in memory. Mode 3 respects the setting, mode 2 leaves the engine running, and
    // other values may ask the user.
    switch (SwitchRequests.CloseMode) {
      case 1:
        if (Settings.AlwaysInMemory) {
          Guarded("StopEngineOnClose", [] { SaveBool(WT_MovraDrvSection(), "AlwaysInMemory", false); });
          Settings.AlwaysInMemory = false;
        }
        command += " /e";
        break;
      case 3:
        if (!Settings.AlwaysInMemory) command += " /e";
        break;
      case 2: break;
      default:
        if (Settings.AlwaysInMemory) break;
        if (!b.AutoReceive) {
          command += " /e";
          break;
        }
        // Cancel refuses the close, No stops the engine, and other answers leave it receiving. A
        // hidden tip without a stored answer returns 1 and so keeps the engine too.
        switch (WT_ShowTip(2, 0, 0, this)) {
          case kAnswerCancel: return false;
          case kAnswerNo: command += " /e"; break;
          default: break;
        }
    }
  }
  // Asked first, acted on after: the sibling programs close only once the close goes through.
  PostToSiblingWindows(platform::WM_CLOSE, 0);
  if (!command.empty()) {
    // Set before the command goes out, and only for " /e": after a mere " /b" the engine stays.
    if (command.find(" /e") != std::string::npos) display_.SetClosing(true);
    SendCommand(command);
  }
  return true;
}

bool TKXForm1::FormCloseQuery() {
  if (!CurrentLineRecord || closeFromOutside_) return true;
  // A repeated close during the exit sound skips the questions and the engine commands, which are
  // already done, and succeeds once playing has ended.
  if (waitingExitSound_) return !kx::IsPlaying.load();
  TPerLineGuiRecord& gui = *PerLineGui(CurrentLine);
  const bool exitSwitch = SwitchRequests.CloseMode != 0;
  if (CurrentLineRecord->engineWindow != 0) {
    const int32_t mode = CurrentLineRecord->lineState;
    bool breakSession = false;
    // Line states 2 and 3 count as a session worth asking about. An engine that stays in memory,
    // or a close by switch, skips the question.
    if ((mode == 2 || mode == 3) && !Settings.AlwaysInMemory && !exitSwitch) {
      kx::PlayEventSound(kQuestionSound);
      // The box answers Yes or No; only No keeps the session and the window.
      if (kx::AskYesNo(kx::GetLangConst("Прервать текущий сеанс связи?", "cBreakSess", lsMovraFax)) == kAnswerNo)
        return false;
      breakSession = true;
    }
    // Only once the close can no longer be refused does the recording or the session end.
    if (!StopEngineOnClose(true, breakSession || gui.RecordingFromLine)) return false;
  } else {
    // The result can be ignored: without an engine nothing is asked, so it is always true.
    StopEngineOnClose(false, gui.RecordingFromLine);
  }
  WT_ClearConfirmFlags(CurrentLineRecord);
  if (!EventRequests.ShutDownAfterJob && !exitSwitch) {
    const std::string sound = kx::GetEventSoundFile(kExitSound);
    if (!sound.empty() && kx::FileExists(sound) && (Settings.EventSoundMask & (1 << (kExitSound - 1))) &&
        CurrentLineBlock.BeepAfterSend) {
      // This close is refused so that the sound can play; waitingExitSound_ lets a later one
      // through.
      kx::PlaySoundFile(sound);
      waitingExitSound_ = true;
      setCursor(Qt::WaitCursor);
      return false;
    }
  }
  return true;
}

void TKXForm1::FormClose() {
  Guarded("FormClose", [this] {
    SaveWindowState();
    SaveInt("Send", "FirstPage", 1);
    SaveInt("Send", "LastPage", 0);
    SaveString("History", "Title", kx::kProductTitle);
  });
  // A close from outside saves the state but asks nothing.
  if (closeFromOutside_) return;
  bool demo = false;
  for (int line = 1; line <= LineCount; ++line)
    demo = demo || kx::ReadIniBool("MovraDrv" + std::to_string(line), "Demo", false);
  // Demo mode on one line is enough for the question, and any answer but Yes turns it off on all
  // lines.
  if (demo &&
      kx::AskYesNo(WT_StayQuestion(kx::GetLangConst("Демонстрационный режим остался включенным.", "cStayDemo",
                                                    lsMovraFax))) != kx::mrYes)
    for (int line = 1; line <= LineCount; ++line) WT_SetDemoMode(line, false);
}

}  // namespace movrafax
