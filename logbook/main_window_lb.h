// TMainWindowLB: the log book window. Its creation reads the settings, binds the suite's
// libraries, creates the cover mapping and the empty log book, builds the journal tree and loads
// the journal shown last; its 200 ms timer (Timer1, on the suite's clock) reloads 5 ticks after
// the main program's refresh notice and when the log book file changed, retries the network
// client's status record and opens the search dialog that "/s" asks for; it takes the suite's
// window messages and writes its [Report] keys when it closes. What it decides lives in the plain
// units beside it (record layer, journals, columns, texts).
#pragma once

#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

#include "logbook/columns.h"
#include "logbook/journal_loader.h"
#include "logbook/journal_tree.h"
#include "logbook/list_font.h"
#include "logbook/list_items.h"
#include "logbook/log_book_access.h"
#include "logbook/log_rewrite.h"
#include "logbook/logbook_messages.h"
#include "logbook/network_edition.h"
#include "logbook/record_search.h"
#include "logbook/record_texts.h"
#include "logbook/reload_rules.h"
#include "logbook/viewer_mode.h"
#include "logbook/window_settings.h"
#include "platform/shm/shared_memory.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QSplitter;
class QTableView;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace logbook {

class TPanelExt;
class TSetupDialog;
class TQuickView;
class TRowListModel;
class TSearDlg;

class TMainWindowLB : public QMainWindow {
 public:
  TMainWindowLB();
  ~TMainWindowLB() override;

  // False when the window could not be made (its platform window, say).
  bool FormCreate(const std::vector<std::string>& arguments);
  uint32_t WindowId() const { return window_; }
  // One tick of Timer1 (its platform timer calls it).
  void Timer1Timer();

  // Loading and the lists.
  void Load(bool beginUpdate, bool makeVisible);
  void ReloadKeepingView();
  std::vector<int> SelectedRows() const;
  int CurrentRow() const;
  // The current record of the active list; false when there is none.
  bool CurrentRecord(TLogRecord& record) const;
  void RefreshCurrentRecord();
  void SelectRows(const std::vector<int>& rows, int focus);

  // The journal tree.
  void BuildTree();
  // Selects the journal's node and switches to it, as a click on it does.
  void SelectJournal(int journal);
  void TreeView1Click();
  void NCreateJournalClick();
  void N6Click();
  void NDeleteJournalClick();
  void ActionSetupExecute();

  // Commands on the current record.
  void ActionViewExecute(bool play);
  void ActionSendExecute();
  void ActionDialPhoneNumberExecute();
  void ActionEMailExecute();
  void ActionPrintCardExecute();
  // `fromMenu`: toggles; otherwise (the automatic clearing) clears.
  void ActionFlagNewExecute(bool fromMenu);
  // The pop-up of the first column: the new mark's item, checked when it applies.
  void ShowFlagsMenu(const QPoint& global);
  void BuildAddNumberMenu();
  // A click on the add-number submenu: its book file and place (-1 a list, n a speed-dial place).
  void AddNumberClick(const std::string& book, int tag, int serviceKind);

  // The quick view and the details panel.
  void ActionPreviewExecute();
  void ActionDopExecute();
  void RefreshQuickView();
  void btnApply2Click();

  // Erasing, export, archives, purge, file check.
  void ActionEraseExecute(bool permanent);
  void ActionExportExecute();
  // The exported file in the desktop's program for it; a failure is told in a box.
  void OpenExportedFile(const std::string& path);
  void BuildArchiveList();
  void cbArchivesClick();
  void RenameArchiveFromBox();
  void N10Click();
  void PurgeLogBook();
  void CheckFileExist();

  // Commands.
  void ActionDeleteStringExecute();
  // The search dialog, filled from the stored criteria ("/s", WM_LOGBOOK_SHOW_SEARCH) or from
  // the current record.
  void ActionSearchExecute(bool fromStored = false);
  // The search itself; false when no criterion was active.
  bool RunSearch(const TSearchCriteria& criteria, bool select);
  void ShowSearchPanel(bool show);
  // The main list's rows of the current search row's record become the selection.
  void GoToSearchRow();
  void ActionReverseExecute();
  void ActionFullScreenExecute();
  void ActionSetAutoExecute();
  void ActionSetEquExecute();
  void SelectAll();
  void InvertSelection();

  void ApplyLanguage();
  void ApplyColorScheme(uint32_t color);
  void WMLanguageChanged();
  std::string Caption() const;

  // The window's state, named as the other units read it.
  int CurrentJournal = 1;
  bool ListReady = true;
  bool MainListActive = true;
  bool SearchMode = false;
  bool StartSearch = false;
  bool CheckFilesPending = false;
  bool FirstLoad = true;
  int64_t LogFileAge = 0;
  TLogBookAccess Access;
  TViewerMode Mode;
  TWindowSettings Settings;
  TReloadRules Reload;
  TResultTexts Results;
  std::unique_ptr<TListItemFiller> Filler;
  std::vector<TJournalNode> Nodes;
  TColumnState Columns;
  TBuiltColumns Built;
  std::vector<RowCacheEntry> Rows1, Rows2;
  TLoadedBook LoadedBook;  // what the load of Rows1 saw of the file
  TFontSpec ListFont;
  ServerConnectionBlock ServerBlock {};
  TClientStatus ClientStatus;
  std::vector<std::string> LibraryReports;  // the libraries that did not load
  int LoadCount = 0;                        // journal loads done (the tests count them)
  int64_t RecordCount = 0;                  // N of the last load

  TQuickView* QuickView() const { return PaintBoxQView; }
  TPanelExt* DetailsPanel() const { return PanelExt; }
  QComboBox* Archives() const { return cbArchives; }
  QMenu* AddNumberMenu() const { return miAddPNumber; }
  QMenu* FlagsMenu() const { return pmFlags; }
  // Export's chosen file (tests set it; empty: the save dialog asks).
  std::string ExportFileOverride;
  // The automatic clearing of the new mark.
  bool ClearNewPending = false;
  int ClearNewTicks = 0;

  QTableView* ListView1() const { return vgListView1; }
  QTableView* ListView2() const { return vgListView2; }
  QTreeWidget* JournalTree() const { return TreeView1; }
  QTreeWidget* UsersTree() const { return tvUsers; }
  TRowListModel* Model1() const { return model1_; }
  TRowListModel* Model2() const { return model2_; }
  QWidget* SearchPanel() const { return PanelLV2; }
  QLabel* StatusPanel(int i) const { return statusPanels_[i]; }
  TSearDlg* SearchDialog() const { return searchDialog_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int64_t WindowProc(uint32_t message, uint64_t wParam, int64_t lParam);
  bool DefaultHandler(uint32_t message, uint64_t wParam, int64_t lParam);
  void CreateControls();
  void CreateActions();
  void ReadModes();
  void ApplyDisplayFlags();
  void ApplyListFont();
  void FormDestroy();
  void SetCaption();

  // Lists.
  void ResetModels();
  void EnableCommands();
  void UpdateCountLine();
  void UpdateCountLine(size_t shown);
  bool RecordChangesAllowed();
  void ListViewEnter(QTableView* view);
  void SetFullScreen(bool on);

  // Tree and journals.
  QTreeWidgetItem* NodeItem(int journal) const;
  int NodeNumber(const QTreeWidgetItem* item) const;
  // A node's text is being edited.
  bool TreeEditing() const;
  void LoadColumnSettings();
  void SaveColumnLayout();
  // The widths and the slot table as the main list's header shows them now.
  bool TakeDisplayedLayout(std::vector<std::pair<int, int>>& widths);
  void ApplyColumns();
  void TreeView1Edited(QTreeWidgetItem* item);
  void TreeView1KeyDown(QKeyEvent* event, bool& handled);
  bool OpenSetupDialog(bool createMode);
  void SaveGeneralSettings(TSetupDialog& dialog);
  void UpdateFolderImages();
  void CheckJournalMenu();
  void BroadcastTreeChange();

  // Network modes.
  void BuildUsersTree();
  void ShowUsersPanel(bool show);
  void UpdateClientStatus();

  // Commands (main_window_commands.cpp, main_window_files.cpp).
  void CreateCommandActions();
  void ApplyCommandLanguage();
  void EnableRecordCommands(bool haveRecord, const TLogRecord& record, bool fileExists);
  void ApplyPreviewLayout();
  void FillDetails();
  void QuickViewTick();
  bool CurrentRowEntry(RowCacheEntry& row) const;

  uint32_t window_ = 0;
  uint32_t registered_[kRegisteredMessageCount] = {};
  bool inTick_ = false;
  bool closing_ = false;
  bool startedWithSearch_ = false;
  bool keepTopRequest_ = false;
  bool usersReload_ = false;
  bool usersFileExists_ = false;
  bool statusColumnsPending_ = false;
  bool fullScreen_ = false;
  Qt::WindowStates stateBeforeFullScreen_;
  int32_t lastRights_ = 0;
  std::string programTitle_;
  platform::SharedMemory coverMapping_;
  std::string renamedText_;

  TRowListModel* model1_ = nullptr;
  TRowListModel* model2_ = nullptr;
  TSearDlg* searchDialog_ = nullptr;

  QToolBar* ToolBar1 = nullptr;
  QWidget* PanelControl = nullptr;
  QSplitter* Splitter3 = nullptr;
  QTreeWidget* TreeView1 = nullptr;
  QTreeWidget* tvUsers = nullptr;
  QSplitter* PanelClient = nullptr;
  QSplitter* Splitter2 = nullptr;
  QSplitter* Splitter1 = nullptr;
  QTableView* vgListView1 = nullptr;
  QWidget* PanelLV2 = nullptr;
  QTableView* vgListView2 = nullptr;
  QToolButton* sbClose3 = nullptr;
  QToolButton* sbGoTo = nullptr;
  QLabel* lbSearchResult = nullptr;
  QLabel* statusPanels_[2] = {};
  QMenu* NLogBooks = nullptr;
  QMenu* PopupMenuMain = nullptr;
  QMenu* miAddPNumber = nullptr;
  QMenu* pmFlags = nullptr;
  QMenu* pmArchives = nullptr;
  TQuickView* PaintBoxQView = nullptr;
  TPanelExt* PanelExt = nullptr;
  QComboBox* cbArchives = nullptr;
  std::string archiveShownName_;
  int lastShownRow_ = -1;
  int32_t lastShownSerial_ = 0;
  bool quickRefreshPending_ = false;
  bool permanentErase_ = false;
  bool flagsMenuOpen_ = false;
  QAction* ActionView = nullptr;
  QAction* ActionSend = nullptr;
  QAction* ActionDialPhoneNumber = nullptr;
  QAction* ActionEMail = nullptr;
  QAction* ActionPrintCard = nullptr;
  QAction* ActionFlagNew = nullptr;
  QAction* ActionErase = nullptr;
  QAction* ActionEraseForGood = nullptr;
  QAction* ActionExport = nullptr;
  QAction* ActionPreview = nullptr;
  QAction* ActionDop = nullptr;
  QAction* N10 = nullptr;
  QMenu* pmTree = nullptr;
  QMenu* mFile = nullptr;
  QMenu* mEdit = nullptr;
  QMenu* mView = nullptr;
  QMenu* mHelp = nullptr;

  QAction* ActionDeleteString = nullptr;
  QAction* ActionSearch = nullptr;
  QAction* ActionSetup = nullptr;
  QAction* ActionType = nullptr;
  QAction* ActionReverse = nullptr;
  QAction* ActionFullScreen = nullptr;
  QAction* ActionSetAuto = nullptr;
  QAction* ActionSetEqu = nullptr;
  QAction* ActionAbout = nullptr;
  QAction* ActionExit = nullptr;
  QAction* NMainHelp = nullptr;  // F1, the window's help page
  QAction* N12 = nullptr;        // the same in pmHelp
  QAction* ActionHelpContext = nullptr;
  QAction* ActionAboutHelp = nullptr;  // tbAbout: pops pmHelp up
  QMenu* pmHelp = nullptr;
  QAction* ActionUpdate = nullptr;
  QAction* NGrid = nullptr;
  QAction* NToolBar = nullptr;
  QAction* NStatusBar = nullptr;
  QAction* NCreateJournal = nullptr;
  QAction* NSetupJournal = nullptr;
  QAction* NDeleteJournal = nullptr;
  QAction* N6 = nullptr;
};

}  // namespace logbook
