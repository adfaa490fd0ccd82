/*
 * Shows a fax document page by page in a Qt window, paired with a platform message window that
 * takes its commands and reports. Opening a document counts its pages, rebuilds the tool bar and
 * loads page 1; a later change of page, reduction, rotation or option sets a field and calls
 * LoadPage. LoadPage asks CachedPage for a slot, which is filled on a miss, and the page area then
 * scrolls and paints the image. entries_ holds the pages and slots_ their keys under the same
 * index, so the two must change together. A .wav file plays on a thread that the destructor joins.
 */
#include "kxcore32/lite_view/lite_viewer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>
#include <ctime>
#include <filesystem>

#include "client/common/page_image.h"
#include "kxcore32/documents/packed_fax_info.h"
#include "kxcore32/kxcore32.h"
#include "platform/gdi/bitmap.h"
#include "platform/ini/ini.h"
#include "platform/msg/message_ids.h"
#include "platform/msg/msg.h"

namespace kxlview {

namespace {

namespace fs = std::filesystem;

constexpr uint32_t WM_VIEWER_MESSAGE = platform::WM_USER + 9;
// Command codes carried in the low word of WM_COMMAND's wParam; the tool bar posts the open and
// print ones to the viewer's own window.
constexpr int kCommandCancel = 2, kCommandPrint = 7, kCommandOpen = 9;
// Either code makes CachedPage empty the cache and try once more, and makes LoadPage report a lack
// of memory.
constexpr int kNoMemory1 = -11, kNoMemory2 = -12;
const QColor kLightGray(192, 192, 192);

// The button faces: one character each, drawn as the button's text.
const char* FaceOf(int id) {
  switch (id) {
    case 101: return "×";
    case 102: return "…";
    case 118: return "C";
    case 111: return "~";
    case 112: return "≡";
    case 124: return "P";
    default: return "";
  }
}

// The cast keeps the sign: a low word of 0xFFF5 reads as -11 whatever the high word holds.
int16_t LowWord(int64_t value) { return static_cast<int16_t>(value & 0xFFFF); }

}  // namespace

// ---- The page area --------------------------------------------------------------------------

TPageFace::TPageFace(TLiteViewer* viewer) : QAbstractScrollArea(viewer), viewer_(viewer) {
  setObjectName("DMovraLViewPageFace");
  setFrameShape(QFrame::NoFrame);
  horizontalScrollBar()->setSingleStep(2);
  verticalScrollBar()->setSingleStep(2);
}

// Sets ranges from the size the page is drawn at, so it must run after a change of image, mode or
// area. In fit mode a 1728 x 2200 page in an area 432 wide is drawn 2200 * 432 / 1728 = 550 high;
// with 400 rows visible the vertical range is 0 to 150. A null image has size 0 and gives empty
// ranges.
void TPageFace::UpdateScrollBars() {
  const QImage& page = viewer_->Shown();
  const QSize area = viewport()->size();
  // Keeps the page steps below from dividing by zero; at reduction 4 they are 20 and 25 pixels.
  const int reduction = std::max(1, viewer_->Reduction());
  int height = page.height();
  int width = page.width();
  if (viewer_->FitMode() && width > 0) {
    height = page.height() * area.width() / width;
    width = area.width();
  }
  horizontalScrollBar()->setRange(0, std::max(0, width - area.width()));
  verticalScrollBar()->setRange(0, std::max(0, height - area.height()));
  horizontalScrollBar()->setPageStep(80 / reduction);
  verticalScrollBar()->setPageStep(100 / reduction);
  // Showing or hiding a bar can change the viewport's size, which comes back here through
  // resizeEvent with the new area.
  setHorizontalScrollBarPolicy(!viewer_->FitMode() && width > area.width() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(height > area.height() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TPageFace::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), kLightGray);
  const QImage& page = viewer_->Shown();
  if (page.isNull()) return;
  const int x = horizontalScrollBar()->value(), y = verticalScrollBar()->value();
  if (viewer_->FitMode()) {
    const int width = viewport()->width();
    const double scale = static_cast<double>(width) / page.width();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // y counts scaled pixels, because the range came from the scaled height, so it is not
    // multiplied by the scale again.
    painter.drawImage(QRectF(0, -y, width, page.height() * scale), page);
    return;
  }
  painter.drawImage(QPoint(-x, -y), page);
}

void TPageFace::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

// paintEvent works out the page's place from the bar values, so a scroll needs a repaint of the
// viewport and no moving of child widgets.
void TPageFace::scrollContentsBy(int, int) { viewport()->update(); }

// ---- The viewer -----------------------------------------------------------------------------

TLiteViewer::TLiteViewer(QWidget* owner, bool owned, bool child, const std::string& command, uint32_t toolbarFlags)
    : QWidget(owner, owner ? Qt::Window : Qt::WindowFlags()),
      owner_(owner),
      owned_(owned || owner),
      child_(child),
      toolbarFlags_(toolbarFlags) {
  setObjectName("DMovraLiteView");
  // Closing the window deletes the object, so a viewer must be created with new and its pointer
  // not used after a close.
  setAttribute(Qt::WA_DeleteOnClose);
  setAcceptDrops(true);
  char program[MOVRA_PATH_BYTES] = {}, data[MOVRA_PATH_BYTES] = {};
  GetMovraPaths(program, data);
  programFolder_ = program;
  dataFolder_ = data;
  // Settings are read first and the command's values laid over them. A width or height must be
  // above 0 to count, but x and y may be 0, which is why their "not given" value is -1.
  platform::IniFile settings(dataFolder_ + "movrafax.ini");
  place_.x = settings.ReadInt("LW32", "X", 24);
  place_.y = settings.ReadInt("LW32", "Y", 24);
  place_.width = settings.ReadInt("LW32", "dX", 328);
  place_.height = settings.ReadInt("LW32", "dY", 440);
  place_.bitmapMode = settings.ReadInt("LW32", "pBMP", 1) != 0;
  const TViewCommand parsed = ParseViewCommand(command);
  if (parsed.height > 0) place_.height = parsed.height;
  if (parsed.width > 0) place_.width = parsed.width;
  if (parsed.x >= 0) place_.x = parsed.x;
  if (parsed.y >= 0) place_.y = parsed.y;
  // Both a missing reduction and one the loaders lack end as 4, so reduction_ is never 0 here.
  reduction_ = ValidReduction(parsed.reduction == 0 ? 4 : parsed.reduction);
  file_ = ResolvedPath(parsed.file);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  toolBar_ = new QWidget(this);
  toolBar_->setObjectName("DMovraFaxLDlg");
  toolBar_->setAutoFillBackground(true);
  QPalette palette = toolBar_->palette();
  palette.setColor(QPalette::Window, kLightGray);
  toolBar_->setPalette(palette);
  layout->addWidget(toolBar_);
  face_ = new TPageFace(this);
  layout->addWidget(face_, 1);
  setGeometry(place_.x, place_.y, place_.width, place_.height);
  setWindowTitle(QString(28, ' '));

  // The handler captures this, so the message window must not outlive the viewer; the destructor
  // destroys it.
  window_ = platform::CreateWindow("DMovraLiteView", std::string(28, ' '),
                                   [this](platform::WindowId, uint32_t message, uint64_t wParam, int64_t lParam) {
                                     return WindowProc(message, wParam, lParam);
                                   });
  // Without a message window no document is opened and no report can be posted; the object stays
  // destructible, since the destructor tests window_.
  if (!window_) return;
  OpenDocument();
}

// The player thread uses wavParams_ and playing_, so it is joined before the members go;
// destroying a std::thread that is still joinable would end the process. The cached bitmaps are
// platform handles and need the explicit ClearCache.
TLiteViewer::~TLiteViewer() {
  wavParams_.Flags |= kWavStopRequest;
  if (wave_.joinable()) wave_.join();
  ClearCache();
  if (window_) platform::DestroyWindow(window_);
  // Only a viewer that stands alone ends the message loop; an owned or child one leaves its host
  // running.
  if (!owned_ && !child_) platform::PostQuitMessage(0);
}

// An empty name stays empty, so that OpenDocument reports it instead of trying the folder itself.
// No separator is added, so programFolder_ must end with one.
std::string TLiteViewer::ResolvedPath(const std::string& file) const {
  // A relative name is the program folder's, without changing the process's current folder.
  if (file.empty() || file[0] == '/') return file;
  return programFolder_ + file;
}

int64_t TLiteViewer::WindowProc(uint32_t message, uint64_t wParam, int64_t lParam) {
  switch (message) {
    case platform::WM_COMMAND:
      switch (static_cast<int>(wParam & 0xFFFF)) {
        case kCommandCancel: close(); break;
        case kCommandPrint: PrintDialog(); break;
        case kCommandOpen: OpenFileDialog(); break;
        default: break;
      }
      return 0;
    case WM_VIEWER_MESSAGE: {
      // Only the viewer's own reports: a parameter from another process names nothing here.
      if (ownReports_.empty() || static_cast<uint64_t>(lParam) != 0) return 0;
      // This copies the strings, so they remain valid after the pop.
      const auto [title, text] = ownReports_.front();
      ownReports_.pop_front();
      (void)wParam;
      auto* box = new QMessageBox(QMessageBox::Warning, QString::fromStdString(title), QString::fromStdString(text),
                                  QMessageBox::Ok, this);
      box->setObjectName("LiteViewMessage");
      box->setAttribute(Qt::WA_DeleteOnClose);
      // For an owned viewer, dismissing the message closes the viewer too; one that stands alone
      // stays open for another file.
      if (owned_) connect(box, &QMessageBox::finished, this, &QWidget::close);
      // open() returns at once, so messages go on being handled while the box is up.
      box->open();
      return 0;
    }
    case platform::WM_CLOSE: close(); return 0;
    default: return platform::DefWindowProc(window_, message, wParam, lParam);
  }
}

// Queues the text and posts one message for it; WindowProc takes one report off the front per
// message, so they appear in the order they were made. The posted count is not used there.
void TLiteViewer::Report(const std::string& title, const std::string& text) {
  ownReports_.emplace_back(title, text);
  platform::PostMessage(window_, WM_VIEWER_MESSAGE, ownReports_.size(), 0);
}

// Restarts the viewer on file_. On failure pages_ stays 0, which makes SetPage, PrintDialog and
// LoadPage do nothing with pages, and the tool bar and caption are still set up.
void TLiteViewer::OpenDocument() {
  ClearCache();
  page_ = 1;
  pages_ = 0;
  const std::string title = fs::path(file_).filename().string();
  const int32_t info = file_.empty() ? FAX_ERR_OPEN : GetFaxInfo(file_.c_str());
  // The high word -9: a file that is no document of the library's kinds, or a damaged one.
  if (PACKED_FAX_IS_ERROR(info))
    Report(static_cast<int16_t>(static_cast<uint32_t>(info) >> 16) == -9 ? "Bad file format" : "Unable to open file", file_);
  else pages_ = static_cast<int>(PACKED_FAX_PAGES(info));
  // Must follow the page count, since the page list is filled from pages_.
  BuildToolBar();
  const std::string caption = ViewCaption(title);
  setWindowTitle(QString::fromStdString(caption));
  platform::SetWindowText(window_, caption);
  LoadPage();
}

// Deletes the old controls and makes new ones from the flags and the present state. It must not
// run inside a signal of one of those controls, which would be deleted under its own handler.
void TLiteViewer::BuildToolBar() {
  for (QWidget* child : toolBar_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
  // A list whose flag bit is off stays null, so other code has to test the pointer before use.
  pageList_ = reductionList_ = rotationList_ = nullptr;
  const QFontMetrics metrics(font());
  // Dialog units as the template converts them: x by 9 / the average width, y by 16 / the height.
  const double unitX = metrics.averageCharWidth() / 4.0, unitY = metrics.height() / 8.0;
  int right = 0;
  for (const TToolControl& control : ToolControlsFor(toolbarFlags_)) {
    QWidget* widget = nullptr;
    // With an average character width of 8 and a height of 16 both units are 2, so control 102 at
    // x 21, width 19, lands at 42 with width 38. Lists get a height of 13 units instead of the
    // table's value.
    const QRect place(static_cast<int>(control.x * unitX), static_cast<int>(control.y * unitY),
                      static_cast<int>(control.width * unitX), static_cast<int>((control.button ? 19 : 13) * unitY));
    if (control.button) {
      auto* button = new QToolButton(toolBar_);
      button->setText(QString::fromUtf8(FaceOf(control.id)));
      const bool toggle = control.id == 118 || control.id == 111 || control.id == 112;
      button->setCheckable(toggle);
      // The option fields hold 0 or their flag bits, so a non-zero value such as 768 shows as
      // pressed.
      if (control.id == 118) button->setChecked(colour_);
      if (control.id == 111) button->setChecked(clean_);
      if (control.id == 112) button->setChecked(correct_);
      connect(button, &QToolButton::clicked, this, [this, id = control.id] {
        switch (id) {
          case 101: close(); break;
          // Posted, not called: opening a file rebuilds the tool bar and deletes this button, so
          // its click handler has to finish first.
          case 102: platform::PostMessage(window_, platform::WM_COMMAND, kCommandOpen, 0); break;
          case 124: platform::PostMessage(window_, platform::WM_COMMAND, kCommandPrint, 0); break;
          case 118: ToggleColour(); break;
          case 111: ToggleClean(); break;
          case 112: ToggleCorrect(); break;
          default: break;
        }
      });
      widget = button;
    } else {
      auto* list = new QComboBox(toolBar_);
      if (control.id == 113) {
        for (int page = 1; page <= pages_; ++page) list->addItem(QString::number(page));
        list->setCurrentIndex(page_ - 1);
        // activated fires only on a user's choice, so the setCurrentIndex calls in the code do not
        // come back into the setters.
        connect(list, &QComboBox::activated, this, [this](int index) { SetPage(index + 1); });
        pageList_ = list;
      } else if (control.id == 110) {
        for (const char* text : kReductionTexts) list->addItem(text);
        list->setCurrentIndex(fit_ ? 0 : ReductionIndexOf(reduction_));
        connect(list, &QComboBox::activated, this, [this](int index) { SetReductionIndex(index); });
        reductionList_ = list;
      } else {
        for (const char* text : {"0°", "90°", "180°", "270°"}) list->addItem(QString::fromUtf8(text));
        list->setCurrentIndex(static_cast<int>(std::find(kRotationCodes.begin(), kRotationCodes.end(), rotation_) -
                                               kRotationCodes.begin()));
        connect(list, &QComboBox::activated, this, [this](int index) { SetRotationIndex(index); });
        rotationList_ = list;
      }
      widget = list;
    }
    widget->setObjectName(QString("Control%1").arg(control.id));
    // A list narrower than its texts with the arrow grows, moving the controls after it.
    QRect shown = place.translated(std::max(0, right + 1 - place.left()), 0);
    if (!control.button) shown.setWidth(std::max(shown.width(), widget->sizeHint().width()));
    widget->setGeometry(shown);
    // Children added to a parent that is already visible stay hidden until shown, as happens when
    // a second document is opened.
    widget->show();
    right = std::max(right, shown.right());
  }
  toolBar_->setFixedHeight(static_cast<int>(20 * unitY));
  toolBar_->setMinimumWidth(right + 2);
}

// Pages count from 1 and list entries from 0. A page out of range or already shown is ignored, so
// the scroll position is kept in that case.
void TLiteViewer::SetPage(int page) {
  if (page == page_ || page < 1 || page > pages_) return;
  page_ = page;
  if (pageList_) pageList_->setCurrentIndex(page - 1);
  face_->horizontalScrollBar()->setValue(0);
  face_->verticalScrollBar()->setValue(0);
  LoadPage();
}

// "Auto" and "100%" both have reduction 1, so the fit flag is compared as well; without it,
// changing between the two would be taken as no change.
void TLiteViewer::SetReductionIndex(int index) {
  if (index < 0 || index >= kReductionCount) return;
  const bool fit = index == 0;
  const int reduction = kReductions[index];
  if (fit == fit_ && reduction == reduction_) return;
  // Keeps the same part of the page in view: going from reduction 4 to 2 gives a factor of 2, so
  // offset 100 becomes 200. The offsets are read before LoadPage changes the ranges and set after
  // it, when the bars clamp them to the new page.
  const double rescale = static_cast<double>(reduction_) / reduction;
  const int x = static_cast<int>(face_->horizontalScrollBar()->value() * rescale);
  const int y = static_cast<int>(face_->verticalScrollBar()->value() * rescale);
  fit_ = fit;
  reduction_ = reduction;
  LoadPage();
  face_->horizontalScrollBar()->setValue(x);
  face_->verticalScrollBar()->setValue(y);
}

void TLiteViewer::SetRotationIndex(int index) {
  if (index < 0 || index >= static_cast<int>(kRotationCodes.size()) || kRotationCodes[index] == rotation_) return;
  rotation_ = kRotationCodes[index];
  // A turned page has a different shape, so the old offsets mean nothing and the view starts at
  // the top left.
  face_->horizontalScrollBar()->setValue(0);
  face_->verticalScrollBar()->setValue(0);
  LoadPage();
}

// The flag is part of the cache key, so the page in its former state stays cached and toggling
// back can find it.
void TLiteViewer::ToggleColour() {
  colour_ ^= kColourFlag;
  LoadPage();
}
void TLiteViewer::ToggleClean() {
  clean_ ^= kCleanFlag;
  LoadPage();
}
void TLiteViewer::ToggleCorrect() {
  correct_ ^= kCorrectFlag;
  LoadPage();
}
void TLiteViewer::ToggleHeader() {
  header_ = !header_;
  // The header is not part of TCacheKey, so pages made with the other setting would still match
  // and have to be thrown out.
  ClearCache();
  LoadPage();
}

// Deletes the slot's bitmap and resets both halves of the entry. The tick returns to 0, which
// makes the slot the first choice for reuse.
void TLiteViewer::FreeEntry(int slot) {
  if (entries_[slot].bitmap) platform::DeleteBitmap(entries_[slot].bitmap);
  entries_[slot] = TEntry {};
  slots_[slot] = TCacheSlot {};
}

void TLiteViewer::ClearCache() {
  for (int slot = 0; slot < kCacheEntries; ++slot) FreeEntry(slot);
  shown_ = QImage();
}

QImage TLiteViewer::ImageOf(int slot) const {
  if (entries_[slot].bitmap) return kx::PageBitmapImage(entries_[slot].bitmap);
  return entries_[slot].raster;
}

// Builds the page for the key in a local entry and stores it at the end, returning 0, or a
// negative code with the slot untouched. The slot must be freed beforehand, since the final
// assignment would lose a bitmap still held there.
int TLiteViewer::LoadInto(int slot, const TCacheKey& key) {
  TEntry entry;
  if (place_.bitmapMode) {
    // A full-size page of the cache is shrunk; otherwise the page is loaded and shrunk.
    TCacheKey full = key;
    full.reduction = 1;
    full.rotation = 0;
    // FindCacheEntry ignores the colour flag at reduction 1, so one full-size page serves shrunk
    // pages with the colour option on or off.
    const int fullSlot = key.reduction == 1 ? -1 : FindCacheEntry(slots_, full);
    HBITMAP page = 0;
    // Tells whether the full-size page was loaded here or belongs to a cache slot; a borrowed one
    // must not be deleted after shrinking.
    bool own = false;
    if (fullSlot >= 0 && entries_[fullSlot].bitmap) {
      page = entries_[fullSlot].bitmap;
    } else {
      int64_t result = 0;
      if (header_) {
        HeaderParams params {};
        params.kind = kHeaderGiven;
        params.line = 1;
        std::strcpy(params.addressee, "Name");
        std::strcpy(params.destination, "Organization");
        params.english = 1;
        const std::time_t now = std::time(nullptr);
        std::tm local {};
        localtime_r(&now, &local);
        // tm counts years from 1900 and months from 0, hence the additions; the day of the week
        // comes before the day of the month.
        params.time = HeaderTime {static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
                                  static_cast<uint16_t>(local.tm_wday), static_cast<uint16_t>(local.tm_mday),
                                  static_cast<uint16_t>(local.tm_hour), static_cast<uint16_t>(local.tm_min),
                                  static_cast<uint16_t>(local.tm_sec), 0};
        result = HBitmapFaxPageLoadWithHeader(file_.c_str(), &page, key.page, key.clean | key.correct, &params);
      } else {
        result = HBitmapFaxPageLoad(file_.c_str(), &page, key.page, key.clean | key.correct);
      }
      // A call that reports success but gives no bitmap becomes -1, as 0 would tell the caller the
      // slot is filled.
      if (static_cast<int32_t>(result) < 0 || !page) return static_cast<int32_t>(result) < 0 ? static_cast<int32_t>(result) : -1;
      own = true;
    }
    if (key.reduction == 1) {
      entry.bitmap = page;
    } else {
      HBITMAP shrunk = 0;
      const int32_t made = HBitmapMash(PageWidthOf(key.reduction), 0, page, &shrunk, key.colour ? 2 : 0);
      if (own) platform::DeleteBitmap(page);
      if (made < 0 || !shrunk) return made < 0 ? made : -1;
      entry.bitmap = shrunk;
    }
  } else {
    const int width = PageWidthOf(key.reduction);
    // At full size the colour option has no effect, which is why the cache lookup can ignore it
    // there.
    const bool grey = key.colour && key.reduction > 1;
    // Rows are padded to 16-bit words: width 346 takes (346 + 15) / 16 = 22 words or 44 bytes at 1
    // bit a pixel, and 87 words or 174 bytes at 4 bits.
    const int rowBytes = grey ? ((width * 4 + 15) / 16) * 2 : ((width + 15) / 16) * 2;
    const int32_t pageInfo = GetFaxPageInfo(file_.c_str(), key.page);
    if (PACKED_FAX_IS_ERROR(pageInfo)) return pageInfo;
    const int maxRows = static_cast<int>(PACKED_FAX_LINES(pageInfo)) * 2 + 64;
    // The buffer holds the same maxRows that the loader is given below; change the two together.
    std::vector<uint8_t> raster(static_cast<size_t>(rowBytes) * maxRows);
    const int32_t result = FaxPageLoad(file_.c_str(), raster.data(), key.page, key.reduction, maxRows, 0,
                                       (grey ? kColourFlag : 0) | key.clean | key.correct);
    if (result < 0) return result;
    const int rows = result & 0xFFFF;
    QImage image(width, rows, QImage::Format_Grayscale8);
    for (int y = 0; y < rows; ++y) {
      // Grey rows lie bottom-up, 4 bits a pixel from 0 white to 15 black; others top-down, 1 white.
      const uint8_t* row = raster.data() + static_cast<size_t>(grey ? rows - 1 - y : y) * rowBytes;
      uchar* out = image.scanLine(y);
      for (int x = 0; x < width; ++x) {
        if (grey) {
          // An even x is the high half of its byte and an odd x the low half. Level 15 gives 255 -
          // 15 * 17 = 0, black, and level 0 gives 255.
          const int level = (x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4);
          out[x] = static_cast<uchar>(255 - level * 17);
        } else {
          out[x] = (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
        }
      }
    }
    entry.raster = image;
  }
  // The rotation of the view: the loaders' turn for bitmaps, the image's own for rasters.
  if (key.rotation != 0) {
    if (entry.bitmap) {
      HBITMAP turned = 0;
      const int32_t made = HBitmapRotate(entry.bitmap, &turned, key.rotation);
      // The upright bitmap belongs to this call and is deleted whether or not the turn worked, so
      // the error return below leaks nothing.
      platform::DeleteBitmap(entry.bitmap);
      if (made < 0 || !turned) return made < 0 ? made : -1;
      entry.bitmap = turned;
    } else {
      // Qt turns clockwise for a positive angle, so code 16 turns the image left, 17 right, and
      // the remaining code 1 gives the half turn.
      const int degrees = key.rotation == 16 ? -90 : key.rotation == 17 ? 90 : 180;
      entry.raster = entry.raster.transformed(QTransform().rotate(degrees));
    }
  }
  entries_[slot] = entry;
  slots_[slot].used = true;
  slots_[slot].key = key;
  slots_[slot].tick = ++tick_;
  return 0;
}

// Returns the slot holding the current view, from the cache if possible, else by turning a cached
// upright bitmap, else by loading the file. On -1 the error code is left in error. Raster entries
// have no bitmap to turn, so a new rotation of one is loaded afresh.
int TLiteViewer::CachedPage(int& error) {
  // Fit mode uses the full-size page and leaves the scaling to paintEvent, so "Auto" and "100%"
  // share one entry.
  TCacheKey key {page_, fit_ ? 1 : reduction_, colour_, clean_, correct_, rotation_, !place_.bitmapMode};
  const int found = FindCacheEntry(slots_, key);
  if (found >= 0) {
    slots_[found].tick = ++tick_;
    ++CacheHits;
    return found;
  }
  // The second attempt comes only after a memory error, once the cache has been emptied to make
  // room.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (key.rotation != 0) {
      TCacheKey upright = key;
      upright.rotation = 0;
      const int source = FindCacheEntry(slots_, upright);
      if (source >= 0 && entries_[source].bitmap) {
        // Makes the upright page the newest entry, so LeastRecentEntry cannot pick it and
        // FreeEntry cannot delete the bitmap about to be turned.
        slots_[source].tick = ++tick_;
        const int slot = LeastRecentEntry(slots_);
        FreeEntry(slot);
        HBITMAP turned = 0;
        error = HBitmapRotate(entries_[source].bitmap, &turned, key.rotation);
        if (error >= 0 && turned) {
          entries_[slot].bitmap = turned;
          slots_[slot] = TCacheSlot {true, key, ++tick_};
          ++CacheLoads;
          return slot;
        }
        if (error != kNoMemory1 && error != kNoMemory2) return -1;
        // The upright page goes with the rest, so the second attempt finds no source and loads
        // from the file.
        ClearCache();
        continue;
      }
    }
    const int slot = LeastRecentEntry(slots_);
    FreeEntry(slot);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    error = LoadInto(slot, key);
    QApplication::restoreOverrideCursor();
    if (error == 0) {
      ++CacheLoads;
      return slot;
    }
    if (LowWord(error) != kNoMemory1 && LowWord(error) != kNoMemory2 && error != FAX_ERR_NO_MEMORY) return -1;
    ClearCache();
  }
  return -1;
}

// Clears the shown image first, so a failed load leaves a plain grey area instead of the previous
// page. The scroll bars are updated even then, to match the empty image.
void TLiteViewer::LoadPage() {
  shown_ = QImage();
  if (pages_ > 0) {
    int error = 0;
    const int slot = CachedPage(error);
    if (slot >= 0) {
      shown_ = ImageOf(slot);
    } else {
      const bool memory = LowWord(error) == kNoMemory1 || LowWord(error) == kNoMemory2 || error == FAX_ERR_NO_MEMORY;
      Report(memory ? "Not enough memory" : "Load page Error", std::to_string(error));
    }
  }
  face_->UpdateScrollBars();
  face_->viewport()->update();
}

// Serves both the dialog and a drop. The extension is compared in lower case, so ".WAV" is played
// too; the open document stays as it is while a sound plays.
void TLiteViewer::OpenFile(const std::string& path) {
  if (path.empty()) return;
  std::string lower = fs::path(path).extension().string();
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == ".wav") {
    // exchange returns the former value, so a second sound is ignored while one is playing.
    if (playing_.exchange(true)) return;
    // A finished thread remains joinable until joined, and assigning over it would end the
    // process. After the join wavParams_ has no other user and can be reset.
    if (wave_.joinable()) wave_.join();
    wavParams_ = WavParams {};
    wavParams_.Flags = 2;
    wavParams_.StartMs = 0;
    // path is captured by value because the thread outlives this call; playing_ is cleared last,
    // when the player has returned.
    wave_ = std::thread([this, path] {
      PlayingWav(path.c_str(), &wavParams_);
      playing_ = false;
    });
    return;
  }
  ClearCache();
  file_ = ResolvedPath(path);
  OpenDocument();
}

void TLiteViewer::OpenFileDialog() {
  QFileDialog dialog(this);
  dialog.setObjectName("OpenDialog");
  dialog.setNameFilters({"PDF (*.pdf)", "Tiff (*.tif)", "All accessible fax formats (*.kxf *.tif *.pdf)", "Wavs (*.wav)",
                         "All (*)"});
  dialog.selectNameFilter("Tiff (*.tif)");
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  OpenFile(dialog.selectedFiles().front().toStdString());
}

void TLiteViewer::PrintDialog() {
  if (pages_ < 1) return;
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QString::fromStdString(fs::path(file_).filename().string()));
  QPrintDialog dialog(&printer, this);
  dialog.setObjectName("PrintDialog");
  dialog.setMinMax(1, pages_);
  // The current page preselected as the range.
  printer.setPrintRange(QPrinter::PageRange);
  printer.setFromTo(page_, page_);
  dialog.setFromTo(page_, page_);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
  if (dialog.exec() != QDialog::Accepted) return;
  // Covers the choice of all pages; the branches below narrow it to the given range or to the
  // current page.
  int from = 1, to = pages_;
  if (printer.printRange() == QPrinter::PageRange) {
    from = printer.fromPage();
    to = printer.toPage();
  } else if (printer.printRange() == QPrinter::CurrentPage) {
    from = to = page_;
  }
  PrintPages(printer, from, to);
}

// Prints the range after clamping it to the document, and returns false if nothing is left or the
// painter cannot start. Pages are loaded afresh with option 0 and without the cache, so the view's
// rotation, header and toggles do not affect the print.
bool TLiteViewer::PrintPages(QPrinter& printer, int from, int to) {
  from = std::max(from, 1);
  to = std::min(to, pages_);
  if (from > to) return false;
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  for (int page = from; page <= to; ++page) {
    // The printer starts on its first sheet, so a new one is asked for only from the second page
    // on.
    if (page > from) printer.newPage();
    HBITMAP bitmap = 0;
    const int64_t result = HBitmapFaxPageLoad(file_.c_str(), &bitmap, page, 0);
    if (static_cast<int32_t>(result) < 0 || !bitmap) continue;
    BITMAP shape {};
    platform::GetBitmapObject(bitmap, &shape);
    // The page at its own resolution (tenths of a dot per inch in the dimension), 200 dpi when none.
    double dpiX = 200, dpiY = 200;
    BitmapSize dimension {};
    if (platform::GetBitmapDimension(bitmap, &dimension)) {
      // The low 24 bits hold the value: 2040 means 204.0 dots per inch. The axes are kept apart
      // because fax dots need not be square.
      if ((dimension.cx & 0xFFFFFF) > 0) dpiX = (dimension.cx & 0xFFFFFF) / 10.0;
      if ((dimension.cy & 0xFFFFFF) > 0) dpiY = (dimension.cy & 0xFFFFFF) / 10.0;
    }
    const QImage image = kx::PageBitmapImage(bitmap);
    const double sheetDpi = printer.resolution();
    // A 1728-dot line at 204 dpi on a 600 dpi printer becomes 1728 * 600 / 204, about 5082 dots.
    // bmHeight can be negative, hence the abs.
    QRectF target(0, 0, image.width() * sheetDpi / dpiX, std::abs(shape.bmHeight) * sheetDpi / dpiY);
    const QRectF sheet = printer.pageRect(QPrinter::DevicePixel);
    // Both sides shrink by the same factor, so the proportions hold. The height is tested after
    // the width has been fitted, and a page that is small enough is not enlarged.
    if (target.width() > sheet.width()) target.setSize(target.size() * (sheet.width() / target.width()));
    if (target.height() > sheet.height()) target.setSize(target.size() * (sheet.height() / target.height()));
    painter.drawImage(target, image);
    platform::DeleteBitmap(bitmap);
  }
  painter.end();
  LoadPage();
  return true;
}

// Stores geometry(), which leaves out the window frame, to match the setGeometry call in the
// constructor; frame coordinates would make the window drift at each opening. A place given by the
// command is saved as well.
void TLiteViewer::SaveLayout() {
  const QRect frame = geometry();
  platform::IniFile(dataFolder_ + "movrafax.ini").Update([&](platform::IniEditor& e) {
    e.WriteString("LW32", "X", std::to_string(frame.x()));
    e.WriteString("LW32", "Y", std::to_string(frame.y()));
    e.WriteString("LW32", "dX", std::to_string(frame.width()));
    e.WriteString("LW32", "dY", std::to_string(frame.height()));
  });
}

// The cancel command, WM_CLOSE and the close button all arrive here through close(), so the layout
// is saved once in one place, before the object is deleted.
void TLiteViewer::closeEvent(QCloseEvent* event) {
  SaveLayout();
  if (owner_) owner_->activateWindow();
  event->accept();
}

void TLiteViewer::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  // The Cyrillic letter shares the H key on a Russian keyboard, where key() does not report Key_H,
  // so the typed text is compared too.
  if (event->key() == Qt::Key_H || text == "h" || text == "H" || text == QString::fromUtf8("р") ||
      text == QString::fromUtf8("Р")) {
    ToggleHeader();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TLiteViewer::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TLiteViewer::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  // Only the first item is used, and it must be a local file; a web address passes dragEnterEvent
  // but is dropped here without effect.
  if (urls.isEmpty() || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  OpenFile(urls.front().toLocalFile().toStdString());
}

void TLiteViewer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  face_->UpdateScrollBars();
}

}  // namespace kxlview
