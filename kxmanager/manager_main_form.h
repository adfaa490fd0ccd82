// TManagerMainForm: the message manager's main window. Its start-up reads the paths and
// settings, binds the libraries (a missing required one ends the program after its error box),
// reads the command line, builds the folder tree and shows the start message; its 55 ms timer
// does the first listing, starts the folder watcher, lists the folder again when it changed and
// carries out the delayed opens; it takes the suite's window messages (close, show a received
// message, language, colour). The logic it asks lives in the plain units beside it; each of its
// jobs keeps its widgets and handlers in a file of its own, named with its group of members below.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPoint>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kxmanager/command_line.h"
#include "kxmanager/folder_tree.h"
#include "kxmanager/message_list.h"
#include "kxmanager/notification_thread.h"
#include "kxmanager/page_viewer.h"

class QAction;
class QPrinter;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTimer;
class QToolBar;
class QToolButton;
class QAbstractItemView;
class QListView;
class QMouseEvent;
class QModelIndex;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace kxmanager {

class TEditFrame;
class TFileListModel;
class TMultiPagesModel;
class TFilmStrip;
class TLoadAllPagesThread;
class TPageScreen;
class TRotImage;
class TVoicePanel;

// A left press on an item that becomes a drag once the pointer, the button held, has moved 5
// pixels or more from the press either way.
class TDragStart {
 public:
  // Follows a view's mouse event; `itemAt` names the item under a point (-1 for none). The item
  // to drag when this event starts the drag, else -1.
  int Follow(const QMouseEvent& event, const std::function<int(QPoint)>& itemAt);

 private:
  int item_ = -1;
  QPoint start_;
};

// The drag of a user folder the tree reorders.
inline constexpr char kUserFolderMime[] = "application/x-kxmanager-user-folder";

// A name "temp/@<document name>" (" (n)" before the extension when taken), the file created
// exclusively; empty when none could be had.
std::string ReserveMailCopyName(const std::string& tempFolder, const std::string& documentName);
// Removes the e-mail copies of `tempFolder` older than a day.
void RemoveOldMailCopies(const std::string& tempFolder);
// The editor's command: the program (the setting cut before " -", then before " /"), each
// option, and the document, one item each.
std::vector<std::string> EditorCommand(const std::string& setting, const std::string& document);

class TManagerMainForm : public QMainWindow {
 public:
  TManagerMainForm();
  ~TManagerMainForm() override;

  // False when the program must end (the user has been told why).
  bool FormCreate(const std::vector<std::string>& arguments);
  // One tick of Timer1 (tests drive it).
  void Timer1Timer();
  uint32_t WindowId() const { return window_; }

  // The listing (also for tests).
  void LoadFolder(const std::string& folder, bool sync);
  void RefreshFolder();
  void SelectFileByName(const std::string& name);
  void OpenSelectedFile();
  void ShowDocument(const std::string& path, int32_t page);
  void UpdateCaption();
  void SetScaleIndex(int32_t index);
  void SetRotationIndex(int32_t index);
  // The multi-document view on or off, and its thumbnail scale step.
  void SetMultiView(bool on);
  void SetThumbScaleIndex(int32_t index);
  void SelectListIndex(int index);
  int SelectedListIndex() const;

  // Commands.
  void ActionOpenExecute();
  // Shows `file` with its kind's filter, its folder listed and its entry selected, at page 1.
  void OpenMessageFile(const std::string& file);
  void ActionPrevExecute();
  void ActionNextExecute();
  void ActionEraseExecute();
  void ActionSendExecute();
  void ActionSendPageExecute();
  void ActionShowPropertiesExecute();
  void AcUpScaleExecute();
  void AcDownScaleExecute();
  void ActionNewUserExecute();
  void ActionEditUserExecute();
  void ActionDeleteUserExecute();
  // The selected user folder's name opened for editing in place.
  void ActionRenameUserExecute();
  void WMOpenViewFile();
  void WMLanguageChanged();
  void SetLanguageTexts();

  TPageViewer Viewer;
  TNotificationThread NotificationThread;
  std::vector<TShellItem> ShellItems;
  std::vector<TFolderNode> TreeNodes;
  std::string ListedFolder;
  std::string CurrentFolder;
  std::string ReceiveFolder;
  std::string FileMask = std::string(kFaxFileMask);
  std::string PendingRemoval;
  std::string BaseCaption;
  TStartArguments Start;
  int SortType = 0;
  int SortDirection = 1;
  bool Closing = false;
  bool FirstTick = true;
  bool OpenViewReady = true;
  // The folder chooser of the user-folder commands (start folder, chosen folder); tests answer
  // in place of the user.
  std::function<bool(const std::string& start, std::string& folder)> BrowseForUserFolder;
  // Runs the drag of a user folder being reordered (tests drop it in place of the user).
  std::function<void(class QMimeData* data)> RunTreeDrag;
  // The film strip's thumbnail loader of the shown document; none while none is made.
  bool ThumbnailsLoading() const;
  // The page editor of the edit mode.
  TEditFrame* EditFrame = nullptr;
  // The voice view, shown in place of the page screen for a voice document.
  TVoicePanel* VoicePanel = nullptr;

  // Copying, moving and renaming messages.
  void ActionCopyExecute();
  void ActionMoveExecute();
  bool CopyCurrentMessage(const std::string& folder, bool move);
  bool RenameListItem(int row, const std::string& typed);
  bool DropOnTreeNode(int node, const std::string& file, bool copy);
  // The tree node a single dragged file may be dropped on at `at`; -1 when none.
  int TreeDropNode(const QPoint& at, const std::string& file) const;
  // The copy dialog's choice (mode 1 copy, 2 move); tests answer in place of the user.
  std::function<bool(int mode, std::string& folder)> ChooseCopyFolder;
  int LogBookWaitMs = 10000;
  // Export of the shown fax document; the save dialog's choice (tests answer in its place).
  void ActionSaveAsExecute();
  std::function<bool(struct TSaveAsChoice& choice)> ChooseSaveAs;
  // Fragment mode: printing and saving take the block drawn on the page screen.
  void SetFragmentMode(bool on);
  bool FragmentMode() const;
  // Split mode: a click on the page cuts it in two at that row.
  void SetSplitMode(bool on);
  bool SplitMode() const;
  // Printing of the shown fax document; the print dialog's choice (tests set the printer).
  void ActionPrintExecute();
  std::function<bool(QPrinter& printer)> ChoosePrinter;
  // Page and document operations; the dialogs' choices (tests answer in their place).
  void ActionDelPageExecute();
  void ActionMovePagesExecute();
  void ActionRotateAllPagesExecute();
  void ActionRotatePageExecute();
  // Writes the description bar's text into the document shown, its file date kept.
  void ApplyDesBtnClick();
  // Colour pages shown in black and white (DocInfo.ShowBW), the current page loaded anew.
  void ActionShowBWExecute();
  // Writes the document back with the current page turned by 180 degrees, its file date kept.
  void tbSaveRotateClick();
  void ActionMergePageExecute();
  void ActionSplitDocExecute();
  void ActionMergeDocExecute();
  bool SplitCurrentPage(int32_t row);
  std::function<bool(bool coverFirst, std::vector<int32_t>& order)> ChoosePageOrder;
  std::function<bool(std::string& file)> ChooseSplitTarget;
  std::function<bool(std::string& file)> ChooseAppended;
  // The mail composer and the user's picture editor.
  void ActionSendByEmailExecute();
  void ActionEditExecute();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The window itself (manager_main_form.cpp): making, start-up, settings, layout, messages.
  void CreateControls();
  void ReadSettings();
  void WriteSettings();
  void LoadWindowLayout();
  // The left panel widened (never narrowed) so that the tree's longest name shows whole.
  void FitLeftPanelToTree();
  // The layout of the fax view or of the voice view.
  void SaveWindowLayout(bool fax);
  // The view whose layout the window has; a message of the other kind saves it and takes the
  // other view's (not after an edit or stamp start, which has its own).
  bool layoutFaxMode_ = true;
  bool windowLayoutApplied_ = false;
  void ApplyColors(uint32_t color);
  int64_t WindowProc(uint32_t message, uint64_t wParam, int64_t lParam);
  void SendToMainProgram(int32_t page);
  uint32_t window_ = 0;
  uint32_t closeAllMessage_ = 0;
  uint32_t checkFileExistMessage_ = 0;
  uint32_t changeSelectionsInTreeMessage_ = 0;
  uint32_t formColor_ = 3951412;
  bool startedWithFile_ = false;
  QTimer* Timer1 = nullptr;
  QWidget* PanelLeft = nullptr;
  QLabel* lbFiler = nullptr;  // the title of PanelLeft's bar (Panel2)
  QLabel* statusPanels_[5] = {};
  QString viewStatusTexts_[5];

  // Menus and actions (manager_menus.cpp).
  void CreateActions();
  void CreateToolBar();
  void CreateMenus();
  void SetMenuTexts();
  QToolBar* ToolBar = nullptr;
  QMenu* MMScale = nullptr;
  QMenu* MMRotate = nullptr;
  QAction* ActionOpen = nullptr;
  QAction* ActionPrev = nullptr;
  QAction* ActionNext = nullptr;
  QAction* ActionErase = nullptr;
  QAction* ActionSend = nullptr;
  QAction* ActionSendPage = nullptr;
  QAction* ActionShowProperties = nullptr;
  QAction* ActionExit = nullptr;
  QAction* ActionShowToolBar = nullptr;
  QAction* ActionShowStatus = nullptr;
  QAction* ActionShowTool2 = nullptr;
  QAction* ActionShowDescription = nullptr;
  QAction* ActionShowFiler = nullptr;
  QAction* AcUpScale = nullptr;
  QAction* AcDownScale = nullptr;
  QAction* ActionAbout = nullptr;
  QAction* pmiUpdate = nullptr;
  QAction* ActionMulti = nullptr;
  QAction* ActionShowBW = nullptr;
  QAction* MMContents = nullptr;  // F1, the window's help page
  QAction* N12 = nullptr;         // the same in pmHelp
  QAction* ActionHelpContext = nullptr;
  QAction* ActionAboutHelp = nullptr;  // tbAbout: pops pmHelp up
  QMenu* pmHelp = nullptr;
  QMenu* MainPopupMenu = nullptr;  // the page screen's menu, also on Escape
  QMenu* MMClear = nullptr;
  QMenu* MMCorr = nullptr;
  QAction* ActionNewUser = nullptr;
  QAction* ActionEditUser = nullptr;
  QAction* ActionDeleteUser = nullptr;
  QAction* ActionRenameUser = nullptr;
  QAction* ActionCopy = nullptr;
  QAction* ActionMove = nullptr;
  QAction* pmiRename = nullptr;
  QAction* ActionSaveAs = nullptr;
  QAction* ActionPrint = nullptr;
  QAction* ActionDelPage = nullptr;
  QAction* ActionMovePages = nullptr;
  QAction* ActionRotatePage = nullptr;
  QAction* ActionRotateAllPages = nullptr;
  QAction* ActionMergePage = nullptr;
  QAction* ActionSplitDoc = nullptr;
  QAction* ActionMergeDoc = nullptr;
  QAction* ActionSendByEmail = nullptr;
  QAction* ActionEdit = nullptr;

  // The folder tree (folder_tree_view.cpp).
  void CreateFolderTree(QSplitter* splitter);
  void BuildFolderTreeView();
  void TreeViewClick();
  void TreeKeyPressed(int key);
  // The tree node of the folder tree's node `index`; none when there is no such node.
  QTreeWidgetItem* TreeItemOfNode(int index) const;
  // The user folders' container node; none while the tree is not built.
  QTreeWidgetItem* UserFoldersItem() const;
  // [View] TVTopIndex: the absolute index of the top node shown.
  void WriteTreeTopIndex();
  const TTreeNodeInfo* SelectedNodeInfo() const;
  void BroadcastTreeChange();
  // The node of user folder `number`; -1 when none.
  int UserFolderNode(int32_t number) const;
  // The tree built anew with the listed folder's node selected, nothing listed.
  void RebuildTreeKeepingSelection();
  void TreeViewEdited(QTreeWidgetItem* item);
  // Reordering the user folders by dragging (while they are not sorted by name).
  bool TreeMouseEvent(QEvent* event);
  bool UserFolderDragEvent(class QDropEvent* drag);
  void MoveUserFolder(int from, int before);
  int pendingRenameNode_ = 0;
  TDragStart folderDrag_;
  int folderDragIndex_ = -1;  // the user folder being dragged
  QTreeWidget* TreeView = nullptr;
  bool treeClickPending_ = false;

  // The message list and its filter box (file_list.cpp).
  void CreateFileList(QSplitter* splitter);
  QWidget* CreateFilterBar(QWidget* parent);
  void SetFileListTexts();
  void FillFilterBox();
  void SelectFilterKind(int32_t kind);
  int32_t CurrentFilterKind() const;
  void FilterComboBox1Change();
  void RefreshList();
  void RemoveCurrentListEntry();
  void UpdateNavigationActions();
  QTreeView* lvFileList = nullptr;
  // The view styles of [View] ViewStyle (0 large icons, 1 small icons, 2 list, 3 report, the
  // menu's pmiLageIcon ... pmiReport): lvFileList shows the report, lvFileIcons the other three,
  // on the same rows and the same selection.
  void SetViewStyle(int style);
  QAbstractItemView* ShownFileList() const;
  bool IsFileListViewport(const QObject* watched) const;
  void ListItemPressed(const QModelIndex& index);
  // The columns' order and widths ([View] ColumnsOrder, ColWidth0..4).
  void LoadColumnsState();
  void SaveColumnsState();
  // pmiByName, pmiByDate, pmiBySize, pmiByType: the sort, its direction turned when it is already.
  void SortByMenu(int sortType);
  QListView* lvFileIcons = nullptr;
  class QStackedLayout* fileListStack_ = nullptr;
  int viewStyle_ = 3;
  QAction* pmiViewStyles_[4] = {};
  QAction* pmiSortTypes_[4] = {};
  bool dateColumnSized_ = false;
  TFileListModel* fileListModel_ = nullptr;
  QComboBox* FilterCmb = nullptr;
  QLabel* lbMesType = nullptr;
  bool selectionOpened_ = true;
  QElapsedTimer selectionTime_;

  // The viewer's frame: control bar, description bar, page screen, multi-document view, film
  // strip (viewer_frame.cpp).
  QWidget* CreateControlBar(QWidget* parent);
  QWidget* CreateDescriptionBar(QWidget* parent);
  void CreateViewerPanels(QSplitter* splitter);
  void SetViewerTexts();
  void UpdateViewerControls();
  // The status bar and page label of the document shown, in the current language; whether its
  // file exists.
  bool UpdateDocumentTexts();
  void SyncScaleControls();
  void FillScreenScales();
  void FillThumbnailScales();
  void MultiPagesChosen(int row);
  void StartThumbnailLoad();
  void StopThumbnailLoad();
  void FilmPageChosen(int32_t page);
  void ReloadPage();
  int ScreenWidth() const;
  std::unique_ptr<TLoadAllPagesThread> loader_;
  QWidget* PanelTool2 = nullptr;
  QComboBox* ecbScale = nullptr;
  QComboBox* ecbClear = nullptr;
  QComboBox* ecbCorr = nullptr;
  TRotImage* RotImage = nullptr;
  QToolButton* tbSaveRotate = nullptr;
  QSpinBox* sedPrintScale = nullptr;  // [Print] PrintScale, percent
  // Enabled at 180 degrees outside picture mode, for a document without cover fields.
  void UpdateSaveRotate();
  QWidget* DescriptionBar = nullptr;
  QLineEdit* EditDescription = nullptr;
  QPushButton* ApplyDesBtn = nullptr;
  TPageScreen* pbScreen = nullptr;
  QListView* lvMultiPages = nullptr;
  TMultiPagesModel* multiPagesModel_ = nullptr;
  QWidget* FilmPanel = nullptr;
  TFilmStrip* pbFilm = nullptr;
  QLabel* lbPage = nullptr;

  // The page screen's modes (manager_screen_modes.cpp).
  void CreateFragmentActions();
  void AddFragmentMenus(QMenu* fileMenu);
  void SetFragmentTexts();
  QAction* ActionCut = nullptr;
  QAction* ActionSaveAsStamp = nullptr;
  QAction* ActionSplitPage = nullptr;

  // Copying, moving, renaming and dragging messages (manager_transfer_actions.cpp).
  void CopyDialogRun(int mode);
  bool FollowWithLogBook(const std::string& newPath, const std::string& oldPath);
  bool TreeDragEvent(QEvent* event);
  bool ListDropEvent(QEvent* event);
  // A file dropped on the page screen is opened; on the multi-document view it goes as onto the list.
  bool ScreenDropEvent(QEvent* event);
  bool ListMouseEvent(QAbstractItemView* view, QEvent* event);
  void StartListDrag(const std::string& file);
  TDragStart listDrag_;

  // Saving, printing and the page operations (manager_export_actions.cpp,
  // manager_print_actions.cpp, manager_page_actions.cpp).
  // Save as in the save dialog's mode: 0 a stamp, -1 as the view asks (pictures in fragment mode).
  void SaveAs(int mode);
  class TWaitPrint* WaitPrint = nullptr;
  bool RewriteDocument(const std::vector<struct TPageSource>& pages, int32_t showPage, bool keepTime);
  bool PageOperationsAllowed() const;
};

}  // namespace kxmanager
