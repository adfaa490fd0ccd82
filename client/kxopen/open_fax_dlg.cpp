/*
 * Shows the open or save dialog: a Qt file dialog embedded beside a folder tree, a page preview,
 * play and page buttons and a status bar. A selection in the file list leads to SelectFile, which
 * gathers the file's facts, draws the preview or offers playing, and then updates buttons and
 * texts. The folder tree and the file list follow each other, with syncingTree_ stopping the echo.
 * Page turning reuses currentFile_, page_ and selected_, so these must be set before ShowPreview
 * and ShowPageState run. Speech runs apart from the dialog and is watched by a timer and stopped
 * through a shared variable.
 */
#include "client/kxopen/open_fax_dlg.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/common/event_sounds.h"
#include "client/common/file_kinds.h"
#include "client/common/lang_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/page_image.h"
#include "client/common/paths.h"
#include "client/common/wave_threads.h"
#include "platform/gdi/bitmap.h"

namespace kx {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Qt takes the patterns of a filter from its text's parentheses, blank apart.
QString QtFilter(const TOpenFilter& filter) {
  // The shown text may already hold a list such as "(*.tif; *.tiff)", so a second one, "(*.tif
  // *.tiff)", is put at the end for Qt to parse. The constructor later swaps the visible entries
  // back to the plain text.
  QStringList patterns;
  for (const std::string& pattern : filter.patterns) patterns << Q(pattern);
  return Q(filter.text) + " (" + patterns.join(' ') + ")";
}

// Holds the folder path on each tree item, empty for a group; AddFolderItems writes it and
// tvFoldersChange reads it.
constexpr int kFolderRole = Qt::UserRole;

// The speech thread may outlive the dialog; its stop variable lives as long as the library.
std::atomic<int32_t> gSpeechStop {0};

}  // namespace

TPreviewBox::TPreviewBox(QWidget* owner) : QFrame(owner) {
  setObjectName("pbPreview");
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // The frame is added on both sides so that the inside measures exactly 108 x 144, the size
  // PreviewSizeFor scales pages to.
  setFixedSize(kPreviewWidth + 2 * frameWidth(), kPreviewHeight + 2 * frameWidth());
}

TPreviewBox::~TPreviewBox() { SetBitmap(0); }

// Takes ownership of the bitmap: the one held before is deleted here, and the last one by the
// destructor. Callers must not delete a handle they have passed in. Passing the handle already
// held keeps it alive. A page switches the speaker off, but zero leaves that flag as it was.
void TPreviewBox::SetBitmap(HBITMAP bitmap) {
  if (bitmap_ && bitmap_ != bitmap) platform::DeleteBitmap(bitmap_);
  bitmap_ = bitmap;
  if (bitmap) key_ = false;
  update();
}

// Switching the speaker on drops the page first, since paintEvent prefers a bitmap over the
// speaker. Switching it off leaves a shown page in place.
void TPreviewBox::SetKey(bool key) {
  if (key) SetBitmap(0);
  key_ = key;
  update();
}

void TPreviewBox::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  const QRect area = contentsRect();
  if (bitmap_) {
    const QImage rows = PageBitmapRows(bitmap_);
    // A bitmap already reduced to the preview size fills the area as it is; a full page, passed
    // when reducing failed, is scaled to fit here and keeps its proportions.
    const QSize size = rows.size().scaled(area.size(), Qt::KeepAspectRatio);
    DrawPageBitmap(painter, QRectF(QPointF(area.left(), area.top()), QSizeF(size)), bitmap_);
  } else if (key_) {
    // Sounds and text files have no page: a speaker stands in.
    const QIcon speaker = style()->standardIcon(QStyle::SP_MediaVolume);
    const int side = std::min(area.width(), area.height()) / 2;
    speaker.paint(&painter, QRect(area.center() - QPoint(side / 2, side / 2), QSize(side, side)));
  }
}

// Builds the window in an order that matters: the file dialog gets its folder, filter and name
// before its signals are connected, and the tree is filled before its selection signal is. The
// first selection therefore does not arrive through SelectionChange, and the end of the
// constructor makes it directly.
TOpenFaxDlg::TOpenFaxDlg(int32_t kind, const std::string& given, TOpenDialogPlace place, TOpenDialogExports exports,
                         TSpeech speech, QWidget* owner)
    : QDialog(owner), kind_(kind), place_(std::move(place)), exports_(exports), speech_(std::move(speech)) {
  setObjectName("TOpenFaxDlg");
  setSizeGripEnabled(true);
  const TLangFile& lang = *place_.lang;
  setWindowTitle(Q(OpenDialogTitle(kind_, lang)));

  const TOpenStart start = OpenDialogStart(kind_, given, place_.messagePath);
  currentFile_ = start.currentFile;
  filters_ = OpenDialogFilters(kind_, place_, kind_ == kOpenDialogSaveAs ? given : start.fileName);

  fileDialog_ = new QFileDialog(this);
  fileDialog_->setObjectName("OpenDialog");
  // A QFileDialog is a top-level window by default; the plain widget flag lets it sit in this
  // dialog's layout. The Qt version is forced below because a native dialog can neither be
  // embedded nor searched for its child widgets.
  fileDialog_->setWindowFlags(Qt::Widget);
  fileDialog_->setOption(QFileDialog::DontUseNativeDialog);
  fileDialog_->setOption(QFileDialog::ReadOnly, false);
  if (kind_ == kOpenDialogSaveAs) {
    fileDialog_->setAcceptMode(QFileDialog::AcceptSave);
    // Saving has to accept a name that does not exist yet, which the ExistingFile mode used for
    // opening would refuse.
    fileDialog_->setFileMode(QFileDialog::AnyFile);
  } else {
    fileDialog_->setFileMode(QFileDialog::ExistingFile);
  }
  fileDialog_->setDirectory(Q(start.folder));
  // Linux programs are told by their execute permission, not by a pattern, so the filter "*" is
  // narrowed here. AllDirs keeps the folders listed so that the user can still move around.
  if (kind_ == kOpenDialogPrograms) fileDialog_->setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
  if (!filters_.empty()) {
    QStringList qtFilters;
    for (const TOpenFilter& filter : filters_) qtFilters << QtFilter(filter);
    fileDialog_->setNameFilters(qtFilters);
    const int first = InitialFilterIndex(kind_, place_, start.fileName, static_cast<int>(filters_.size()));
    // Must come before the entries are renamed below, because Qt looks the filter up by its text.
    // InitialFilterIndex stays within the list, so the index is valid.
    fileDialog_->selectNameFilter(qtFilters[first]);
    // The filter box shows the suite's own texts; Qt keeps the patterns by position.
    if (auto* types = fileDialog_->findChild<QComboBox*>("fileTypeCombo"))
      for (int i = 0; i < types->count() && i < static_cast<int>(filters_.size()); ++i) types->setItemText(i, Q(filters_[i].text));
  }
  if (!start.fileName.empty()) fileDialog_->selectFile(Q(start.fileName));

  tvFolders = new QTreeWidget(this);
  tvFolders->setObjectName("tvFolders");
  tvFolders->setHeaderHidden(true);
  tvFolders->setMinimumWidth(170);
  tvFolders->setMaximumWidth(230);
  pbPreview = new TPreviewBox(this);

  // Makes the buttons hidden; SelectFile and ShowPageState show those that suit the selected file.
  // A button with a text gets no icon.
  const auto button = [this](const char* name, const QString& text, QStyle::StandardPixmap icon) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    if (text.isEmpty()) b->setIcon(style()->standardIcon(icon));
    b->setFixedSize(28, 26);
    b->hide();
    return b;
  };
  btnPlay = button("btnPlay", {}, QStyle::SP_MediaPlay);
  btnStop = button("btnStop", {}, QStyle::SP_MediaStop);
  btnNext = button("btnNext", ">", QStyle::SP_ArrowRight);
  btnPrev = button("btnPrev", "<", QStyle::SP_ArrowLeft);

  auto* status = new QStatusBar(this);
  status->setObjectName("sbStatus");
  status->setSizeGripEnabled(false);
  sbSize = new QLabel(status);
  sbSize->setObjectName("sbSize");
  sbSize->setFixedWidth(200);
  sbPages = new QLabel(status);
  sbPages->setObjectName("sbPages");
  sbPages->setFixedWidth(150);
  sbQuality = new QLabel(status);
  sbQuality->setObjectName("sbQuality");
  status->addWidget(sbSize);
  status->addWidget(sbPages);
  status->addWidget(sbQuality, 1);

  auto* left = new QVBoxLayout;
  left->addWidget(tvFolders, 1);
  left->addWidget(pbPreview, 0, Qt::AlignLeft);
  auto* buttons = new QVBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* b : {btnPlay, btnStop, btnNext, btnPrev}) buttons->addWidget(b);
  auto* row = new QHBoxLayout;
  row->addLayout(left);
  row->addWidget(fileDialog_, 1);
  row->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 0);
  layout->addLayout(row, 1);
  layout->addWidget(status);
  resize(820, 480);

  timerSpeech = new QTimer(this);
  timerSpeech->setInterval(100);
  connect(timerSpeech, &QTimer::timeout, this, &TOpenFaxDlg::timerSpeechTimer);
  connect(btnPlay, &QPushButton::clicked, this, &TOpenFaxDlg::btnPlayClick);
  connect(btnStop, &QPushButton::clicked, this, &TOpenFaxDlg::btnStopClick);
  connect(btnNext, &QPushButton::clicked, this, &TOpenFaxDlg::btnNextClick);
  connect(btnPrev, &QPushButton::clicked, this, &TOpenFaxDlg::btnPrevClick);
  connect(fileDialog_, &QFileDialog::directoryEntered, this, &TOpenFaxDlg::FolderChange);
  connect(fileDialog_, &QFileDialog::filterSelected, this, [this] { FileTypeChange(); });
  connect(fileDialog_, &QFileDialog::currentChanged, this, &TOpenFaxDlg::SelectionChange);
  connect(fileDialog_, &QFileDialog::fileSelected, this, &TOpenFaxDlg::FileSelected);
  connect(fileDialog_, &QFileDialog::rejected, this, &QDialog::reject);

  FillFolderTree();
  connect(tvFolders, &QTreeWidget::itemSelectionChanged, this, &TOpenFaxDlg::tvFoldersChange);
  // When currentFile_ is a folder, nothing is selected yet and the preview and status bar start
  // empty.
  if (FileExists(currentFile_)) SelectFile(currentFile_);
  else ClearSelection();
}

// Playing must not go on after the window closes. The timer is a child widget object and still
// exists at this point, so StopPlaying may use it.
TOpenFaxDlg::~TOpenFaxDlg() { StopPlaying(); }

void TOpenFaxDlg::FillFolderTree() {
  tree_ = MessageFolderTree(place_);
  AddFolderItems(nullptr, tree_);
  // currentFile_ is either a file or a folder ending in its delimiter, so the path part names the
  // listed folder in both cases.
  SelectFolderItem(ExtractFilePath(currentFile_));
}

// Adds the items in the order of tree_, level by level, so that the indexes FindFolderItem returns
// also address the widget's items. Sorting the widget would break that match.
void TOpenFaxDlg::AddFolderItems(QTreeWidgetItem* parent, const std::vector<TFolderItem>& items) {
  for (const TFolderItem& folder : items) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvFolders);
    item->setText(0, Q(folder.text));
    item->setData(0, kFolderRole, Q(folder.folder));
    item->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    AddFolderItems(item, folder.children);
    if (!folder.children.empty()) item->setExpanded(true);
  }
}

void TOpenFaxDlg::SelectFolderItem(const std::string& folder) {
  // Setting the current item raises itemSelectionChanged; without the flag tvFoldersChange would
  // take it for a user's click, reset the page and set the file dialog's folder again.
  syncingTree_ = true;
  QTreeWidgetItem* item = nullptr;
  // Walks the index path down: {5, 1} takes top-level item 5, then its child 1. An empty path
  // leaves item null, and the tree shows no selection for a folder it does not contain.
  for (int index : FindFolderItem(tree_, folder))
    item = item ? item->child(index) : tvFolders->topLevelItem(index);
  if (item) {
    tvFolders->setCurrentItem(item);
    tvFolders->scrollToItem(item);
  } else {
    tvFolders->clearSelection();
  }
  syncingTree_ = false;
}

void TOpenFaxDlg::FolderChange(const QString& folder) {
  if (IsDirectory(folder.toStdString())) SelectFolderItem(IncludeTrailingBackslash(folder.toStdString()));
}

void TOpenFaxDlg::FileTypeChange() {
  page_ = 1;
  pbPreview->SetBitmap(0);
  pbPreview->SetKey(false);
  ClearNameBox();
}

// A path that is empty, missing or a folder clears the preview and the status bar. When saving,
// the name box is left alone, so the name to save under survives a walk through the folders.
void TOpenFaxDlg::SelectionChange(const QString& path) {
  const std::string file = path.toStdString();
  if (!file.empty() && FileExists(file) && !IsDirectory(file)) {
    SelectFile(file);
    return;
  }
  ClearSelection();
  if (kind_ != kOpenDialogSaveAs) ClearNameBox();
}

void TOpenFaxDlg::tvFoldersChange() {
  if (syncingTree_) return;
  const QList<QTreeWidgetItem*> items = tvFolders->selectedItems();
  if (items.isEmpty()) return;
  const std::string folder = items.first()->data(0, kFolderRole).toString().toStdString();
  if (folder.empty()) return;  // a group
  page_ = 1;
  pbPreview->SetBitmap(0);
  if (IsDirectory(folder)) {
    fileDialog_->setDirectory(Q(folder));
    return;
  }
  ShowWarningMsg(place_.lang->GetLangStringBySection("Пользовательская папка недоступна", "cErFolder2", "[manager]") +
                 " " + folder);
  // The chosen folder could not be opened, so the tree is set back to the folder the file list
  // still shows, or to no selection if the tree lacks it. Qt gives the path without an ending
  // delimiter, hence the added one.
  SelectFolderItem(IncludeTrailingBackslash(fileDialog_->directory().absolutePath().toStdString()));
}

// Sets currentFile_ and page_ first, because ShowPreview reads both. Facts come next, then the
// preview or the play buttons, and the texts last.
void TOpenFaxDlg::SelectFile(const std::string& file) {
  currentFile_ = file;
  page_ = 1;
  const auto packedInfo = [this](const std::string& name) { return exports_.GetFaxInfo(name.c_str()); };
  // The export may be unbound; a null function then makes DescribeSelectedFile skip the page count
  // instead of calling through a null pointer.
  selected_ = DescribeSelectedFile(file, place_, exports_.GetFaxInfo ? std::function<int32_t(const std::string&)>(packedInfo) : nullptr);
  // ShowPreview fills this only when a page with a stored dimension was drawn, so without the
  // reset the previous file's resolution would stay on show.
  resolution_ = {};
  if (selected_.playable) {
    // A newly selected sound or text starts silent, with play enabled and stop disabled.
    // StopPlaying does not look at currentFile_, which already names the new file.
    StopPlaying();
    pbPreview->SetKey(true);
    btnPlay->show();
    btnPlay->setEnabled(true);
    btnStop->show();
    btnStop->setEnabled(false);
    btnNext->hide();
    btnPrev->hide();
  } else {
    ShowPreview();
    btnPlay->hide();
    btnStop->hide();
  }
  ShowPageState();
  sbSize->setText(Q(StatusSizeText(selected_.size, *place_.lang, QLocale().groupSeparator().toStdString())));
  // Needs both sources: the file info must have been valid and the drawn page must have given a
  // resolution. It therefore has to follow ShowPreview.
  sbQuality->setText(Q(StatusResolutionText(selected_.hasResolution && resolution_.horizontal > 0,
                                            resolution_.horizontal, resolution_.vertical, *place_.lang)));
}

void TOpenFaxDlg::ClearSelection() {
  // With zero pages and playable false, the handlers of the play and page buttons return at once.
  selected_ = {};
  pbPreview->SetBitmap(0);
  pbPreview->SetKey(false);
  for (QPushButton* b : {btnPlay, btnStop, btnNext, btnPrev}) b->hide();
  sbSize->clear();
  sbPages->clear();
  sbQuality->clear();
}

// Draws page page_ of currentFile_. The page bitmap received here must end in one of two ways:
// deleted once a reduced copy exists, or handed to the preview box, which then owns it. An unbound
// export or a page that cannot be made leaves the box without a bitmap.
void TOpenFaxDlg::ShowPreview() {
  pbPreview->SetBitmap(0);
  if (!exports_.CoverPageToHBITMAPExEx) return;
  HBITMAP page = exports_.CoverPageToHBITMAPExEx(currentFile_.c_str(), page_, nullptr, 0);
  if (!page) return;
  BitmapSize dimension {};
  // Read from the full page before it is reduced, since the page may be deleted further down.
  if (platform::GetBitmapDimension(page, &dimension)) resolution_ = ResolutionOfDimension(dimension.cx, dimension.cy);
  BITMAP info {};
  platform::GetBitmapObject(page, &info);
  // A negative bitmap height marks rows stored top down, so the absolute value is the real one. If
  // the bitmap could not be described, the zero size makes the reduction below be skipped.
  const TPreviewSize size = PreviewSizeFor(info.bmWidth, std::abs(info.bmHeight));
  HBITMAP preview = 0;
  if (exports_.HBitmapMash && size.width > 0 && exports_.HBitmapMash(size.width, size.height, page, &preview, 2) > 0 && preview) {
    platform::DeleteBitmap(page);
    pbPreview->SetBitmap(preview);
  } else {
    pbPreview->SetBitmap(page);
  }
}

// Sounds and spoken texts keep the page buttons hidden as SelectFile left them. Their page count
// is 0, which also makes the pages text empty.
void TOpenFaxDlg::ShowPageState() {
  if (!selected_.playable) {
    const TPageButtons buttons = PageButtonsFor(page_, selected_.pages);
    btnNext->setVisible(buttons.visible);
    btnPrev->setVisible(buttons.visible);
    btnNext->setEnabled(buttons.nextEnabled);
    btnPrev->setEnabled(buttons.previousEnabled);
  }
  sbPages->setText(Q(StatusPagesText(page_, selected_.pages, *place_.lang)));
}

void TOpenFaxDlg::ClearNameBox() {
  if (auto* name = fileDialog_->findChild<QLineEdit*>("fileNameEdit")) name->clear();
}

void TOpenFaxDlg::btnNextClick() {
  // Repeats the condition of the button state, so page_ stays within 1 to selected_.pages whatever
  // raises the click.
  if (selected_.playable || page_ >= selected_.pages) return;
  ++page_;
  ShowPreview();
  ShowPageState();
}

void TOpenFaxDlg::btnPrevClick() {
  if (selected_.playable || page_ <= 1) return;
  --page_;
  ShowPreview();
  ShowPageState();
}

// Tells the kind of the current file, not whether speech is running; the play and stop buttons use
// it to choose between the speech thread and the sound player.
bool TOpenFaxDlg::SpeakingTextFile() const { return IsTextFile(currentFile_); }

void TOpenFaxDlg::btnPlayClick() {
  if (!selected_.playable) return;
  btnStop->setEnabled(true);
  if (SpeakingTextFile()) {
    btnPlay->setEnabled(false);
    // An earlier stop leaves its request in this variable, so it is cleared before the new speech
    // gets its address.
    gSpeechStop = 0;
    SpeakText(currentFile_, speech_.programPath, &gSpeechStop, speech_.activeLine);
    // The end of the speech is not signalled to the dialog; the timer checks IsSpeaking every 100
    // ms and then resets the buttons. A sound file has no such watch, so play stays enabled and
    // can start it again.
    timerSpeech->start();
  } else {
    PlaySoundFile(currentFile_);
  }
}

void TOpenFaxDlg::btnStopClick() {
  btnPlay->setEnabled(true);
  if (SpeakingTextFile()) {
    btnStop->setEnabled(false);
    timerSpeech->stop();
    // Only asks the speech to end; the thread may run on for a while. The timer is already
    // stopped, since both buttons have been reset here.
    gSpeechStop = kSpeechStopRequest;
  } else {
    StopSoundFile();
  }
}

void TOpenFaxDlg::timerSpeechTimer() {
  if (IsSpeaking) return;
  timerSpeech->stop();
  btnPlay->setEnabled(true);
  btnStop->setEnabled(false);
}

// Stops whatever may be playing without asking what the current file is, as SelectFile has already
// replaced it by then.
void TOpenFaxDlg::StopPlaying() {
  if (timerSpeech && timerSpeech->isActive()) {
    timerSpeech->stop();
    gSpeechStop = kSpeechStopRequest;
  }
  // Covers speech still running after the stop button has ended the timer, where the test above
  // does not apply.
  if (IsSpeaking) gSpeechStop = kSpeechStopRequest;
  StopSoundFile();
}

void TOpenFaxDlg::FileSelected(const QString& file) {
  // The path must be stored before accept, which ends the modal loop and lets the caller go on.
  chosen_ = file.toStdString();
  accept();
}

}  // namespace kx
