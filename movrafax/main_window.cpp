#include "movrafax/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QShortcut>
#include <QTime>

#include <filesystem>

#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/product_names.h"
#include "client/common/text_utils.h"
#include "client/common/wave_threads.h"
#include "shared_records/line_record.h"
#include "client/common/date_time.h"
#include "movrafax/engine_events.h"
#include "movrafax/application_tree.h"
#include "movrafax/language_switch.h"
#include "movrafax/background_gradient.h"
#include "movrafax/dropped_files.h"
#include "movrafax/fax_paper.h"
#include "movrafax/document_printing.h"
#include "movrafax/engine_autostart.h"
#include "movrafax/engine_link.h"
#include "movrafax/front_keys.h"
#include "movrafax/line_helpers.h"
#include "movrafax/main_face.h"
#include "movrafax/main_texts.h"
#include "movrafax/menu_accelerators.h"
#include "movrafax/startup_steps.h"
#include "movrafax/handover.h"
#include "movrafax/library_binding.h"
#include "movrafax/line_settings.h"
#include "movrafax/mode_label.h"
#include "movrafax/modem_list.h"
#include "movrafax/phone_numbers.h"
#include "movrafax/program_settings.h"
#include "movrafax/redefine_rules.h"
#include "movrafax/send_handover.h"
#include "movrafax/send_wizard/send_dialog.h"
#include "movrafax/send_wizard/voice_record_dialog.h"
#include "movrafax/settings_store.h"
#include "movrafax/state_records.h"
#include "platform/msg/message_ids.h"
#include "platform/msg/msg.h"
#include "platform/paths/data_access.h"
#include "platform/paths/data_folders.h"

namespace movrafax {

using kx::lsMovraFax;

namespace {

constexpr int kTickMs = 55;
// About once a second the spool is looked at, in case a hand-over's message was lost.
constexpr int kHandoverPollTicks = 18;

// The engine posts only to a window whose caption begins with its [History] Title, the other
// programs find it by the product title: a stored title that begins with the product's serves both.
std::string WindowCaption() {
  const std::string title = kx::ReadIniString("History", "Title", kx::kProductTitle);
  return title.starts_with(kx::kProductTitle) ? title : std::string(kx::kProductTitle);
}

void ShowFileNotFound(const std::string& file) {
  kx::ShowErrorMsg(kx::ReplacePercentS(kx::GetLangConst("Файл %s не найден", "msgFileNotFound", lsMovraFax), {file}));
}

// The collected files joined page after page into one document.
bool JoinFaxDocuments(const std::string& document, const std::vector<std::string>& files) {
  if (!Core.GlueFaxs) return false;
  std::vector<const char*> list;
  for (const std::string& file : files) list.push_back(file.c_str());
  list.push_back(nullptr);
  return (Core.GlueFaxs(document.c_str(), list.data(), 0) & 0xFFFF) == 0;
}

// The data folders the programs expect, the message folders among them; a folder that cannot be
// made is left to the code that writes into it, which reports its own failure.
void CreateDataFolders() {
  for (std::string_view folder : {platform::kServiceFolderName, platform::kTempFolderName, platform::kLogsFolderName,
                                  platform::kStampsFolderName, platform::kSpoolFolderName, platform::kInFolderName,
                                  platform::kOutFolderName})
    platform::MakeMissingFolders(platform::SubfolderPath(kx::DataPath, folder));
  // A new user's header templates and cover pages start as the suite's own; once the folder is
  // there it is the user's, and what they removed stays removed.
  for (std::string_view folder : {platform::kHeadersFolderName, platform::kCoverPagesFolderName}) {
    const std::string path = platform::SubfolderPath(kx::DataPath, folder);
    const bool fresh = !kx::IsDirectory(path);
    if (!platform::MakeMissingFolders(path) || !fresh) continue;
    const auto mode = static_cast<std::filesystem::perms>(platform::DataFileMode(platform::DataFolderAccess(kx::DataPath)));
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(platform::SubfolderPath(kx::ProgramPath, folder), error)) {
      if (!entry.is_regular_file(error)) continue;
      const std::filesystem::path target = path + entry.path().filename().string();
      if (std::filesystem::copy_file(entry.path(), target, error))
        std::filesystem::permissions(target, mode, error);
    }
  }
}

}  // namespace

TKXForm1::TKXForm1() {
  setObjectName("KXForm1");
  setWindowTitle(QString::fromUtf8(kx::kProductTitle.data(), static_cast<int>(kx::kProductTitle.size())));
  timerModem_ = new QTimer(this);
  timerModem_->setObjectName("timerModem");
  timerModem_->setInterval(kTickMs);
  connect(timerModem_, &QTimer::timeout, this, &TKXForm1::timerModemTimer);
  face_ = std::make_unique<TMainFace>(this, display_);
  keys_ = new TFrontKeys(*this, *face_, display_);
  face_->OnControlsMade = [this] {
    keys_->AttachControls();
    if (tree_) tree_->AttachNewMessagesLabel(face_->Label("Label_NewMes"));
  };
  // The rings counted lead to the page that sets how many the line waits for.
  face_->OnRingSettingsClick = [this] {
    QMetaObject::invokeMethod(this, [this] { ShowSettingsDialog(false, "shRec1"); }, Qt::QueuedConnection);
  };
  InstallSendActions();
  paper_ = new TFaxPaper(this);
  new TDropTarget(this, [this](std::vector<std::string> files) {
    WT_HandleDroppedFiles(std::move(files), commandLineFiles_,
                          [this](const std::vector<std::string>& document) { TakeArguments(document); });
  });
  InstallVoiceAction();
  // A document handed over while the wizard is closed opens it, in the mode the user last chose;
  // from Qt's queue, so that the wizard's own loop does not run inside the message that asked.
  OnOpenSendDialog = [this] {
    QMetaObject::invokeMethod(this, [this] {
      // A document handed over with the request (not a phone book's recipient) is the wizard's.
      if (EventRequests.DocumentPrepared && !EventRequests.AddressFromPhonebook) SendRequest.ForwardRequest = true;
      EventRequests.DocumentPrepared = false;
      ShowSendDialog(Settings.UseWizard);
    }, Qt::QueuedConnection);
  };
}

TKXForm1::~TKXForm1() {
  // The keys watch the face's controls, which the closing of the window still sends events to.
  delete keys_;
  keys_ = nullptr;
  face_.reset();
  if (window_) WT_ApplyEngineAutostart();
  if (window_) platform::DestroyWindow(window_);
  WT_CloseTapi();
  WT_FreeLibraries();
}

void TKXForm1::SetSplashText(const std::string& text) {
  if (!OnSplashText) return;
  OnSplashText(text);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool TKXForm1::FormCreate(const std::vector<std::string>& arguments) {
  ResetStateRecords();
  kx::InitSuitePaths();
  kx::DataPath = ResolveDataFolder(kx::ProgramPath, kx::DataPath);
  kx::MessagePath = kx::DataPath;
  platform::MakeMissingFolders(kx::DataPath);
  kx::MainIni = std::make_unique<kx::TIniFile>(kx::DataPath + "movrafax.ini");
  kx::InitLanguage(*kx::MainIni, kx::DataPath);
  NoteLanguageFiles();
  // The language the first start took, as an installer would have written it: the engine and the
  // other programs read the same.
  LoadString("User", "Language", kx::LanguageName);
  // The menu's captions are texts of that language.
  if (!menuBar_) InstallMainMenu();
  if (!tree_)
    tree_ = new TApplicationTree(this, menuBar_, [this](const std::string& error) {
      display_.ShowLineError(error, false);
      RefreshFace();
    });
  tree_->BuildApplicationTree();
  if (!restoreProfile_) InstallProfileActions();
  if (!findChild<QAction*>("ActionView")) InstallProgramActions();
  if (!findChild<QAction*>("ActionType")) InstallViewActions();
  if (!toolBar_) InstallToolBar();
  if (!statusBar_) InstallStatusBar();
  SetMenuAccelerators(menuBar_, kFrontPanelAltLetters);
  if (!findChild<QShortcut*>("MenuKey")) InstallMenuKey(this, menuBar_);
  display_.ShowLanguageTexts();
  kx::MainForm = this;
  const bool firstRun = !kx::MainIni->ValueExists("History", "MainWindowWidth");
  // Asked before the settings are completed, which store the line's keys.
  firstRunSetup_ = IsFreshSettingsFile();
  SetSplashText(kx::GetLangConst("Подготовка...", "cTLState1", lsMovraFax));
  if (!WT_BindCore(kx::ProgramPath)) {
    ShowLoadError(CoreLibraryFile());
    return false;
  }
  if (!WT_BindLibraries(kx::ProgramPath)) return false;
  kx::WinVersion = static_cast<uint16_t>(Core.GetVerEx ? Core.GetVerEx() : kx::kWinVersionUnbound);
  WT_LoadModemList(kx::ProgramPath + "modems.ini");
  if (!ModemListLoaded) ShowFileNotFound("modems.ini");
  CreateDataFolders();
  WT_ReadParam();
  WT_LoadLineSettings();
  UpdateEditorAction();
  if (auto* autoReceive = findChild<QAction*>("ActionAuto")) autoReceive->setChecked(CurrentLineBlock.AutoReceive);
  SetSplashText(kx::GetLangConst("Инициализация TAPI...", "cTLState4", lsMovraFax));
  WT_OpenTapi();
  if (!WriteAbsentDefaults()) {
    kx::ShowErrorMsg("Error in FormCreate: " + kx::MainIni->FileName() + " cannot be written");
    return false;
  }
  Guarded("FormCreate", WT_WriteStartupConstants);
  // Rules an older version kept in [Subst] go where the engine reads them.
  if (!WT_MoveSubstRules(kx::MainIni->FileName(), kx::DataPath + "redefine.ini"))
    kx::ShowErrorMsg("Error in FormCreate: " + kx::DataPath + "redefine.ini cannot be written");
  // The engine is started by the first command; without its program there is no point going on.
  if (!kx::FileExists(kx::ProgramPath + "kxdrv32")) {
    ShowFileNotFound(kx::ProgramPath + "kxdrv32");
    return false;
  }
  window_ = platform::CreateWindow("TKXForm1", WindowCaption(),
                                   [this](platform::WindowId, uint32_t message, uint64_t wParam, int64_t lParam) {
                                     return WindowProc(message, wParam, lParam);
                                   });
  handoverMessage_ = HandoverMessage();
  closeAllMessage_ = platform::RegisterWindowMessage("KXCloseAllApplMes");
  newAttrEndMessage_ = platform::RegisterWindowMessage("KXChangeNewAttrMesEnd");
  fillNewListMessage_ = platform::RegisterWindowMessage("KXFillNewMessageListMes");
  treeChangedMessage_ = platform::RegisterWindowMessage("KXChangeSelectionsInTree");
  OpenMainMapping(window_);
  if (!background_) background_ = new TBackground(this);
  if (!modeLabel_) modeLabel_ = std::make_unique<TModeLabel>(this);
  SetSplashText(kx::GetLangConst("Загрузка скина...", "cTLState3", lsMovraFax));
  face_->LoadSkin();
  FaxPrinterAvailable = FaxPrinterInstalled();
  WT_OfferFaxPrinter([this](const std::string& text) { SetSplashText(text); });
  SetSplashText(kx::GetLangConst("Почти все готово...", "cTLState5", lsMovraFax));
  WT_CountNewMessages();
  display_.ShowMessageCounters();
  ResetSwitchRequests();
  if (!commandLineFiles_.TakeCommandLineFiles(arguments)) TakeStartupParams(arguments);
  if (!commandLineFiles_.Collecting()) TakeArguments(arguments);
  OpenEngineRecord(CurrentLine, window_);
  SendInitialViewCommand(GetViewScale());
  face_->PlaceWindow(firstRun);
  SetSplashText("");
  // An older version's switch of the tips gives way to the tip index.
  if (kx::MainIni->ValueExists("History", "ShowTips")) {
    kx::MainIni->DeleteKey("History", "ShowTips");
    Guarded("FormShow", [] { SaveInt("History", "TipIndex", 0); });
  }
  tipOfTheDayPending_ = kx::ReadIniBool("History", "ShowTips1", true) && !firstRun;
  timerModem_->start();
  return window_ != 0;
}

int TKXForm1::GetViewScale() const {
  // One line only: the view of all lines (scale 6) does not exist here.
  return face_ ? face_->Skin().scale : TSkin().scale;
}

void TKXForm1::TakeArguments(const std::vector<std::string>& arguments) {
  // A print job of the collected files came back from the fax printer.
  if (arguments.size() == 2 && arguments[0] == "2" && commandLineFiles_.TakeConvertedFile(arguments[1])) return;
  // Any other print job: a send the switches asked for, or the wizard with the printed fax.
  if (arguments.size() == 2 && arguments[0] == "2" && TakePrintJob(arguments[1])) return;
  for (const std::string& document : HandoverDocuments(arguments)) {
    // A document of another kind goes to the fax printer; its fax document is handed over later.
    if (WT_PrintFile(document) != TPrintFileResult::NoConversion) continue;
    MainWorkBlock.CommandLineDocument = CutText(document, kPathChars);
    CurrentLineBlock.LastFileName = CutText(document, kPathChars);
    // The next wizard starts with it; an open one takes it now, a closed one opens on the tick.
    SendRequest.ForwardRequest = true;
    if (sendDialog_)
      sendDialog_->TakeHandedOverDocument(document);
    else
      EventRequests.SendWizardRequested = true;
  }
}

void TKXForm1::TakeWaitingHandovers() {
  for (const std::vector<std::string>& arguments : TakeHandovers()) {
    handoverArrived_ = true;
    TakeHandoverSwitches(arguments);
    TakeArguments(arguments);
  }
}

void TKXForm1::RunBesideTheTick(bool& queued, std::function<void()> work) {
  if (std::exchange(queued, true)) return;
  QMetaObject::invokeMethod(this, [this, &queued, work = std::move(work)] {
    if (!closed_) work();
    queued = false;
  }, Qt::QueuedConnection);
}

void TKXForm1::timerModemTimer() {
  // What may show a box runs beside the tick: a box's loop inside it would stop the tick, and
  // with it the panel, the ring count, the redial and the hand-overs.
  if (++ticks_ % kHandoverPollTicks == 0) RunBesideTheTick(handoversQueued_, [this] { TakeWaitingHandovers(); });
  if (commandLineFiles_.Collecting())
    RunBesideTheTick(collectedFilesQueued_, [this] {
      if (const std::string joined = commandLineFiles_.Walk(WT_PrintFile, JoinFaxDocuments, CurrentLineBlock.SendPath);
          !joined.empty())
        TakeArguments({joined});
    });
  // The run mode changed: the engine of the new mode starts once the old one has gone.
  if (engineRestartWait_ && !EngineOfModeRuns(*engineRestartWait_)) {
    engineRestartWait_.reset();
    SendInitialViewCommand(GetViewScale());
  }
  for (int line = 1; line <= LineCount; ++line)
    if (!PerLineGui(line)->LineView) OpenEngineRecord(line, window_);
  if (const TPerLineGuiRecord* line = PerLineGui(CurrentLine); line->LineView && !line->LineView->mainWindow)
    line->LineView->mainWindow = window_;
  const double now = kx::Now();
  for (int line = 1; line <= LineCount; ++line)
    if (PerLineGui(line)->RedialWaiting) RedialStep(line, now, display_);
  display_.Tick(ticks_, now);
  if (sendDialog_ && ticks_ % kBlinkTicks == 0) {
    const int32_t status = CurrentLineRecord ? CurrentLineRecord->statusCode : 0;
    sendDialog_->BlinkManualSendPrompt(status == 600 || status == 602);
  }
  const QTime clock = QTime::currentTime();
  WT_HourChime(clock.minute(), clock.second());
  if (keys_) keys_->PlaybackTick();
  if (tree_) tree_->Tick();
  // The modem's kind may be known only once the engine has detected it.
  if (ticks_ % kHandoverPollTicks == 0) UpdateStandAloneAction();
  if (paper_ && face_) paper_->FeedPaper(CurrentLine, CurrentLineRecord, GetViewScale(), face_->MachineRect());
  RunBesideTheTick(switchRequestsQueued_, [this] { ServeSwitchRequests(); });
  if (std::exchange(tipOfTheDayPending_, false) && isVisible())
    RunBesideTheTick(tipOfTheDayQueued_, [this] { ShowTipOfTheDay(); });
  if (modeLabel_) {
    modeLabel_->Place(tree_ ? tree_->PartWidth() : 0);
    modeLabel_->Serve(SwitchRequests,
                      [] { return kx::ReadIniBool("MovraDrv" + std::to_string(CurrentLine), "Demo", false); });
  }
  if (waitingExitSound_ && !closed_ && !kx::IsPlaying.load()) {
    close();
    return;
  }
  if (firstRunSetup_ && CurrentLineRecord && OpenSettingsDialog && !closed_) {
    firstRunSetup_ = false;
    RunBesideTheTick(firstRunQueued_, [this] { RunFirstSetup(); });
  }
  if (EventRequests.SendWizardRequested && CurrentLineRecord) {
    EventRequests.SendWizardRequested = false;
    platform::PostMessage(window_, WM_OPEN_SEND_DIALOG, 0, 0);
  }
  // The close may ask whether to break the session off.
  if (EventRequests.CloseRequested && !closed_) {
    EventRequests.CloseRequested = false;
    RunBesideTheTick(closeQueued_, [this] { close(); });
  }
  RefreshFace();
}

void TKXForm1::RunFirstSetup() {
  Guarded("FirstRun", [] { SaveInt("History", "FormColor", Settings.FormColor); });
  show();
  raise();
  activateWindow();
  WT_ShowTip(100, 0, 0, this);
  ShowSettingsDialog(true);
}

void TKXForm1::RefreshFace() {
  if (face_) face_->Apply();
  if (display_.TakeFlashRequest() && !isActiveWindow()) QApplication::alert(this);
}

int64_t TKXForm1::WindowProc(uint32_t message, uint64_t wParam, int64_t lParam) {
  if (message == handoverMessage_ && handoverMessage_ != 0) {
    TakeWaitingHandovers();
    return 0;
  }
  if (message != 0 && message == closeAllMessage_) {
    // Asked by the installer: no question, the close goes through at once.
    closeFromOutside_ = true;
    close();
    return 0;
  }
  if (message != 0 && message == newAttrEndMessage_) {
    HandleNewMarkChanged(wParam, display_);
    RefreshFace();
    return 0;
  }
  if (message != 0 && message == treeChangedMessage_) {
    if (tree_) tree_->BuildApplicationTree();
    return 0;
  }
  if (message != 0 && message == fillNewListMessage_) {
    WT_CountNewMessages();
    display_.ShowMessageCounters();
    RefreshFace();
    return 0;
  }
  switch (message) {
    case WM_ENGINE_EVENT:
      HandleEngineEvent(static_cast<uint32_t>(wParam), lParam, "WMUser10", display_);
      RefreshFace();
      return 0;
    case WM_ENGINE_SETTING_CHANGED:
      HandleEngineSettingChanged(wParam, lParam);
      return 0;
    case WM_SEND_REQUEST:
      show();
      raise();
      HandleSendRequest(wParam, lParam);
      if (sendDialog_ && !EventRequests.SettingsDialogOpen) sendDialog_->TakeHandedOverRecipient(wParam == 0);
      if (face_) face_->ShowDialNumber();
      return 0;
    case WM_DIAL_REQUEST:
      // The phonebook or the log book asks to dial its recipient: the number is shown first.
      show();
      raise();
      WT_LoadLastAddressee((wParam & 0xFFFF) != 0);
      if ((wParam & 0xFFFF) != 0) TakeLastFileName();
      if (face_) face_->ShowDialNumber();
      if (OnDialNumber) OnDialNumber();
      else if (keys_) keys_->DialNumber();
      return 0;
    case WM_WIZARD_DIAL_KEY:
      if (!keys_) return 0;
      if (wParam != 0) keys_->PressStop();
      else keys_->DialNumber();
      RefreshFace();
      return 0;
    case WM_REFRESH_COUNTERS:
      WT_CountNewMessages();
      display_.ShowMessageCounters();
      RefreshFace();
      return 0;
    case WM_SERVICE_LISTS_CHANGED:
      if (face_) face_->ShowOneTouch();
      return 0;
    case WM_VOICE_DEVICE_CHANGED:
      // The message manager changed the playback level, format or device.
      if (voiceDialog_) voiceDialog_->ReloadPlaybackSettings();
      else WT_LoadVoiceLevels();
      return 0;
    case WM_SEND_DIALOG_STEP:
      // The phonebook has the recipients of a scheduled job: the open wizard goes on to its times.
      if (sendDialog_) sendDialog_->ShowTimeTableStep();
      return 0;
    case WM_OPEN_SEND_DIALOG:
      if (OnOpenSendDialog) OnOpenSendDialog();
      return 0;
    case WM_MANAGER_CLOSED:
      TakeLastFileName();
      return 0;
    case platform::WM_CLOSE:
      close();
      return 0;
    case platform::WM_ACTIVATE:
      show();
      raise();
      activateWindow();
      return 0;
    default:
      return platform::DefWindowProc(window_, message, wParam, lParam);
  }
}

void TKXForm1::keyPressEvent(QKeyEvent* event) {
  if (keys_ && keys_->KeyDown(*event)) {
    RefreshFace();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TKXForm1::closeEvent(QCloseEvent* event) {
  if (!closed_ && !FormCloseQuery()) {
    event->ignore();
    return;
  }
  // The wizard goes with the window, as cancelled, and so does any other dialog of the window
  // (the first start's set-up stores what it shows on every way out).
  if (sendDialog_) sendDialog_->reject();
  if (voiceDialog_) voiceDialog_->reject();
  for (QDialog* dialog : findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
    if (dialog->isVisible()) dialog->reject();
  if (!closed_) {
    closed_ = true;
    timerModem_->stop();
    display_.SetClosing(true);
    FormClose();
    for (int line = 1; line <= LineCount; ++line) WT_ClearConfirmFlags(PerLineGui(line)->LineView);
    WT_WriteParam();
    // The close query told the engine whether to end.
    StopEngineAndDetach(false);
    CloseMainMapping();
  }
  event->accept();
}

}  // namespace movrafax
