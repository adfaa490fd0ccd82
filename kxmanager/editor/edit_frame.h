// The manager's edit mode on screen: the editor tool bar (EditToolBar with the zoom box), the
// tool panel (EditPanel: tools, line and fill styles, width, eraser sizes, palette,
// transparency) and the page (EditImage in EditScrollBox). Entering and leaving, the save
// question, saving and the clipboard commands are here; the page and what is done to it is
// TPageEditor's. The main window only switches its view panels when the mode changes.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "client/kxcovpg/cover_render.h"
#include "kxmanager/editor/field_layout.h"
#include "kxmanager/editor/page_editor.h"

class QAction;
class QColor;
class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPainter;
class QScrollArea;
class QSpinBox;
class QToolBar;
class QToolButton;

namespace kxmanager {

class TPageViewer;
class TLoadAllStamps;

// The page, painted at the edit zoom with the rubber band and the floating selection over it.
class TEditImage : public QWidget {
 public:
  TEditImage(TPageEditor& editor, QWidget* parent);
  void SyncSize();
  std::function<void(QKeyEvent*)> KeyPressed;
  std::function<void(QKeyEvent*)> KeyReleased;
  std::function<void(QPoint)> PointerMoved;
  std::function<void(QPoint)> Pressed;
  std::function<void(QPoint)> Released;
  std::function<void(QPainter&)> PaintMore;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  // Tab and Shift+Tab step through the cover-page fields instead of the focus chain.
  bool event(QEvent* event) override;

 private:
  TPageEditor& editor_;
};

class TEditFrame : public QWidget {
 public:
  // `window` carries the commands' shortcuts.
  TEditFrame(TPageViewer& viewer, QWidget* window, QWidget* parent);
  ~TEditFrame() override;

  TPageEditor Editor;
  bool EditMode = false;
  bool SavedDuringEdit = false;
  bool Untitled = false;
  std::string NewDescription;
  // The new-document form (tests fill it in place of the user): false when cancelled.
  std::function<bool(class TNewFaxForm& form)> RunNewFaxForm;
  std::string EditStartFile;
  // The main window shows its view panels (false) or hides them (true).
  std::function<void(bool edit)> ModeChanged;
  // After leaving: the document was written and must be shown anew at its page.
  std::function<void(const std::string& path, int32_t page)> DocumentWritten;
  // A status-bar panel's text (0 page size, 1 pointer position, 2 selection size).
  std::function<void(int panel, const QString& text)> ShowStatus;
  // The folder watcher holds still while the document is written (true) and goes on (false).
  std::function<void(bool writing)> PauseWatching;
  // The save-as name dialog (tests answer in place of the user): false when cancelled.
  std::function<bool(std::string& path)> AskSaveAsName;

  // ActionSwitchToEdit; false when the page could not be opened (the user was told).
  bool ActionSwitchToEditExecute();
  // ActionNewFax: a new untitled fax document of one empty page, also from the view mode.
  bool ActionNewFaxExecute();
  // A new cover-page template ("untitled.kxc") whose fields the wizard fills.
  bool ActionNewCoverPageExecute();
  // ActionFaxOptions: height, colour and description of the edited page.
  void ActionFaxOptionsExecute();
  // ActionEndEdit; false when the user chose to stay.
  bool ActionEndEditExecute();
  // ActionSaveFax: the edited page into its document; false on failure (shown).
  bool ActionSaveFaxExecute();
  // Saving under another name: the original stays as it is.
  bool ActionSaveAsExecute();
  void ActionImageCutExecute();
  void ActionImageCopyExecute();
  void ActionImagePastExecute();
  void ActionRotateExecute();
  void ActionStretchExecute();
  void ActionCorrectExecute();
  void SetZoomIndex(int index);
  void SetLanguageTexts();

  QAction* ActionSwitchToEdit = nullptr;
  QAction* ActionEndEdit = nullptr;
  QAction* ActionNewFax = nullptr;
  QAction* ActionNewCoverPage = nullptr;
  // New (tbNewDoc, tbNewDoc2): the menu pmNewDoc of a new fax and a new cover-page template.
  QAction* ActionNewDoc = nullptr;
  QMenu* pmNewDoc = nullptr;
  // The button of ActionNewDoc on `bar`, named `name`, drops the menu down at a click.
  void ShowNewDocMenu(QToolBar* bar, const char* name);
  QAction* ActionFaxOptions = nullptr;
  QAction* ActionSaveFax = nullptr;
  QAction* ActionSaveAs = nullptr;
  QAction* ActionUndo = nullptr;
  QAction* ActionRedo = nullptr;
  QAction* ActionImageCut = nullptr;
  QAction* ActionImageCopy = nullptr;
  QAction* ActionImagePast = nullptr;
  QAction* ActionRotate = nullptr;
  QAction* ActionStretch = nullptr;
  QAction* ActionCorrect = nullptr;
  QToolBar* EditToolBar = nullptr;
  QWidget* EditPanel = nullptr;
  QScrollArea* EditScrollBox = nullptr;
  TEditImage* EditImage = nullptr;
  QComboBox* ecbScale2 = nullptr;
  QSpinBox* UpDownHeightLine = nullptr;
  QComboBox* Metric2CBx = nullptr;
  // The text label being typed (the text tool); Ctrl+Enter puts it into the page.
  QPlainTextEdit* TextLabel = nullptr;
  void OpenTextLabel(QPoint at);
  // The stamp bar: filled by the loader while editing; a button puts its stamp on the page.
  QWidget* StampsScroller = nullptr;
  QWidget* StampBar = nullptr;
  void StartStampLoader();
  void SelectStamp(const std::string& path);
  bool StampsLoading() const { return static_cast<bool>(stampLoader_); }
  void StopStampLoader();

  // Cover-page fields: the picture tools or the fields (sbImage, sbFields of SwitchPanel).
  TFieldLayout Layout;
  bool HasFields = false;
  bool IsCoverPage = false;
  QWidget* SwitchPanel = nullptr;
  QWidget* FiledsPanel = nullptr;
  QPlainTextEdit* FieldText = nullptr;
  void sbImageClick(bool pictureTools);
  void AddFieldClick(uint32_t kind);
  // The font window: the selected field's font in the fields, the text labels' otherwise.
  void sbFontClick();
  std::function<bool(class TFontForm& form)> RunFontForm;
  // The defaults of new fields ([View] CPFontName … CPCharSet) and where the font window was last
  // ([View] FontFormLeft, FontFormTop): read at start-up, written as they change and at close.
  TFieldDefaults FieldDefaults;
  void ReadFieldDefaults();
  void WriteFieldDefaults() const;
  // The selected field made transparent (sbFieldTransp) or opaque (sbFieldNotTransp); the choice
  // is also the default of new fields.
  void sbFieldTranspClick(bool transparent);
  // The colour dialog of the palette label (tests answer in place of the user): false when
  // cancelled.
  std::function<bool(QColor& colour)> RunColorDialog;
  // A click on the palette label: the left button chooses the pen colour, the right the brush's.
  void Label1MouseUp(Qt::MouseButton button);
  // The stamp named on the command line (/t), put on the page once the bar is loaded.
  std::string StampToSelect;
  void SelectTool(int tool) { sbToolsClick(tool); }
  void CommitTextLabel();
  // The text flags the text labels are drawn with ([View] HAlignCBxFontDlg, VAlignCBxFontDlg,
  // WordWrap), shown on the open label too.
  static uint32_t TextLabelFormat();
  void ApplyTextLabelFormat();
  void ShowImageSize();

 private:
  void CreateActions(QWidget* window);
  void CreateControls();
  void sbToolsClick(int tool);
  void sbEraserClick(int size);
  void SetColors(QRgb pen, QRgb brush);
  void UpdateActions();
  void ArrangeToolOptions();
  void EditKeyDown(QKeyEvent* event);
  void EditKeyUp(QKeyEvent* event);
  void ShowPointer(QPoint point);
  void UpDownHeightLineChanging(int width);
  bool WriteTo(const std::string& target);
  // The save question of leaving and of a new document: false when the user chose to stay.
  bool AskToSave();
  // The name a typed save name gives: the document's extension, no other folder; empty when it
  // is refused.
  std::string SaveName(const std::string& typed) const;
  void EnterWith(HBITMAP page);

  TPageViewer& viewer_;
  QButtonGroup* tools_ = nullptr;
  QWidget* LinePanel = nullptr;
  QWidget* BrushPanel = nullptr;
  QWidget* WidthPanel = nullptr;
  QWidget* EraserPanel = nullptr;
  QWidget* TranspPanel = nullptr;
  QWidget* PalletePanel = nullptr;
  QWidget* MonohromePanel = nullptr;
  QWidget* ColorGrid = nullptr;
  QFrame* PenShape = nullptr;
  QFrame* BrushShape = nullptr;
  QToolButton* sbFieldTransp = nullptr;
  QToolButton* sbFieldNotTransp = nullptr;
  QPoint fontFormPlace_;
  bool fontFormPlaced_ = false;
  int keyStep_ = 1;
  // The loader's attributes of the edited page (fine, JPEG quality), kept when it is written.
  uint32_t pageAttributes_ = 0;
  std::unique_ptr<TLoadAllStamps> stampLoader_;
  bool metricChosen_ = false;
  bool fieldDragging_ = false;
  // The frame zone pulled while a field is resized with the mouse; the press point inside it.
  TResizeKind fieldResize_ = rkNone;
  QPoint fieldAnchor_;
  void ShowFrameCursor(QPoint at);
  void ResizeField(QPoint at);
  bool NewDocument(bool coverPage);
  void LoadFields();
  void ShowSelectedField();
  void PaintFields(QPainter& painter);
  QString FieldName(uint32_t kind) const;
  // The shorter caption of the field's button.
  QString FieldButtonCaption(uint32_t kind) const;
  // What the fields show in place of their values: the bracketed names, the date and time now.
  kx::TCoverValueTexts Placeholders() const;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kxmanager
