// The main window's menu and its settings action: the settings dialog opened from the menu or
// F2, and what its OK changes in the window and the engine.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

#include "client/common/event_sounds.h"
#include "client/common/lang_qt.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "shared_records/line_record.h"
#include "movrafax/engine_link.h"
#include "movrafax/language_switch.h"
#include "movrafax/main_face.h"
#include "movrafax/main_window.h"
#include "movrafax/program_settings.h"
#include "movrafax/settings_store.h"
#include "movrafax/state_records.h"

namespace movrafax {

namespace {

constexpr int kAppliedSound = 7;
constexpr int kCancelSound = 8;

// A caption and its hint of the form "short|long": the tool tip and the status-bar text.
void SetHint(QAction* action, const std::string& hint) {
  const size_t bar = hint.find('|');
  action->setToolTip(QString::fromStdString(hint.substr(0, bar)));
  action->setStatusTip(QString::fromStdString(bar == std::string::npos ? hint : hint.substr(bar + 1)));
}

}  // namespace

void TKXForm1::InstallMainMenu() {
  using kx::lsCommon;
  using kx::lsMovraFax;
  auto* setup = new QAction(this);
  setup->setObjectName("ActionSetup");
  setup->setShortcut(QKeySequence(Qt::Key_F2));
  setup->setShortcutContext(Qt::WindowShortcut);
  OnLanguageTexts(setup, [setup] {
    setup->setText(kx::LangText("Настройка", "cSetup", lsCommon) + "...");
    SetHint(setup, kx::GetLangConst("Настройка|Настройка параметров программы", "hintSetup", lsMovraFax));
  });
  setup->setEnabled(OpenSettingsDialog != nullptr);
  connect(setup, &QAction::triggered, this, [this] { ShowSettingsDialog(); });
  addAction(setup);

  auto* exit = new QAction(this);
  exit->setObjectName("ActionExit");
  OnLanguageTexts(exit, [exit] {
    exit->setText(kx::LangText("Выход", "cExit", lsCommon));
    SetHint(exit, kx::JoinWithBar(exit->text().toStdString(), kx::GetLangConst("Выход из программы", "cExitHint", lsCommon)));
  });
  connect(exit, &QAction::triggered, this, [this] { close(); });

  menuBar_ = new QMenuBar(this);
  menuBar_->setObjectName("MainMenu1");
  QMenu* file = menuBar_->addMenu(QString());
  file->setObjectName("NFile");
  OnLanguageTexts(file, [file] { file->setTitle(kx::LangText("Файл", "cFile", lsCommon)); });
  if (auto* send = findChild<QAction*>("ActionSend")) {
    OnLanguageTexts(send, [send] { send->setText(kx::LangText("Мастер подготовки сообщения", "cSendW", lsMovraFax) + "..."); });
    file->addAction(send);
  }
  if (auto* quickSend = findChild<QAction*>("ActionQSend")) {
    OnLanguageTexts(quickSend, [quickSend] { quickSend->setText(kx::LangText("Передать сообщение", "cSend", lsCommon) + "..."); });
    file->addAction(quickSend);
  }
  file->addSeparator();
  file->addAction(setup);
  file->addSeparator();
  file->addAction(exit);
  // The skinned face is placed by hand; the layout holds the menu alone.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setMenuBar(menuBar_);
}

void TKXForm1::ShowSettingsDialog(bool firstRun, const std::string& startPage) {
  if (!OpenSettingsDialog) return;
  FormColorShown = [this](int32_t color) {
    if (face_) face_->ApplyFormColor(color);
  };
  settingsStartPage_ = startPage;
  const bool ok = OpenSettingsDialog(*this, this, firstRun);
  settingsStartPage_.clear();
  FormColorShown = {};
  if (!ok) kx::PlayEventSound(kCancelSound);
  if (face_) face_->ShowDialNumber();
  RefreshFace();
}

void TKXForm1::ApplyEngineRunMode() {
  // The dialog has stored its service box; the model keeps the mode the engine was started in.
  const bool serviceMode = kx::IsServiceMode(kx::WinVersion, kx::MainIni.get());
  if (serviceMode == Settings.ServiceMode) {
    // The engine reads the stored settings again.
    SendLineCommand(" /c", CurrentLine);
    return;
  }
  if (CurrentLineRecord && CurrentLineRecord->engineWindow)
    StopEngineOfModeAndDetach(Settings.ServiceMode);
  else
    StopEngineAndDetach(false);
  engineRestartWait_ = Settings.ServiceMode;
  Settings.ServiceMode = serviceMode;
}

void TKXForm1::ApplySettings() {
  kx::PlayEventSound(kAppliedSound);
  WT_WriteParam();
  // A dialog that outlived the window: its engine has been ended, and no command may start one.
  if (closed_) return;
  if (LanguageSwitched) {
    LanguageSwitched = false;
    ReloadLanguage(true);
  }
  ApplyEngineRunMode();
  // Another skin chosen in the dialog.
  if (face_ && kx::LowerAscii(kx::ReadIniString("History", "SkinPath", MainWorkBlock.SkinFolder)) !=
                   kx::LowerAscii(MainWorkBlock.SkinFolder))
    face_->ReloadSkin();
  if (face_) face_->ShowAnswerIndicators(true);
  UpdateEditorAction();
  display_.RequestFullRefresh();
  RefreshFace();
}

}  // namespace movrafax
