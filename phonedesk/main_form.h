// Tfm1: the phone book's main window. The book tree on the left, one or two record lists on the
// right with their title lines, the alphabet tabs and the information panel; the commands on
// books and records; the hand-over of a chosen subscriber to the main program; the window
// messages of the other programs (window class TFm1). What it decides lives in the plain units
// beside it (book_store, book_tree, list_items, list_state, hand_over).
#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shared_records/book_records.h"
#include "phonedesk/book_search.h"
#include "phonedesk/book_store.h"
#include "phonedesk/book_tree.h"
#include "phonedesk/hand_over.h"
#include "phonedesk/list_settings.h"
#include "phonedesk/list_state.h"
#include "phonedesk/network_state.h"
#include "phonedesk/phonedesk_libraries.h"
#include "phonedesk/start_arguments.h"
#include "platform/shm/shared_memory.h"

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QSplitter;
class QTabBar;
class QTableView;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace phonedesk {

class TRecordListModel;

// Window messages of Tfm1 (WM_USER + n).
inline constexpr uint32_t WM_RELOAD_BOOKS = 0x405;
inline constexpr uint32_t WM_OPEN_BOOK_REQUEST = 0x406;
inline constexpr uint32_t WM_PICK_REQUEST = 0x408;
inline constexpr uint32_t WM_SET_BACKGROUND_COLOR = 0x421;
inline constexpr uint32_t WM_LANGUAGE_CHANGED = 0x463;
inline constexpr uint32_t WM_RESTORE_INSTANCE = 0x464;
inline constexpr uint32_t WM_APPLY_LIST_SETTINGS = 0x4C8;
inline constexpr uint32_t WM_PHONEBOOKS_CHANGED = 0x720;
inline constexpr const char* kWindowClass = "TFm1";

// What the record clipboard holds: full records, where they came from, and whether a cut waits
// for its paste to take them out of their book.
struct TRecordClipboard {
  std::vector<TAbonRecord> records;
  std::string sourceBook;
  std::vector<int32_t> recordNos;  // of the records in their book
  bool cut = false;
  bool fromOneTouch = false;
};

class Tfm1 : public QMainWindow {
 public:
  Tfm1();
  ~Tfm1() override;

  // The start: folders, settings, language, libraries, the special books, the tree and the
  // lists' settings; the books are loaded by the first tick of Timer2. False when the window
  // cannot be made.
  bool FormCreate(const TStartArguments& start);
  uint32_t WindowId() const { return window_; }
  static std::string Caption();

  // --- books (tree) ---
  // Tests a book before it is shown (asking for a missing file, telling of a damaged one, asking
  // a protected book's password); on success, unless `keep`, the active list takes its path and
  // header.
  bool Check_file(std::string& path, bool keep);
  void BuildBookTree();
  void SelectBookNode(const std::string& path);
  void OpenBookInList(const std::string& path, int list, int mode);
  void PopulateAbList(const std::string& path, int list, int mode);
  void SaveListView(int list);
  void F_newExecute();
  void CreateNamedBook(const std::string& name, bool global = false);
  void F_saveAsExecute();
  // The new name typed for the book being renamed (the tree's in-place editing ends here).
  void tree_sprEdited(const std::string& text);
  void F_delExecute();
  void F_openExecute();
  // Sets or removes the password of the active list's book.
  void F_passExecute();
  // The settings dialog for the active list.
  void parsetExecute();
  // The active list's book to a text file, and a text file into it.
  void F_expExecute();
  void F_impExecute();
  void tree_sprClick();

  // --- records ---
  void E_newExecute();
  void E_editExecute();
  void E_delExecute();
  void E_cutExecute();
  void E_copyExecute();
  void E_insExecute();
  void E_vallExecute();
  void E_vdelExecute();
  void E_vinvertExecute();
  void Spis_sprDblClick(int list, int row, int column);
  // A drop of the other list's selection on `list`: "Переместить" (move) or "Копировать".
  void DropOnList(int list, bool move);

  // --- search ---
  void s_findExecute();
  void sr_findExecute();
  void btnGotoClick();
  void btnStopClick();
  // Rewrites the numbers of the upper list's selected records (replacement `kind` 0 to 3).
  void E_ChTelFax(int kind, const TReplaceInputs& inputs);

  // --- hand-over ---
  void getfaxExecute();
  void gettelExecute();
  void HandOverNumber(int kind);
  void Sh_addExecute();
  void Sh_insExecute();
  void PreparePickMode();
  void NotifyMainProgram(int code, int64_t wParam = 0);

  // --- list state ---
  void set_newspis(int list);
  void Spis_sprClick(int list);
  void Spis_sprEnter(int list);
  void Spis_sprColumnClick(int list, int column);
  void TabSet1Click(int tab);
  void btnERClick();
  void ShowSortCaption();
  void SelectListItem(int list, int row);
  void V_vidExecute();
  void SetWindowTexts();

  // What the tests and the hand-over look at.
  TListState Lists[2];
  int ActiveList = 0;
  bool TwoLists = false;
  int StartCode = 0;
  bool PickMode = false;
  std::string DefaultBook;
  TBookFolders Folders;
  TListRules Rules;
  TRecordClipboard Clipboard;
  std::vector<TTreeNode> TreeNodes;
  std::vector<std::string> TreeIndex;
  std::vector<std::string> ColumnCaptions;
  bool Closing = false;
  // The search criteria of this run, restored into the search dialog each time it opens.
  TSearchState search_;
  // The blocks the last book load read.
  int LastReadBlocks = 0;
  // The rows selected in a list, in ascending order.
  std::vector<int> SelectedRows(int list) const;
  int CurrentRow(int list) const;
  // The file chooser of Check_file and "Открыть" (start folder, chosen file); tests answer in
  // place of the user.
  std::function<bool(const std::string& folder, std::string& file)> ChooseBookFile;
  // The text file chooser of the export (`save`) and the import; tests answer in place of the user.
  std::function<bool(bool save, const std::string& proposed, std::string& file)> ChooseTextFile;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int64_t WindowProc(uint32_t message, uint64_t wParam, int64_t lParam);
  // A book file the user chooses in the books folder (ChooseBookFile when set); false when none.
  bool PickBookFile(std::string& chosen);
  bool PickTextFile(bool save, const std::string& proposed, std::string& file);
  void CreateActions();
  void CreateControls();
  void CreateMenus();
  void ReadSettings();
  void StartMainProgramForClient();
  void WriteSettings();
  void FormShow();
  void Timer2Timer();
  // --- network edition ---
  void StartNetworkTimer();
  void Timer1Timer();
  void ClientTick();
  void WatchGlobalBooks();
  bool GlobalBooksShown() const;
  bool GlobalBooksWritable() const;
  std::string FirstLocalBook() const;
  void RememberGlobalStamp(const std::string& book);
  // The books changed elsewhere (the registered message of the network server, or kxabon's).
  void BooksChangedElsewhere(bool fromNetworkServer);
  void GlobalBooksChanged(const std::string& book);
  bool ChooseBookKind(bool& global);
  std::string RememberedBook(int list);
  void ApplyFormColor();
  void PaintTitleBars();
  void ApplyListView(int list);
  void TakeColumnWidths(int list);
  // The settings file's sort and name rules into the lists; `view` (the settings dialog's) into
  // the active list and the other one when it shows the same book.
  void ApplyListSettings(const TListView* view);
  void ShowListLayout();
  // The tree panel widened (never narrowed) so that the longest book name shows whole.
  void FitTreeToNames();
  void RefreshTreeCount(int list);
  void ApplyActionStates(const TActionStates& states);
  void UpdatePasteState();
  // The book a list shows goes back to what it showed before the search result or the
  // distribution list.
  void RestoreLowerList();
  // The two-list view ends (a result list first gives back what the lower list showed).
  void CloseLowerList();
  void ReloadList(int list);
  void ReloadListsShowing(const std::string& path);
  bool ReadFullRecord(int list, int row, TAbonRecord& record);
  // True when the record in the book is still the one the row shows; otherwise the list is read
  // again and the user told.
  bool RecordStillShown(int list, int row);
  void CollectSelection(int list);
  int32_t DeleteRecords(int list, const std::vector<int>& rows);
  bool BlankOneTouchSlots(int list, const std::vector<int>& rows);
  bool PasteInto(int list);
  bool TakeCutFromSource();
  int32_t CallSetAbonent(TAbonRecord& record, int mode, const std::string& book, int32_t index);
  void OpenRecordFile(int list, int row);
  void ShowPicture(const std::string& path);
  bool PickRecipientNumber(int kind, TAbonRecord& record, std::string& number);
  void StartSearch(bool select);
  bool ShowResultList(bool duplicates);
  void AppendResult(const TAbonRecord& record, const std::string& sourceBook, int32_t sourceRecordNo, bool duplicate);
  void SearchOtherBooks();
  void FinishSearch();
  void FindDuplicates();
  void ReplaceNumbers();
  void DeleteDuplicates(const std::vector<int>& rows);
  // Removes records from a book through kxabon (or directly for a book opened from elsewhere);
  // the position to select afterwards, -1 on failure (the user is told).
  int32_t RemoveRecordsFromBook(const std::string& book, bool global, std::vector<TIdPair> pairs);
  void WMOpenBookRequest();
  void WMPickRequest();
  void WMLanguageChanged();
  void WMSetBackgroundColor(uint32_t color);
  void ReadLanguage();
  std::string ListTitle(int list) const;
  std::string BookTitle(const std::string& path) const;
  QTableView* View(int list) const;
  TRecordListModel* Model(int list) const;
  void ItemsChanged(int list);

  uint32_t window_ = 0;
  uint32_t closeAllMessage_ = 0;
  uint32_t changePhoneBooksMessage_ = 0;
  uint32_t changeSelectionsMessage_ = 0;
  TStartArguments start_;
  TPhonedeskLibraries libraries_;
  std::string title_ = "MovraFax";
  std::string selectedPath_;
  std::string renamingPath_;
  std::string unlocked_[2];     // the book of each list whose password was given
  std::string lowerBefore_;     // the book of the lower list before a result or distribution list
  bool sendListOpen_ = false;
  bool duplicatesShown_ = false;  // the result list holds duplicates of the upper list's book
  // A search going through the matches of the upper list's book; `next` -1 when none waits.
  struct TSearchRun {
    std::string book;
    std::vector<int> rows;
    int next = -1;
    bool select = false, allBooks = false;
  } run_;
  bool searching_ = false, stopSearch_ = false;
  const TListView* settingsView_ = nullptr;  // the settings dialog's while it is up
  bool outlookWarned_ = false;
  platform::SharedMemory clientStatus_;  // the network client's status record, once it is there
  TClientLink link_;
  TServerWatch serverWatch_;
  bool ownBookChange_ = false;  // the next notice of changed books is of this program's own change
  bool editingNode_ = false;
  bool closeAfterHandOver_ = true;
  bool twoPhonebook_ = true;
  bool useRedList_ = false;
  bool networkClient_ = false, networkServer_ = false;
  bool dopHidden_ = false;
  bool grid_ = true;
  int alphabet_ = 0;            // 0 Cyrillic, 1 Latin
  int32_t jobNumberKind_ = -1;  // start code 99: the kind getfax or gettel chose
  uint32_t formColor_ = 2;
  uint16_t winVersion_ = 3;
  std::string pickedNotes_;

  QTimer* Timer1 = nullptr;  // the network tick
  QTimer* Timer2 = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QSplitter* Splitter1 = nullptr;
  QSplitter* Splitter2 = nullptr;
  QWidget* Panel3 = nullptr;   // the tree panel
  QTreeWidget* tree_spr = nullptr;
  QToolButton* btnTree_no = nullptr;
  QWidget* Panel4 = nullptr;   // the picture panel
  QLabel* Img1 = nullptr;
  QToolButton* btnex = nullptr;
  QWidget* ListPanels[2] = {};
  QLabel* TitlePanels[2] = {};  // Panel1, Panel2
  QLabel* BookMarks[2] = {};    // im_book, im_book1
  QTableView* Views[2] = {};    // Spis_spr, spis_spr1
  TRecordListModel* Models[2] = {};
  QToolButton* btnTwo = nullptr;
  QWidget* Panel6 = nullptr;
  QTabBar* TabSet1 = nullptr;
  QToolButton* btnER = nullptr;
  QToolButton* btnInf = nullptr;
  QToolButton* btnGoTo = nullptr;
  QToolButton* btnStop = nullptr;
  QToolButton* btnNumb = nullptr;
  QAction* btnNumbAction_ = nullptr;  // btnNumb's place on the tool bar
  QPlainTextEdit* Memo1 = nullptr;
  QLabel* StatusPanels[2] = {};
  QMenu* PopupMenu1 = nullptr;  // the tree's
  QMenu* PopupMenu2 = nullptr;  // the lists'
  QMenu* PopupMenu3 = nullptr;  // a drop's
  QMenu* PopupMenu5 = nullptr;  // the dial button's
  QMenu* menuFile = nullptr;
  QMenu* menuEdit = nullptr;
  QMenu* menuView = nullptr;
  QMenu* menuHelp = nullptr;
  std::string tabLetters_;

 public:
  // The actions, by the names of the design.
  QAction *F_new = nullptr, *F_open = nullptr, *F_saveAs = nullptr, *F_del = nullptr, *F_pass = nullptr;
  QAction *F_imp = nullptr, *F_exp = nullptr, *F_close = nullptr, *F_setpar = nullptr;
  // The copy of an outside address book into a book: none of those exists on this system.
  QAction* F_ImpMSo = nullptr;
  QAction *E_new = nullptr, *E_edit = nullptr, *E_del = nullptr, *E_cut = nullptr, *E_copy = nullptr;
  QAction *E_ins = nullptr, *E_numb = nullptr, *E_vall = nullptr, *E_vdel = nullptr, *E_vinvert = nullptr;
  QAction *getfax = nullptr, *gettel = nullptr, *Sh_ins = nullptr, *Sh_add = nullptr;
  QAction *Inf = nullptr, *s_find = nullptr, *sr_find = nullptr, *tree = nullptr, *V_vid = nullptr;
  QAction *A_help = nullptr, *A_contens = nullptr, *A_about = nullptr, *N6 = nullptr, *N36 = nullptr, *N37 = nullptr;
  QAction *N11 = nullptr, *N12 = nullptr, *N22 = nullptr, *N23 = nullptr, *N24 = nullptr;
  QAction *N11b = nullptr, *N12b = nullptr;
};

}  // namespace phonedesk
