// TKXForm1: the main window. Its start-up binds the libraries, loads and completes the settings,
// attaches the engine's line record (starting the engine when none runs) and follows the line on
// its 55 ms tick; closing it releases the line and ends the engine unless it is to stay.
#pragma once

#include "movrafax/collected_files.h"
#include <stdint.h>

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "movrafax/line_display.h"
#include "movrafax/settings/settings_host.h"
#include "movrafax/switches.h"

class QAction;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolBar;

namespace movrafax {

class TApplicationTree;
class TBackground;
class TFaxPaper;
class TFrontKeys;
class TMainFace;
class TModeLabel;
class TSendDialog;
class TPlayRecDlg;

class TKXForm1 : public QWidget, public TSettingsHost {
 public:
  TKXForm1();
  ~TKXForm1() override;

  // False when the program must end (the user has been told why). `arguments`: the command line.
  bool FormCreate(const std::vector<std::string>& arguments = {});
  // The documents of a command line or a hand-over become the document to send next.
  void TakeArguments(const std::vector<std::string>& arguments);
  // One tick of timerModem; public so that tests drive it.
  void timerModemTimer();
  uint32_t WindowId() const { return window_; }
  uint32_t Ticks() const { return ticks_; }
  // The send wizard, opened on the tick after a request (WM_OPEN_SEND_DIALOG), and the dial of
  // the number shown (WM_DIAL_REQUEST): the front panel's keys and the wizard connect here.
  std::function<void()> OnOpenSendDialog;
  std::function<void()> OnDialNumber;
  // The page view's scale the engine is told: the skin's.
  int GetViewScale() const;
  // The current line's display as the face shows it.
  TLineDisplay& Display() { return display_; }
  TMainFace* Face() { return face_.get(); }
  TFrontKeys* Keys() { return keys_; }
  TApplicationTree* AppTree() const { return tree_; }
  TBackground* Background() const { return background_; }
  TFaxPaper* Paper() const { return paper_; }
  // Handles a window message as the platform window would (tests post through here too).
  int64_t WindowProc(uint32_t message, uint64_t wParam, int64_t lParam);

  // Where start-up writes its steps: the splash of the program's start, when one is shown.
  std::function<void(const std::string& text)> OnSplashText;
  void SetSplashText(const std::string& text);

  // The send wizard (F5 with wizard mode, Alt+F5 without) and what its result asks for.
  void ShowSendDialog(bool wizardMode);
  // The job of `mode` (1 automatic, 2 manual, 3 polling) to the current line's engine; false
  // when the line is busy with a session (the user was told).
  bool SetParamAndSend(int mode);
  TSendDialog* SendDialog() const { return sendDialog_; }
  // The voice record and play dialog (Ctrl+V) and what its result asks for.
  void ShowVoiceDialog();
  TPlayRecDlg* VoiceDialog() const { return voiceDialog_; }
  // The settings dialog (F2 and the menu); on OK its values are applied to the window. The dialog
  // lives in the settings library, which the program puts here at its start.
  // `firstRun`: the set-up a new user must go through; Cancel is off.
  static inline bool (*OpenSettingsDialog)(TSettingsHost& host, QWidget* parent, bool firstRun) = nullptr;
  // `startPage`: the page the dialog opens on (its object name), else the one shown last.
  void ShowSettingsDialog(bool firstRun = false, const std::string& startPage = {});
  void ApplySettings() override;
  std::string SettingsStartPage() const override { return settingsStartPage_; }
  // The settings' engine run mode: unchanged, the engine reads the settings again; changed, the
  // engine of the old mode is ended and the tick starts the new one once the old one has gone.
  void ApplyEngineRunMode();
  // The language of the settings opened again and every text of the window set in it; with
  // `broadcast` the other programs of the suite are told to do the same.
  void ReloadLanguage(bool broadcast);

  // The command line's start forms and switch texts (switches.h), and the print jobs that come
  // back from the fax printer as "2 <file>".
  void TakeStartupParams(const std::vector<std::string>& arguments);
  void TakeHandoverSwitches(const std::vector<std::string>& arguments);
  void ServeSwitchRequests();
  bool TakePrintJob(const std::string& file);
  // Settings profiles; tests choose the file in place of the file dialogs.
  void ActionSaveProfileExecute();
  void ActionRestoreProfileExecute();
  void RestoreProfile(const std::string& file);
  void UpdateRestoreProfileAction();
  std::function<std::string()> ProfileFileToSave, ProfileFileToRestore;
  // Closing: the query with its questions (false keeps the window), the engine's end, the state.
  bool FormCloseQuery();
  // `breakFirst`: the session or the recording is broken off (" /b") before the engine is told.
  bool StopEngineOnClose(bool enginePresent, bool breakFirst = false);
  void SaveWindowState();
  void FormClose();
  bool WaitingForExitSound() const { return waitingExitSound_; }
  // The other programs of the suite (F3, F6, F7, F9): false after event sound 3 and the launcher's
  // error on the error paper.
  bool StartSiblingProgram(const std::string& program, const std::vector<std::string>& parameters);
  void ActionEmailExecute();
  void ActionOpenExecute();
  // The stand-alone mode of a modem with its own clock (" /z") or message memory (" /u:7").
  void ActionKelto_USRExecute();
  // The stand-alone mode's item and tool button: shown for such a modem, named for its kind.
  void UpdateStandAloneAction();
  // The application tree's panel (Ctrl+T) shown or hidden, the face laid out again.
  void ActionTypeExecute();
  void ShowTreePanel(bool shown);
  // The text editor of the settings (F4), or a desktop's usual one; enabled while it exists.
  std::string EditorProgram() const;
  void UpdateEditorAction();
  // The tip of the day, at most once a run, when the language has a tip file.
  void ShowTipOfTheDay();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void RefreshFace();
  void InstallSendActions();
  void InstallVoiceAction();
  void InstallMainMenu();

  TLineDisplay display_;
  std::unique_ptr<TMainFace> face_;
  TFrontKeys* keys_ = nullptr;
  unsigned closeAllMessage_ = 0, newAttrEndMessage_ = 0, fillNewListMessage_ = 0, treeChangedMessage_ = 0;
  QTimer* timerModem_ = nullptr;
  uint32_t window_ = 0;
  bool closed_ = false;
  // While the run mode changes: the mode of the engine being ended (true: the service), whose
  // end the tick awaits before it starts the engine of the new mode.
  std::optional<bool> engineRestartWait_;
  unsigned handoverMessage_ = 0;
  uint32_t ticks_ = 0;
  TSendDialog* sendDialog_ = nullptr;
  TPlayRecDlg* voiceDialog_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  TCommandLineFiles commandLineFiles_;
  TApplicationTree* tree_ = nullptr;
  TBackground* background_ = nullptr;
  TFaxPaper* paper_ = nullptr;
  TSwitchHost SwitchHost();
  void InstallProfileActions();
  void InstallProgramActions();
  void InstallViewActions();
  void InstallToolBar();
  void InstallStatusBar();
  void RelayoutForBars();
  // The View menu's item that shows or hides `bar`, its choice kept in [History] `key`.
  void AddBarItem(QWidget* bar, const char* name, const char* key, const char* caption, const char* captionKey);
  void SaveWindowBars();
  QToolBar* toolBar_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
  bool tipOfTheDayShown_ = false, tipOfTheDayPending_ = false;
  QMenu* ToolsMenu();
  TSwitchLineQueue switchQueue_;
  QAction* restoreProfile_ = nullptr;
  bool closeFromOutside_ = false;
  bool waitingExitSound_ = false;
  bool dialOnStart_ = false;
  // No line was ever set up: once the line record is there, tip 100 and the settings dialog.
  bool firstRunSetup_ = false;
  std::string settingsStartPage_;
  void RunFirstSetup();
  // Work of the tick that may show a box runs beside it, queued once at a time under its flag: a
  // box must not stop the tick.
  void RunBesideTheTick(bool& queued, std::function<void()> work);
  bool switchRequestsQueued_ = false, handoversQueued_ = false, collectedFilesQueued_ = false;
  bool tipOfTheDayQueued_ = false, firstRunQueued_ = false, closeQueued_ = false;
  // Something came from another program since start-up: a cancelled wizard no longer ends the
  // program, which was not started for that one job.
  bool handoverArrived_ = false;
  std::unique_ptr<TModeLabel> modeLabel_;
  void TakeWaitingHandovers();
};

}  // namespace movrafax
