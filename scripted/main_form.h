// TScriptEdMainForm: the script editor's window. The script text with its section tree, two tool
// bars, the menus, the error list and the status bar; the files it edits, the operations it
// inserts, and the test run that follows the engine through the line's working script.
#pragma once

#include <QColor>
#include <QIcon>
#include <QMainWindow>
#include <QTimer>

#include <array>
#include <memory>
#include <string>

#include "platform/msg/msg.h"
#include "scripted/editor_settings.h"
#include "scripted/operations.h"
#include "scripted/script_tree.h"
#include "scripted/test_run.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace scripted {

class TFindDialog;
class TMyGauge;
class TMyRichEdit;
class TOptionsForm;
struct TEditorDialogs;

// Window messages the editor takes.
inline constexpr uint32_t WM_REOPEN_SCRIPT = platform::WM_USER;
inline constexpr uint32_t WM_EDITOR_CLOSE = platform::WM_USER + 30;
inline constexpr uint32_t WM_LANGUAGE_CHANGED = platform::WM_USER + 99;
// Posted to the main program when a script got a new name (its Service folder view reloads).
inline constexpr uint32_t WM_RELOAD_TREE = 0x416;
inline constexpr const char* kEditorWindowClass = "TScriptEdMainForm";

// The command line: scripted [file [line]].
struct TEditorStart {
  std::string file;  // an existing file, else empty
  int line = 0;      // 0: none given
  std::string missingFile;  // a file named that does not exist
};
TEditorStart ParseEditorArguments(const std::vector<std::string>& arguments);

// The tool bars' pictures: a few letters on the group's colour, or for the operations whose
// letters read poorly a drawn picture.
QIcon GlyphIcon(const QString& glyph, QColor colour, int size);
QIcon OperationIcon(TOperation operation, QColor colour, int size);

class TScriptEdMainForm : public QMainWindow, private TTestRunView {
 public:
  explicit TScriptEdMainForm(const TEditorStart& start);
  ~TScriptEdMainForm() override;

  // --- Controls
  QToolBar* ToolBar;
  QToolBar* CommandBar;
  QWidget* Panel1;
  QWidget* Panel2;
  QToolButton* HideTreeBtn;
  QTreeWidget* MenuTree;
  QSplitter* Splitter;
  QWidget* Panel3;
  QSplitter* Splitter1;
  TMyRichEdit* RichEdit;
  QWidget* ErrorPanel;
  QListWidget* ErrorListBox;
  QToolButton* CloseErrorBtn;
  QWidget* DTMFBar;
  std::array<QToolButton*, 16> DigitButtons{};  // D0 ... D9, DA ... DD, DS, DR
  QLineEdit* DTMFEdit;
  QWidget* Panel4;
  TMyGauge* Gauge;
  QLabel* RealDTMFPanel;
  QWidget* LinesPanel;
  QComboBox* LinesCbx;
  QAction* LinesButton = nullptr;  // the tool-bar place of LinesPanel
  QToolButton* HelpAndAboutBtn;
  std::array<QLabel*, 4> StatusPanels{};

  QMenu* MIFile;
  QMenu* MIEdit;
  QMenu* mmiCommands;
  QMenu* miAddOperation;
  QMenu* mmiView;
  QMenu* mmiHelp;
  QMenu* RichEditMenu;
  QMenu* miAddOperation1;
  QMenu* ComBarMenu;
  QMenu* TreePopupMenu;
  QMenu* pmHelp;
  std::array<QMenu*, kOperationGroups> GroupMenus{};
  std::array<QMenu*, kOperationGroups> GroupMenus1{};
  QAction* RecentSeparator;
  QAction* ExitSeparator;
  QAction* mmiBtnBar;
  QAction* mmiCommandBar;
  QAction* mmiStatusBar;
  QAction* pmiBtnBar;
  QAction* pmiCommandBar;
  QAction* pmiStatusBar;
  QAction* pmiTree;

  QAction *AcNew, *AcOpen, *AcSave, *AcSaveAs, *AcExit, *AcUndo, *AcRedo, *AcCut, *AcCopy, *AcPaste, *AcFind,
      *AcReplace, *AcHideTree, *AcAddSection, *AcAddCommand, *AcDeleteTreeItem, *AcSyntaxCheck, *AcRunTest,
      *AcEmulation, *AcChangeScript, *AcTools, *AcHelp, *ActionHelpContext, *AcAbout;
  std::array<QAction*, kOperationCount> OperationActions{};
  QAction* OperationAction(TOperation operation) const { return OperationActions[static_cast<int>(operation)]; }

  QTimer Timer;   // the test run's tick
  QTimer Timer2;  // clipboard actions, the pending start file

  std::unique_ptr<TEditorDialogs> Dialogs;
  TOptionsForm* OptionsForm;
  TFindDialog* FindDialog;
  TFindDialog* ReplaceDialog;

  // --- State
  std::string CurrentFile;
  bool Saved = true;
  bool Reparse = true;
  bool ReparseKeepsSaved = false;
  int CaretMark = 0;
  TRecentFiles RecentFiles;
  std::string CaptionSuffix;
  TScriptTree Tree;
  int NLines = 1;
  int32_t LinesMask = -1;
  int ILine = 1;
  TLineRecords LineRecords;
  TTestRunTick TestRunTick;
  std::string RememberedFile;
  bool RememberedCommandBar = true;
  bool WorkingScriptChanged = false;
  platform::WindowId Window() const { return window_; }

  // --- Files
  void LoadScriptFile(const std::string& path, int firstVisibleLine, int column, int line);
  // False when the user cancelled (the command does not go on). `silentAutoSave`: AutoSaveFile
  // saves without asking.
  bool CheckUnsaved(bool silentAutoSave);
  void AcNewExecute();
  void AcOpenExecute();
  // False when nothing was written.
  bool AcSaveExecute();
  void AcSaveAsExecute();
  void OpenRecentFile(const QString& caption);
  void RebuildRecentFilesMenu();
  void ReopenScript();
  void SetCaption();

  // --- Editing
  void RefreshSectionTree();
  void MemoChange();
  void SyncTreeView();
  void SelectTreeNode(int node);
  void AcAddSectionExecute();
  void AcAddCommandExecute();
  void AcDeleteTreeItemExecute();
  void AcUndoExecute();
  void AcRedoExecute();
  void FindNext(TFindDialog* dialog);
  void Replace(bool all);
  void AcSyntaxCheckExecute();
  void JumpToError();

  // --- Operations
  void AddOperation(TOperation operation);

  // --- Test run
  bool TestRunOn() const;
  void AcRunTestExecute();
  void AcEmulationExecute();
  void AcChangeScriptExecute();
  void DigitClick(const QString& key);
  void TimerTimer();
  void SendEngineCommand(const std::string& text);
  void SendEngineKeys(const std::string& keys);
  LineRecord* ChosenRecord() const { return LineRecords.Line(ILine); }

  // --- Window
  void ApplyMenuCaptions();
  void ApplyActionCaptions();
  void LanguageChanged();
  void ShowToolBar(bool shown);
  void ShowCommandBar(bool shown);
  void ShowStatusBar(bool shown);
  void ShowTree(bool shown);
  void AcAboutExecute();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Construction, in parts.
  void CreateActions();
  void CreateMenus();
  void CreateBars();
  void CreatePanels();
  void CreateDtmfBar();
  void ReadWindowSettings();
  void FillLineChooser();
  void StartUp(const TEditorStart& start);
  void WriteWindowSettings();
  int64_t WindowProc(uint32_t message, uint64_t wParam, int64_t lParam);
  void Timer2Timer();
  bool TextKeyDown(QKeyEvent* event);
  void TextKeyUp(QKeyEvent* event);
  void ShowCaretPosition();
  void WriteFile(const std::string& path);
  void SavedUnderNewName();
  void OpenFile(const std::string& path);
  void SetTestRunActionsEnabled(bool enabled);
  void ColourLines(int firstLine, int lastLine);
  void SetTextEvents(bool attached);
  void PutCaretAtLine(int line, int column);

  // TTestRunView
  void ShowScript(const std::string& file) override;
  void SetEmulationEnabled(bool enabled) override;
  void SetKeypadEnabled(bool enabled) override;
  void ShowProgress(int32_t seconds, const std::string& dtmf) override;
  void BeginMarks() override;
  void EndMarks(bool changed) override;
  void RecolourLine(int line) override;
  void MarkLine(int line, int textClass) override;
  void ShowNode(int node) override;

  platform::WindowId window_ = 0;
  uint32_t closeAllMessage_ = 0;
  uint32_t changeSelectionsMessage_ = 0;
  bool pendingStartLoad_ = false;
  std::string missingStartFile_;  // named on the command line, not there; said on the first tick
  bool closing_ = false;
  uint64_t treeVersion_ = ~0ull;
  bool syncingTree_ = false;
  // The refresh after an undo or redo keeps the tree only: the formats came back with the text.
  bool treeOnlyRefresh_ = false;
  std::vector<QTreeWidgetItem*> treeItems_;
};

}  // namespace scripted
