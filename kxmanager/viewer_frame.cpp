/*
 * Builds the manager's document viewer and keeps its controls in step with one shared state,
 * Viewer.DocInfo. A control's handler writes its choice there, has the page loaded or prepared
 * again, and then lets SyncScaleControls or UpdateViewerControls carry the state back to the
 * combos, menus and buttons. ShowDocument is the way in for a new file: it ends the running
 * thumbnail load, reads the file, refreshes the controls and chooses between the page screen and
 * the voice panel. The Create methods have to run before the others, as these use the widgets
 * without checking them.
 */
#include "kxmanager/viewer_frame.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "client/common/document_description.h"
#include "client/common/lang_qt.h"
#include "client/common/lang_unit.h"
#include "client/common/paths.h"
#include "kxmanager/editor/edit_frame.h"
#include "kxmanager/load_all_pages.h"
#include "kxmanager/manager_libraries.h"
#include "kxmanager/manager_main_form.h"
#include "kxmanager/multi_pages.h"
#include "kxmanager/page_screen.h"
#include "kxmanager/voice_panel.h"

namespace kxmanager {

using kx::LangText;
using kx::lsCommon;
using kx::lsManager;
using kx::lsMovraFax;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The label stays empty here. SetViewerTexts finds it by its object name and fills it, so the name
// has to match the table there.
QLabel* NamedLabel(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  return l;
}

}  // namespace

// The size is fixed because paintEvent draws with constants made for 22 pixels, with the centre at
// 11, 11.
TRotImage::TRotImage(QWidget* parent) : QWidget(parent) {
  setObjectName("RotImage");
  setFixedSize(22, 22);
}

// Tells which quarter of the square a point lies in: 0 top, 1 right, 2 bottom, 3 left. The centre
// and the exact diagonals belong to none and give -1. With width 22, the point (18, 10) has dx 7
// and dy 1, so it is 1.
int32_t TRotImage::SetARotateFrame(int32_t x, int32_t y, int32_t width) {
  // The y distance is turned round so that up is positive. The width serves for the height too, so
  // the widget has to be square.
  const int32_t h = width / 2, dx = x - h, dy = h - y;
  if (dy > 0 && dy > std::abs(dx)) return 0;
  if (dx > 0 && dx > std::abs(dy)) return 1;
  if (dy < 0 && std::abs(dy) > std::abs(dx)) return 2;
  if (dx < 0 && std::abs(dx) > std::abs(dy)) return 3;
  return -1;
}

void TRotImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(palette().windowText().color(), 1));
  p.drawEllipse(QRectF(1.5, 1.5, 19, 19));
  p.translate(11, 11);
  // Drawn pointing up and then turned clockwise, so Index 1 points right, in agreement with the
  // numbers SetARotateFrame gives.
  p.rotate(90.0 * Index);
  p.setBrush(palette().windowText());
  p.drawPolygon(QPolygonF({QPointF(0, -8), QPointF(-4, -2), QPointF(4, -2)}));
  p.drawLine(QPointF(0, -2), QPointF(0, 6));
}

// Index is not changed here. The pick goes through onPick to SetRotationIndex, and
// SyncScaleControls writes it back to Index and repaints the arrow.
void TRotImage::mouseReleaseEvent(QMouseEvent* event) {
  int32_t pick = SetARotateFrame(static_cast<int32_t>(event->position().x()),
                                 static_cast<int32_t>(event->position().y()), width());
  // A click on the arrow's own side or on the centre would change nothing: it turns a quarter on.
  if (pick < 0 || pick == Index) pick = (Index + 1) % 4;
  if (onPick) onPick(pick);
}

// Makes the widgets without their texts, apart from the number in the print scale; SetViewerTexts
// adds the rest and fills the combos, and does so again whenever it is called.
QWidget* TManagerMainForm::CreateControlBar(QWidget* parent) {
  // At the window's first-start size the bar is wider than the page's column: it scrolls sideways
  // instead of widening the window, and every control stays in reach.
  auto* area = new QScrollArea(parent);
  area->setObjectName("PanelTool2");
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  PanelTool2 = area;
  auto* bar = new QWidget(area);
  auto* tools = new QHBoxLayout(bar);
  tools->setContentsMargins(10, 2, 10, 2);
  tools->addWidget(NamedLabel(bar, "lbCScale"));
  ecbScale = new QComboBox(bar);
  ecbScale->setObjectName("ecbScale");
  ecbScale->setEditable(true);
  // Typed text must not become an item: it would carry no scale index as its data, and choosing it
  // later would read as index 0.
  ecbScale->setInsertPolicy(QComboBox::NoInsert);
  tools->addWidget(ecbScale);
  tools->addSpacing(15);
  tools->addWidget(NamedLabel(bar, "lbCClear"));
  ecbClear = new QComboBox(bar);
  ecbClear->setObjectName("ecbClear");
  tools->addWidget(ecbClear);
  tools->addSpacing(15);
  tools->addWidget(NamedLabel(bar, "lbCCorrection"));
  ecbCorr = new QComboBox(bar);
  ecbCorr->setObjectName("ecbCorr");
  tools->addWidget(ecbCorr);
  tools->addSpacing(15);
  tools->addWidget(NamedLabel(bar, "lbCRotate"));
  RotImage = new TRotImage(bar);
  RotImage->onPick = [this](int32_t index) { SetRotationIndex(index); };
  tools->addWidget(RotImage);
  tbSaveRotate = new QToolButton(bar);
  tbSaveRotate->setObjectName("tbSaveRotate");
  tbSaveRotate->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  tbSaveRotate->setAutoRaise(true);
  // UpdateSaveRotate alone decides when it can be pressed, from the document and its rotation.
  tbSaveRotate->setEnabled(false);
  connect(tbSaveRotate, &QToolButton::clicked, this, [this] { tbSaveRotateClick(); });
  tools->addWidget(tbSaveRotate);
  tools->addSpacing(15);
  tools->addWidget(NamedLabel(bar, "lbPrintScale"));
  sedPrintScale = new QSpinBox(bar);
  sedPrintScale->setObjectName("sedPrintScale");
  if (auto* edit = sedPrintScale->findChild<QLineEdit*>()) edit->setObjectName("edPrintScale");
  sedPrintScale->setRange(10, 100);
  sedPrintScale->setValue(100);
  tools->addWidget(sedPrintScale);
  tools->addStretch(1);
  // `activated` comes from the user's choice and not from setCurrentIndex, so SyncScaleControls
  // can set the combo without starting this handler again. The item's data, not its row, is the
  // scale index.
  connect(ecbScale, &QComboBox::activated, this, [this](int index) {
    if (Viewer.DocInfo.MultiView) SetThumbScaleIndex(ecbScale->itemData(index).toInt());
    else SetScaleIndex(ecbScale->itemData(index).toInt());
  });
  connect(ecbScale->lineEdit(), &QLineEdit::returnPressed, this, [this] {
    // Stored before SetScaleIndex, which prepares the view with it and writes it back into the
    // combo as text.
    Viewer.DocInfo.TypedScale = TPageViewer::ParseTypedScale(ecbScale->currentText().toStdString());
    SetScaleIndex(kTypedScaleIndex);
  });
  // The row itself is the filter's index. The filter takes effect when the page is loaded, so
  // preparing the view again would not be enough.
  connect(ecbClear, &QComboBox::activated, this, [this](int index) {
    Viewer.DocInfo.ClearIndex = index;
    ReloadPage();
  });
  connect(ecbCorr, &QComboBox::activated, this, [this](int index) {
    Viewer.DocInfo.CorrectionIndex = index;
    ReloadPage();
  });
  area->setWidget(bar);
  // The height leaves room for the horizontal scroll bar below the controls. Without it the bar
  // would cover them, and vertical scrolling is switched off.
  area->setFixedHeight(bar->sizeHint().height() + area->horizontalScrollBar()->sizeHint().height());
  return PanelTool2;
}

QWidget* TManagerMainForm::CreateDescriptionBar(QWidget* parent) {
  DescriptionBar = new QWidget(parent);
  DescriptionBar->setObjectName("DescriptionBar");
  auto* description = new QHBoxLayout(DescriptionBar);
  description->setContentsMargins(10, 2, 10, 2);
  description->addWidget(NamedLabel(DescriptionBar, "LbDecript"));
  EditDescription = new QLineEdit(DescriptionBar);
  EditDescription->setObjectName("EditDescription");
  EditDescription->setMaxLength(static_cast<int>(kx::kDescriptionChars));
  description->addWidget(EditDescription, 1);
  ApplyDesBtn = new QPushButton(DescriptionBar);
  ApplyDesBtn->setObjectName("ApplyDesBtn");
  // There is nothing to apply until the user edits the text.
  ApplyDesBtn->setEnabled(false);
  description->addWidget(ApplyDesBtn);
  // `textEdited` is sent for the user's typing but not for setText, so showing another document's
  // description does not enable the button.
  connect(EditDescription, &QLineEdit::textEdited, this, [this] { ApplyDesBtn->setEnabled(true); });
  connect(EditDescription, &QLineEdit::returnPressed, this, [this] { ApplyDesBtnClick(); });
  connect(ApplyDesBtn, &QPushButton::clicked, this, [this] { ApplyDesBtnClick(); });
  return DescriptionBar;
}

// Puts the page screen, the voice panel and the thumbnail list in one column, with the film strip
// beside it as the splitter's second part. The three views share the column by being shown and
// hidden. The actions for previous, next and erase have to exist before this is called.
void TManagerMainForm::CreateViewerPanels(QSplitter* splitter) {
  auto* centre = new QWidget(splitter);
  centre->setObjectName("CentrePanel");
  auto* centreLayout = new QVBoxLayout(centre);
  centreLayout->setContentsMargins(0, 0, 0, 0);
  // The screen with its scroll bars, which it shows only while the page overflows.
  auto* screenBox = new QGridLayout;
  screenBox->setSpacing(0);
  pbScreen = new TPageScreen(Viewer, centre);
  auto* screenHBar = new QScrollBar(Qt::Horizontal, centre);
  screenHBar->setObjectName("ScreenHScroll");
  auto* screenVBar = new QScrollBar(Qt::Vertical, centre);
  screenVBar->setObjectName("ScreenVScroll");
  pbScreen->AttachScrollBars(screenHBar, screenVBar);
  screenBox->addWidget(pbScreen, 0, 0);
  screenBox->addWidget(screenVBar, 0, 1);
  screenBox->addWidget(screenHBar, 1, 0);
  centreLayout->addLayout(screenBox);
  VoicePanel = new TVoicePanel(centre);
  VoicePanel->AddSpeedButton(ActionPrev, "sbPrev");
  VoicePanel->AddSpeedButton(ActionNext, "sbNext");
  VoicePanel->AddSpeedButton(ActionErase, "sbErase");
  // Hidden until ShowDocument meets a document that is not a fax.
  VoicePanel->hide();
  centreLayout->addWidget(VoicePanel);
  lvMultiPages = new QListView(centre);
  lvMultiPages->setObjectName("lvMultiPages");
  lvMultiPages->setViewMode(QListView::IconMode);
  lvMultiPages->setResizeMode(QListView::Adjust);
  lvMultiPages->setMovement(QListView::Static);
  // After the movement, which sets the viewport's drops off.
  for (QWidget* target : {static_cast<QWidget*>(pbScreen), lvMultiPages->viewport()}) {
    target->setAcceptDrops(true);
    // The form itself filters the events of both targets, so drops on the page and on the
    // thumbnails arrive at one place. For the list it has to be the viewport, which is the widget
    // that receives them.
    target->installEventFilter(this);
  }
  // All thumbnails have one size, so the view can measure a single item instead of every one in a
  // long folder.
  lvMultiPages->setUniformItemSizes(true);
  lvMultiPages->setSpacing(6);
  multiPagesModel_ = new TMultiPagesModel(ShellItems, this);
  lvMultiPages->setModel(multiPagesModel_);
  lvMultiPages->hide();
  centreLayout->addWidget(lvMultiPages);
  connect(lvMultiPages, &QListView::clicked, this, [this](const QModelIndex& index) { MultiPagesChosen(index.row()); });
  connect(lvMultiPages, &QListView::activated, this, [this](const QModelIndex& index) {
    // The row is chosen before the action is unticked, because leaving the multi view through
    // SetMultiView opens the entry selected in the list.
    MultiPagesChosen(index.row());
    ActionMulti->setChecked(false);
  });
  FilmPanel = new QWidget(splitter);
  FilmPanel->setObjectName("FilmPanel");
  auto* film = new QVBoxLayout(FilmPanel);
  film->setContentsMargins(0, 0, 0, 0);
  film->setSpacing(1);
  lbPage = NamedLabel(FilmPanel, "lbPage");
  lbPage->setAlignment(Qt::AlignCenter);
  film->addWidget(lbPage);
  pbFilm = new TFilmStrip(Viewer, FilmPanel);
  pbFilm->onPageChosen = [this](int32_t page) { FilmPageChosen(page); };
  film->addWidget(pbFilm, 1);
  auto* sbFilm = new QWidget(FilmPanel);
  sbFilm->setObjectName("sbFilm");
  auto* spin = new QHBoxLayout(sbFilm);
  spin->setContentsMargins(0, 0, 0, 0);
  auto* up = new QToolButton(sbFilm);
  up->setArrowType(Qt::UpArrow);
  auto* down = new QToolButton(sbFilm);
  down->setArrowType(Qt::DownArrow);
  spin->addWidget(up);
  spin->addWidget(down);
  film->addWidget(sbFilm);
  connect(up, &QToolButton::clicked, this, [this] {
    // FilmTop is the page at the top of the strip, counted from 1.
    if (Viewer.DocInfo.FilmTop > 1) --Viewer.DocInfo.FilmTop;
    pbFilm->update();
  });
  connect(down, &QToolButton::clicked, this, [this] {
    // The limit is the pages loaded so far, not the page count, so during a load the strip cannot
    // be moved past the thumbnails it has; the limit grows as they arrive.
    if (Viewer.DocInfo.FilmTop < Viewer.DocInfo.PagesLoaded) ++Viewer.DocInfo.FilmTop;
    pbFilm->update();
  });
  // UpdateViewerControls shows it once a fax has at least two pages.
  FilmPanel->hide();
}

// May be called again after a change of language: each combo is emptied before it is filled. That
// loses the current choice, which the SyncScaleControls call at the end restores from DocInfo.
void TManagerMainForm::SetViewerTexts() {
  struct TLabelText {
    const char* name;
    const char* def;
    const char* key;
    int section;
  };
  const TLabelText labels[] = {
      {"lbCScale", "Масштаб", "cCScale", lsManager},       {"lbCClear", "Очистка", "cCClear", lsManager},
      {"lbCCorrection", "Коррекция", "cCCorrection", lsManager}, {"lbCRotate", "Поворот", "cCCRotate", lsManager},
      {"LbDecript", "Описание", "cDescr", lsCommon},       {"lbPrintScale", "Масштаб печати, %", "cCPrintScale", lsManager},
  };
  for (const TLabelText& t : labels)
    if (auto* l = findChild<QLabel*>(t.name)) l->setText(LangText(t.def, t.key, t.section));
  ApplyDesBtn->setText(LangText("Применить", "cApply", lsCommon));
  tbSaveRotate->setToolTip(LangText("Сохранить", "cSave", lsCommon));
  // The order of the items is their meaning: the row is stored as ClearIndex, 0 for none up to 3
  // for the strongest. The same goes for the correction combo and CorrectionIndex, 0 to 2.
  ecbClear->clear();
  ecbClear->addItem(LangText("Нет", "cNone", lsMovraFax));
  ecbClear->addItem(LangText("Минимальная", "st2Scale2a", lsManager));
  ecbClear->addItem(LangText("Средняя", "st2Scale1", lsManager));
  ecbClear->addItem(LangText("Максимальная", "st2Scale0a", lsManager));
  ecbCorr->clear();
  ecbCorr->addItem(LangText("Нет", "cNone", lsMovraFax));
  ecbCorr->addItem(LangText("Частичная", "st3Scale1", lsManager));
  ecbCorr->addItem(LangText("Полная", "st3Scale0", lsManager));
  // The text holds two parts split by a bar, as in "Масштаб|Изменение масштаба изображения"; the
  // tool tip takes the part before it.
  ecbScale->setToolTip(LangText("Масштаб|Изменение масштаба изображения", "cScaleHint", lsManager).section('|', 0, 0));
  // Two-part hints: the control's name as tool tip, what it does in the status bar.
  const auto hint = [](QWidget* w, const QString& name, const QString& what) {
    w->setToolTip(name);
    w->setStatusTip(what);
  };
  hint(ecbClear, LangText("Очистка", "cCClear", lsManager),
       LangText("Очистка страницы от точек и пятен", "cClearHint", lsManager));
  hint(ecbCorr, LangText("Коррекция", "cCCorrection", lsManager),
       LangText("Коррекция сбойных строк", "cCorrHint", lsManager));
  hint(RotImage, LangText("Поворот", "cCCRotate", lsManager),
       LangText("Повернуть страницу на 90 градусов", "cImage13Hint", lsManager));
  if (auto* film = findChild<QWidget*>("sbFilm")) {
    const QString strip = LangText("Листать миниатюры страниц", "FilmHint", lsManager);
    hint(film, strip, strip);
  }
  // The scale lists are made again too, as the page width entry is a translated text.
  if (Viewer.DocInfo.MultiView) FillThumbnailScales();
  else FillScreenScales();
  SyncScaleControls();
}

// Never below 1, so the view is not prepared for a width of 0 while the screen has no size yet.
int TManagerMainForm::ScreenWidth() const { return std::max(pbScreen->width(), 1); }

// Fills the combo and the View menu with the same six entries. The combo finds an entry by its
// data, while the menu is ticked by position, so both have to be added in index order.
void TManagerMainForm::FillThumbnailScales() {
  ecbScale->clear();
  MMScale->clear();
  for (int i = 0; i < 6; ++i) {
    ecbScale->addItem(Q(ScaleText(kThumbnailScales[i])), i);
    QAction* a = MMScale->addAction(Q(ScaleText(kThumbnailScales[i])));
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, i] { SetThumbScaleIndex(i); });
  }
}

// Accepts any index and brings it into 0 to 5, so 7 becomes 5. ThumbScale is set from the index at
// once; the two must not part, since the pictures are made from the one and the controls show the
// other.
void TManagerMainForm::SetThumbScaleIndex(int32_t index) {
  TKXDocInfo& d = Viewer.DocInfo;
  // Taken before the scale changes, to compare with the new size. Choosing the scale already in
  // force gives equal sizes, and the list is not built again.
  const QSize before = DocThumbnailSize(d.ThumbScale, Viewer.PictureMode);
  d.ThumbScaleIndex = std::clamp(index, 0, 5);
  d.ThumbScale = kThumbnailScales[d.ThumbScaleIndex];
  const QSize size = DocThumbnailSize(d.ThumbScale, Viewer.PictureMode);
  // The same picture size keeps the pictures made.
  if (size != before) {
    lvMultiPages->setIconSize(size);
    multiPagesModel_->Reset(ListedFolder, d.ThumbScale, Viewer.PictureMode);
    // Resetting the model drops the list's current entry, so the selected document is marked
    // again; -1 means that none is selected.
    const int selected = SelectedListIndex();
    if (selected >= 0) lvMultiPages->setCurrentIndex(multiPagesModel_->index(selected));
  }
  SyncScaleControls();
}

void TManagerMainForm::SetMultiView(bool on) {
  TKXDocInfo& d = Viewer.DocInfo;
  // Set before anything else, because the calls below read it to decide which controls to show and
  // which scale list is in force.
  d.MultiView = on;
  pbScreen->setVisible(!on);
  lvMultiPages->setVisible(on);
  if (on) {
    FillThumbnailScales();
    lvMultiPages->setIconSize(DocThumbnailSize(d.ThumbScale, Viewer.PictureMode));
    multiPagesModel_->Reset(ListedFolder, d.ThumbScale, Viewer.PictureMode);
    const int selected = SelectedListIndex();
    if (selected >= 0) {
      lvMultiPages->setCurrentIndex(multiPagesModel_->index(selected));
      lvMultiPages->scrollTo(multiPagesModel_->index(selected));
    }
    // The film strip is hidden in this view, so its thumbnails are not needed; leaving the view
    // opens the document again, which starts a new load.
    StopThumbnailLoad();
    UpdateViewerControls();
  } else {
    FillScreenScales();
    const int selected = SelectedListIndex();
    // Opens the entry selected now, which may differ from the one shown before the multi view,
    // from its first page. With nothing selected the path is empty. For a voice file, ShowDocument
    // hides the page screen that was shown above.
    ShowDocument(selected >= 0 ? ListedFolder + ShellItems[selected].FileName : std::string(), 1);
  }
  SyncScaleControls();
}

// Makes the clicked document the current one for the menus and the caption without drawing its
// page, which is hidden in this view.
void TManagerMainForm::MultiPagesChosen(int row) {
  // The model's row is used as an index into ShellItems, so a row outside it is ignored.
  if (row < 0 || row >= static_cast<int>(ShellItems.size())) return;
  SelectListIndex(row);
  // Must come before the new document is read: the loader's callback adds to DocInfo and would put
  // pages of the old file into the new one.
  StopThumbnailLoad();
  Viewer.ReadDocument(ListedFolder + ShellItems[row].FileName);
  UpdateCaption();
  UpdateViewerControls();
}

// Works as FillThumbnailScales does for the page itself, with the page width as a last entry after
// the six fixed scales. The menu is ticked by position here as well, so a new entry must keep
// position and index equal.
void TManagerMainForm::FillScreenScales() {
  ecbScale->clear();
  MMScale->clear();
  for (int i = 0; i < 6; ++i) {
    ecbScale->addItem(Q(ScaleText(kScreenScales[i])), i);
    QAction* a = MMScale->addAction(Q(ScaleText(kScreenScales[i])));
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, i] { SetScaleIndex(i); });
  }
  const QString width = LangText("По ширине страницы", "cPageWidth", lsManager);
  ecbScale->addItem(width, kPageWidthIndex);
  QAction* a = MMScale->addAction(width);
  a->setCheckable(true);
  connect(a, &QAction::triggered, this, [this] { SetScaleIndex(kPageWidthIndex); });
}

// Carries the state from DocInfo to the controls and never the other way, so it can be called
// after any change. It expects the scale lists to be those of the present view.
void TManagerMainForm::SyncScaleControls() {
  const TKXDocInfo& d = Viewer.DocInfo;
  // The View menu's filter items beside the combos, item texts as the combos name them.
  for (auto [menu, combo, index] : {std::tuple{MMClear, ecbClear, d.ClearIndex}, std::tuple{MMCorr, ecbCorr, d.CorrectionIndex}}) {
    // The filter menus may not exist yet; the combos are then still set further down.
    if (!menu) continue;
    combo->setCurrentIndex(index);
    for (QAction* a : menu->actions()) {
      // The action's data is the row of its combo, so the menu takes over the translated text and
      // needs none of its own.
      a->setText(combo->itemText(a->data().toInt()));
      a->setChecked(a->data().toInt() == index);
    }
  }
  const QList<QAction*> items = MMScale->actions();
  const int32_t inForce = d.MultiView ? d.ThumbScaleIndex : d.ScaleIndex;
  for (int i = 0; i < items.size(); ++i) items[i]->setChecked(i == inForce);
  if (d.MultiView) {
    // Looked up by the item's data, since that is where the fill methods put the index.
    ecbScale->setCurrentIndex(ecbScale->findData(d.ThumbScaleIndex));
    // Index 0 is the end of the way up and 5 the end of the way down.
    AcUpScale->setEnabled(d.ThumbScaleIndex > 0);
    AcDownScale->setEnabled(d.ThumbScaleIndex < 5);
  } else if (d.ScaleIndex == kTypedScaleIndex) {
    // A typed scale is no item of the list. Choosing -1 empties the edit field, so the text has to
    // be set after it.
    ecbScale->setCurrentIndex(-1);
    ecbScale->setEditText(Q(ScaleText(d.TypedScale)));
  } else {
    ecbScale->setCurrentIndex(ecbScale->findData(d.ScaleIndex));
  }
  if (!d.MultiView) {
    // For the page the viewer decides, as a typed scale or the page width has no place in the list
    // to count from.
    AcUpScale->setEnabled(Viewer.CanScaleUp());
    AcDownScale->setEnabled(Viewer.CanScaleDown());
  }
  ecbClear->setCurrentIndex(d.ClearIndex);
  ecbCorr->setCurrentIndex(d.CorrectionIndex);
  const QList<QAction*> turns = MMRotate->actions();
  for (int i = 0; i < turns.size(); ++i) turns[i]->setChecked(i == d.RotationIndex);
  RotImage->Index = d.RotationIndex;
  RotImage->update();
}

void TManagerMainForm::SetScaleIndex(int32_t index) {
  Viewer.DocInfo.ScaleIndex = index;
  Viewer.PrepareView(ScreenWidth());
  SyncScaleControls();
  pbScreen->update();
}

void TManagerMainForm::SetRotationIndex(int32_t index) {
  Viewer.DocInfo.RotationIndex = index;
  // Odd indexes are the quarter turns, 90 and 270 degrees, and end the split mode; 0 and 2 keep
  // the page upright or upside down and leave it on.
  if (index % 2) SetSplitMode(false);
  Viewer.PrepareView(ScreenWidth());
  SyncScaleControls();
  // The save button depends on the rotation, so it changes with each turn.
  UpdateSaveRotate();
  pbScreen->update();
}

// A rotation can be saved from here only when it is index 2, a half turn, of a loaded fax page
// outside the multi view. Documents with a cover page are left out.
void TManagerMainForm::UpdateSaveRotate() {
  const TKXDocInfo& d = Viewer.DocInfo;
  tbSaveRotate->setEnabled(d.FaxMode && d.DocLoaded && !d.LoadError && !d.MultiView && !Viewer.PictureMode &&
                           d.RotationIndex == 2 && !d.IsCoverPage && !pbFilm->FirstPageIsCover);
}

// Steps towards index 0. In the multi view the list's end is checked here; for the page ScaleUp
// tells whether anything changed, and without a change there is no repaint.
void TManagerMainForm::AcUpScaleExecute() {
  if (Viewer.DocInfo.MultiView) {
    if (Viewer.DocInfo.ThumbScaleIndex > 0) SetThumbScaleIndex(Viewer.DocInfo.ThumbScaleIndex - 1);
    return;
  }
  if (Viewer.ScaleUp(ScreenWidth())) pbScreen->update();
  SyncScaleControls();
}

void TManagerMainForm::AcDownScaleExecute() {
  if (Viewer.DocInfo.MultiView) {
    // The counterpart at the other end: at 5, the last of the six scales, nothing happens.
    if (Viewer.DocInfo.ThumbScaleIndex < 5) SetThumbScaleIndex(Viewer.DocInfo.ThumbScaleIndex + 1);
    return;
  }
  if (Viewer.ScaleDown(ScreenWidth())) pbScreen->update();
  SyncScaleControls();
}

void TManagerMainForm::ActionShowBWExecute() {
  Viewer.DocInfo.ShowBW = ActionShowBW->isChecked();
  ReloadPage();
}

// Loads the current page again after a filter or the black and white view has changed. The scroll
// position is kept, unlike in FilmPageChosen, as it is still the same page.
void TManagerMainForm::ReloadPage() {
  // Cleared before the load, so that an earlier failure does not keep the controls disabled when
  // this attempt succeeds.
  Viewer.DocInfo.LoadError = false;
  Viewer.LoadPage(Viewer.DocInfo.CurrentPage);
  Viewer.PrepareView(ScreenWidth());
  UpdateViewerControls();
  pbScreen->update();
}

// A loader that has finished is kept until the next stop, so its existence alone does not mean
// that work is going on.
bool TManagerMainForm::ThumbnailsLoading() const { return loader_ && !loader_->Finished(); }

// The load is ended by destroying its object; calling this with none running does nothing.
void TManagerMainForm::StopThumbnailLoad() { loader_.reset(); }

void TManagerMainForm::StartThumbnailLoad() {
  StopThumbnailLoad();
  loader_ = std::make_unique<TLoadAllPagesThread>(
      this, Viewer.DocInfo.CurrentFile, Viewer.DocInfo.PageCount, [this](int32_t page, HBITMAP thumbnail, int32_t depth) {
        TKXDocInfo& d = Viewer.DocInfo;
        // Depths are gathered over all pages, so the flags tell which kinds occur in the document
        // and not what the last page was.
        d.DepthFlags |= depth;
        d.Thumbnails.push_back(thumbnail);
        // Raised with each thumbnail added; the strip's down button takes it as its limit.
        d.PagesLoaded = page;
        pbFilm->update();
      });
}

// After the file is read the steps depend on each other: the cover flag is used by the controls,
// and the voice panel gets the document before a play can start.
void TManagerMainForm::ShowDocument(const std::string& path, int32_t page) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  StopThumbnailLoad();
  Viewer.ShowDocument(path, page, ScreenWidth());
  TKXDocInfo& d = Viewer.DocInfo;
  // The library's entry may be null, so it is tested before the call. A count above 0 for page 1
  // means that the document begins with a cover page.
  pbFilm->FirstPageIsCover = d.FaxMode && d.DocLoaded && Exports.GetOldCPIFDCount &&
                             Exports.GetOldCPIFDCount(d.CurrentFile.c_str(), 1) > 0;
  UpdateCaption();
  UpdateViewerControls();
  // One page needs no strip, so a load starts from two pages on.
  if (d.FaxMode && !d.LoadError && d.PageCount > 1) StartThumbnailLoad();
  VoicePanel->DocumentShown(d);
  VoicePanel->setVisible(!d.FaxMode);
  pbScreen->setVisible(d.FaxMode && !d.MultiView);
  pbScreen->update();
  pbFilm->update();
  // Pairs with the wait cursor set at the top. A return added in between would leave that cursor
  // on.
  QApplication::restoreOverrideCursor();
  // Comes last, when the panel knows the document and the usual cursor is back.
  if (!d.FaxMode && VoicePanel->AutoPlayCBx->isChecked()) VoicePanel->StartPlayback();
}

// Goes to another page of the same document. The thumbnails and a load under way stay as they are,
// while the scroll position and the split line belonged to the old page and are reset.
void TManagerMainForm::FilmPageChosen(int32_t page) {
  TKXDocInfo& d = Viewer.DocInfo;
  d.LoadError = false;
  d.ScrollX = d.ScrollY = 0;
  pbScreen->ClearSplitLine();
  Viewer.LoadPage(page);
  Viewer.PrepareView(ScreenWidth());
  UpdateViewerControls();
  pbScreen->update();
  pbFilm->update();
}

// Returns whether the file exists, so that the caller decides about the description with the same
// answer. Without a file the panels are emptied instead of keeping the last document's values.
bool TManagerMainForm::UpdateDocumentTexts() {
  const TKXDocInfo& d = Viewer.DocInfo;
  const bool exists = kx::FileExists(d.CurrentFile);
  statusPanels_[0]->setText(exists ? Q(TimeText(d.FileAge)) : QString());
  statusPanels_[1]->setText(exists ? Q(DateText(d.FileAge)) : QString());
  statusPanels_[2]->setText(exists ? QString::number(d.FileSizeKb) + " Kb" : QString());
  statusPanels_[3]->setText(d.FaxMode && d.DocLoaded && !d.LoadError ? Q(Viewer.ResolutionText()) : QString());
  lbPage->setText(d.PageCount > 1 ? Q(Viewer.PageLabelText()) : QString());
  return exists;
}

// Works out from DocInfo which actions are possible, and has to run after each change of page or
// document. It also discards a description typed but not applied, as the stored one is set again.
void TManagerMainForm::UpdateViewerControls() {
  const TKXDocInfo& d = Viewer.DocInfo;
  // A page or document change ends the block drawn on the page and the split line.
  if (d.FaxMode) {
    SetFragmentMode(false);
    SetSplitMode(false);
  }
  const bool exists = UpdateDocumentTexts();
  EditDescription->setText(exists ? Q(d.Description) : QString());
  ApplyDesBtn->setEnabled(false);
  const bool fax = d.FaxMode;
  FilmPanel->setVisible(d.PageCount >= 2 && fax && !d.MultiView);
  PanelTool2->setVisible(fax && ActionShowTool2->isChecked());
  DescriptionBar->setVisible(fax && ActionShowDescription->isChecked());
  // Voice files can be sent as well; sending a single page, on the next line, is for faxes.
  ActionSend->setEnabled(d.DocLoaded && !d.LoadError && !Viewer.PictureMode);
  ActionSendPage->setEnabled(ActionSend->isEnabled() && fax);
  ActionShowProperties->setEnabled(fax && d.DocLoaded && !d.LoadError);
  const bool blackAndWhite = fax && d.DocLoaded && !d.LoadError && !d.MultiView;
  ActionShowBW->setEnabled(blackAndWhite && (d.ColorPage || d.ShowBW));
  ActionShowBW->setChecked(blackAndWhite && d.ColorPage && d.ShowBW);
  ActionSaveAs->setEnabled(fax && d.DocLoaded && !d.LoadError);
  EditFrame->ActionNewDoc->setVisible(fax || EditFrame->EditMode);
  ActionPrint->setEnabled(fax && d.DocLoaded && !d.LoadError);
  {
    // The common condition of all actions that change the document: a fax, loaded without error
    // and not a picture.
    const bool saving = fax && d.DocLoaded && !d.LoadError && !Viewer.PictureMode;
    ActionDelPage->setEnabled(saving && d.PageCount > 1);
    // A cover page is counted in PageCount but leaves one page less to reorder: with a cover it
    // takes three pages, without one two.
    ActionMovePages->setEnabled(saving && d.PageCount > (d.IsCoverPage ? 2 : 1));
    ActionRotatePage->setEnabled(saving && !d.MultiView && !d.IsCoverPage);
    ActionRotateAllPages->setEnabled(saving && !d.IsCoverPage);
    // Merging needs a page after the current one and splitting a page before it. Of three pages,
    // the first can be merged but not split off, the third the reverse, and the second allows
    // both.
    ActionMergePage->setEnabled(saving && !d.MultiView && d.PageCount >= 2 && d.CurrentPage < d.PageCount);
    ActionSplitDoc->setEnabled(saving && !d.MultiView && d.PageCount >= 2 && d.CurrentPage > 1);
    ActionMergeDoc->setEnabled(saving && !d.IsCoverPage);
  }
  ecbScale->setEnabled(!d.LoadError);
  // Cleaning is offered for pages without colour only; correction has no such limit.
  ecbClear->setEnabled(!d.LoadError && !d.ColorPage);
  ecbCorr->setEnabled(!d.LoadError);
  RotImage->setEnabled(!d.LoadError);
  MMRotate->setEnabled(fax && !d.LoadError);
  UpdateSaveRotate();
  SyncScaleControls();
  // Faxes and voice files each have their own window layout, exchanged when the kind of document
  // changes. Nothing is exchanged before the first layout is in place or while the editor is in
  // use.
  if (windowLayoutApplied_ && fax != layoutFaxMode_ && !Start.editStart && !Start.stampStart && !EditFrame->EditMode) {
    // The old layout is saved under the old kind before the flag changes; the other way round, it
    // would overwrite the layout about to be loaded.
    SaveWindowLayout(layoutFaxMode_);
    layoutFaxMode_ = fax;
    LoadWindowLayout();
  }
}

}  // namespace kxmanager
