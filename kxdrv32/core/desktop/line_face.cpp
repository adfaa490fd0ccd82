/*
 * Shows a line of the engine in a window of its own: a panel of buttons and fields, the page
 * picture, hints and a separate log window. A timer in TLineFace reads the LineContext again at
 * each tick and updates the widgets; most buttons answer by posting WM_COMMAND to the line window.
 * The engine's requests enter through LineFaceRequestHandler, which finds or makes the face in
 * Faces(), one per context. The context has to outlive its face, because the face's destructor
 * still writes to it.
 */
#include "kxdrv32/core/desktop/line_face.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <cstring>

#include "client/common/printers.h"
#include "kxdrv32/core/command_text.h"
#include "kxdrv32/core/line_context.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/page_view.h"
#include "kxdrv32/core/ring_sound.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/tray_window.h"
#include "platform/msg/msg.h"

namespace {

const QColor kLightGrey(192, 192, 192);
const QColor kHintColour(240, 240, 208);
constexpr int kPanelTop = 4, kPanelWidth = 486, kPanelHeight = 74, kFaceTop = 70, kFaceLeft = 4;
constexpr int kMinFaceWidth = 302;
constexpr int kGreyStep = 17;  // 15 levels over 255
constexpr int kHintShortDelayMs = 4 * 55;

// Owns the faces through plain pointers: kFaceClose and CloseLineFaces delete them, and an entry
// has to go together with its face.
std::map<LineContext*, TLineFace*>& Faces() {
  static std::map<LineContext*, TLineFace*> faces;
  return faces;
}

// Table units of the panel's layout into pixels.
QRect PanelRect(int x, int y, int w, int h) { return QRect(x * 12 / 5, y * 2, w * 12 / 5, h * 2); }

// Positions are in PanelRect's table units. A button at x 21 starts at pixel 21 * 12 / 5 = 50 and,
// 19 units square, is 45 pixels wide and 38 high.
struct ButtonEntry {
  int control;
  int x, y;
  QStyle::StandardPixmap picture;
  // BuildPanel leaves such a button out when the line has no voice flag, so code looking for it
  // must allow for its absence.
  bool voiceOnly;
};
constexpr ButtonEntry kButtons[] = {
    {kCtlExit, 2, 0, QStyle::SP_DialogCloseButton, false},
    {kCtlChooseFile, 21, 0, QStyle::SP_DialogOpenButton, false},
    {kCtlSend, 40, 0, QStyle::SP_ArrowUp, false},
    {kCtlReceive, 59, 0, QStyle::SP_ArrowDown, false},
    {kCtlHandset, 78, 0, QStyle::SP_DialogYesButton, false},
    {kCtlOpenFile, 97, 0, QStyle::SP_FileDialogContentsView, false},
    {kCtlGrey, 2, 19, QStyle::SP_DesktopIcon, false},
    {kCtlDebug, 97, 19, QStyle::SP_FileDialogDetailedView, false},
    {kCtlPlay, 59, 19, QStyle::SP_MediaPlay, true},
    {kCtlRecord, 78, 19, QStyle::SP_MediaSeekForward, true},
};

struct FieldEntry {
  int control;
  int x, y, w;
};
constexpr FieldEntry kFields[] = {
    {kCtlPhase, 116, 2, 66}, {kCtlResolution, 116, 21, 20}, {kCtlSpeed, 136, 21, 26}, {kCtlPage, 162, 21, 20},
};

// The line window's own WM_COMMAND codes for the panel's buttons.
int LineCommandOf(int control) {
  // Send and play share one command. 0 means the control has no line command; the grey and
  // open-file buttons are handled in TLineFace::Command.
  switch (control) {
    case kCtlExit: return kCmdCloseEngine;
    case kCtlChooseFile: return kCmdChooseFile;
    case kCtlSend:
    case kCtlPlay: return kCmdSendChosenFile;
    case kCtlReceive: return kCmdReceiveFromStatus;
    case kCtlDebug: return kCmdDebugWindow;
    case kCtlRecord: return kCmdRecordFromStatus;
    case kCtlHandset: return kCmdGoOnline;
  }
  return 0;
}

QFont SmallFont(int pixels) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPixelSize(pixels);
  return font;
}

}  // namespace

// --- TPageFace ---

TPageFace::TPageFace(LineContext* ctx, QWidget* parent) : QAbstractScrollArea(parent), ctx_(ctx) {
  setObjectName("MovraFaxDrvPageFace");
  setFrameShape(QFrame::NoFrame);
  // Picture fills the whole viewport, so clearing it beforehand would be wasted.
  viewport()->setAutoFillBackground(false);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TPageFace::FitScrollBars() {
  const PageViewState& v = ctx_->pageView;
  // At least 1, since the page steps below divide by it.
  const int32_t scale = std::max(v.scale.load(), 1);
  // The last position puts the last line at the bottom: 1000 lines in a viewport of 400 give 0 to
  // 600, and a page that fits gives 0 to 0.
  verticalScrollBar()->setRange(0, std::max(0, v.linesDrawn.load() - viewport()->height()));
  verticalScrollBar()->setSingleStep(2);
  verticalScrollBar()->setPageStep(std::max(100 / scale, 1));
  horizontalScrollBar()->setRange(0, std::max(0, v.displayWidth.load() - viewport()->width()));
  horizontalScrollBar()->setSingleStep(2);
  horizontalScrollBar()->setPageStep(std::max(80 / scale, 1));
}

void TPageFace::LinesChanged(bool follow) {
  FitScrollBars();
  // Needs the range fitted just above; with the old maximum the view would stop short of the new
  // lines.
  if (follow && ctx_->pageView.autoScroll) verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  ctx_->pageView.scrollY = verticalScrollBar()->value();
  viewport()->update();
}

void TPageFace::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  FitScrollBars();
}

QImage TPageFace::Picture() const {
  const QSize size = viewport()->size();
  QImage picture(size, QImage::Format_RGB32);
  // Whatever the page does not cover, below its last line or to its right, stays in this grey.
  picture.fill(kLightGrey);
  const PageViewState& v = ctx_->pageView;
  const uint8_t* display = v.display.load(std::memory_order_acquire);
  if (!display || size.isEmpty()) return picture;
  // A byte holds two pixels, so a row has room for rowBytes * 2 of them; the check below compares
  // the width with that.
  const int32_t capacity = v.capacity, rowBytes = v.rowBytes, width = v.displayWidth;
  // Capped at capacity - 1, which keeps the row number capacity - line at 1 or more.
  const int32_t lines = std::min(v.linesDrawn.load(), capacity - 1);
  // A scale changing under the painter: its metrics may not match for a moment.
  if (int64_t(capacity) * rowBytes > v.displayBytes || width > rowBytes * 2) return picture;
  const bool grey = v.displayFormat == kDisplayGrey;
  const int first = verticalScrollBar()->value(), left = horizontalScrollBar()->value();
  for (int y = 0; y < size.height(); ++y) {
    // Lines count from 1, so the first one in sight is the scroll position plus 1.
    const int32_t line = first + y + 1;
    if (line > lines) break;
    const uint8_t* row = display + size_t(capacity - line) * size_t(rowBytes);
    auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < size.width() && left + x < width; ++x) {
      const int column = left + x;
      // The even column is in the high half of the byte: column 4 is the high half of byte 2,
      // column 5 its low half.
      const int level = (column & 1) ? row[column >> 1] & 0x0F : row[column >> 1] >> 4;
      // Level 0 is white and 15 black: in grey, level 5 gives 255 - 85 = 170. In black and white,
      // levels from 8 up turn black.
      const int value = grey ? 255 - level * kGreyStep : (level >= 8 ? 0 : 255);
      out[x] = qRgb(value, value, value);
    }
  }
  return picture;
}

void TPageFace::paintEvent(QPaintEvent*) {
  PageViewState& v = ctx_->pageView;
  // Stays 1 for as long as the display buffer is being read and the picture drawn.
  v.painting = 1;
  QPainter painter(viewport());
  painter.drawImage(0, 0, Picture());
  v.painting = 0;
}

// --- TDebugWindow ---

TDebugWindow::TDebugWindow(LineContext* ctx, QWidget* parent) : QAbstractScrollArea(parent), ctx_(ctx) {
  setObjectName("MovraFaxDrvPI");
  setWindowFlag(Qt::Window);
  setAttribute(Qt::WA_DeleteOnClose);
  char title[32];
  std::snprintf(title, sizeof title, "Line %02d", ctx->lineNumber);
  setWindowTitle(title);
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(11);
  viewport()->setFont(font);
  resize(640, 320);
  // Comes after the font and the size, from which the number of visible lines is worked out.
  Refresh();
}

void TDebugWindow::Refresh() {
  std::vector<std::string> lines = LogRingLines(ctx_);
  // Called from the face's timer, so an unchanged log ends here without a repaint.
  if (lines == lines_) return;
  QScrollBar* bar = verticalScrollBar();
  // Has to be asked before the new range moves the maximum. An empty window has both at 0 and so
  // starts out at the end.
  const bool atEnd = bar->value() == bar->maximum();
  lines_ = std::move(lines);
  const int lineHeight = QFontMetrics(viewport()->font()).height();
  const int visible = std::max(viewport()->height() / std::max(lineHeight, 1), 1);
  // The scroll unit is one log line: 60 lines with 20 visible give a maximum of 40.
  bar->setRange(0, std::max(0, int(lines_.size()) - visible));
  bar->setPageStep(visible);
  horizontalScrollBar()->setRange(0, 800);
  // The newest lines stay in sight unless the user scrolled back.
  if (atEnd) bar->setValue(bar->maximum());
  viewport()->update();
}

void TDebugWindow::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), Qt::white);
  painter.setPen(Qt::black);
  const QFontMetrics metrics(viewport()->font());
  const int lineHeight = metrics.height();
  const int left = -horizontalScrollBar()->value() + 2;
  int y = metrics.ascent();
  // y is a text baseline; drawing stops at the first line that would lie below the viewport.
  for (size_t i = size_t(verticalScrollBar()->value()); i < lines_.size() && y - lineHeight < viewport()->height(); ++i) {
    painter.drawText(left, y, QString::fromStdString(lines_[i]));
    y += lineHeight;
  }
}

void TDebugWindow::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  // R, and the Cyrillic letter on the same key: answer now, as the /q switch asks.
  if (text == "R" || text == "r" || text == QString::fromUtf8("К") || text == QString::fromUtf8("к")) {
    // With another request pending or no line window nothing is sent, but the key is still used
    // up.
    if (ctx_->requestWord == kRequestNone && ctx_->lineWindow) {
      ctx_->answerRequest = kAnswerRequested;
      platform::PostMessage(ctx_->lineWindow, platform::WM_COMMAND, kCmdAnswer, 0);
    }
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

void TDebugWindow::closeEvent(QCloseEvent* event) {
  // The context's flag follows the window whether the user or ToggleDebugWindow closes it.
  ctx_->debugOpen = 0;
  QAbstractScrollArea::closeEvent(event);
}

// --- THintWindow ---

THintWindow::THintWindow(QWidget* owner) : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint) {
  setObjectName("MovraHintClass");
  setFont(SmallFont(12));
  // The hint appears without taking the keyboard focus from the window in use.
  setAttribute(Qt::WA_ShowWithoutActivating);
}

void THintWindow::ShowFor(QWidget* control, const QString& text) {
  text_ = text;
  const QFontMetrics metrics(font());
  // The extra pixels make room for the frame and for the text's offset of 3 and 2 in paintEvent.
  resize(metrics.horizontalAdvance(text) + 7, metrics.height() + 5);
  move(control->mapToGlobal(QPoint(8, control->height() + 8)));
  show();
  update();
}

void THintWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kHintColour);
  painter.setPen(Qt::black);
  // drawRect puts its right and bottom lines one pixel outside the given size, so the rectangle is
  // made one smaller to keep them visible.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.drawText(QPoint(3, 2 + QFontMetrics(font()).ascent()), text_);
}

// --- TLineFace ---

TLineFace::TLineFace(LineContext* ctx) : QWidget(nullptr), ctx_(ctx) {
  setObjectName("MovraFaxDrvMOI");
  setAcceptDrops(true);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kLightGrey);
  setPalette(palette);
  BuildPanel(ctx->voiceFlag != 0);
  // Made before FitPageFace and Refresh, which both use it; resizeEvent does too.
  pageFace_ = new TPageFace(ctx, this);
  hint_ = new THintWindow(this);
  resize(kPanelWidth + 8, 460);
  FitPageFace();
  setMinimumWidth(kMinFaceWidth + 8);
  // The line coder tells the face of new lines while it is there.
  ctx->pageFaceWindow = ctx->lineWindow ? ctx->lineWindow.load() : 1;
  refresh_.setInterval(kFaceRefreshMs);
  connect(&refresh_, &QTimer::timeout, this, [this] { Refresh(); });
  refresh_.start();
  hintTimer_.setSingleShot(true);
  connect(&hintTimer_, &QTimer::timeout, this, [this] {
    // The mouse may have moved away while the timer ran; then the hint is hidden instead of shown.
    if (hintControl_ && hintControl_->underMouse()) {
      hint_->ShowFor(hintControl_, hints_[hintControl_->property("control").toInt()]);
    } else {
      hint_->hide();
    }
  });
  Refresh();
}

TLineFace::~TLineFace() {
  ctx_->pageFaceWindow = 0;
  // The log window has no parent, so Qt does not delete it with the face. Deleting it directly
  // skips closeEvent, which is why debugOpen is cleared below.
  if (debug_) delete debug_.data();
  ctx_->debugOpen = 0;
}

void TLineFace::BuildPanel(bool voice) {
  panel_ = new QWidget(this);
  panel_->setObjectName("MovraFaxDrvDlg");
  panel_->setGeometry(0, kPanelTop, kPanelWidth, kPanelHeight);
  for (const ButtonEntry& e : kButtons) {
    if (e.voiceOnly && !voice) continue;
    auto* button = new QToolButton(panel_);
    button->setGeometry(PanelRect(e.x, e.y, 19, 19));
    button->setIcon(style()->standardIcon(e.picture));
    button->setIconSize(QSize(24, 24));
    // The control number travels with the widget: the hint timer uses it to look up the text in
    // hints_.
    button->setProperty("control", e.control);
    button->setObjectName(QString("control%1").arg(e.control));
    // Sends the button's enter and leave events through eventFilter, which runs the hints.
    button->installEventFilter(this);
    const int control = e.control;
    connect(button, &QToolButton::clicked, this, [this, control] { Command(control); });
    buttons_[e.control] = button;
    buttonStates_[e.control] = kButtonNormal;
    hints_[e.control] = QString::fromUtf8(StatusControlHint(e.control).data(), int(StatusControlHint(e.control).size()));
  }
  for (const FieldEntry& e : kFields) {
    auto* field = new QLineEdit(panel_);
    field->setGeometry(PanelRect(e.x, e.y, e.w, 12));
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    field->setFont(SmallFont(11));
    field->setProperty("control", e.control);
    field->setObjectName(QString("control%1").arg(e.control));
    field->installEventFilter(this);
    fields_[e.control] = field;
    hints_[e.control] = QString::fromUtf8(StatusControlHint(e.control).data(), int(StatusControlHint(e.control).size()));
  }
  scale_ = new QComboBox(panel_);
  scale_->setGeometry(PanelRect(21, 21, 38, 12));
  scale_->setObjectName("control110");
  scale_->setProperty("control", int(kCtlScale));
  scale_->installEventFilter(this);
  hints_[kCtlScale] = QString::fromUtf8("Масштаб изображения");
  for (std::string_view text : kScaleListTexts) scale_->addItem(QString::fromUtf8(text.data(), int(text.size())));
  const auto at = std::find(kScaleListScales.begin(), kScaleListScales.end(), ctx_->pageView.scale.load());
  // A scale that is not in the list leaves the box on its first entry.
  if (at != kScaleListScales.end()) scale_->setCurrentIndex(int(at - kScaleListScales.begin()));
  // This signal comes only from a choice by the user, so setting the index above does not change
  // the scale.
  connect(scale_, &QComboBox::activated, this, [this](int index) { ScaleChosen(index); });
}

void TLineFace::Post(int code, int64_t lParam) {
  // Without a line window the command is dropped.
  if (WindowId window = ctx_->lineWindow) platform::PostMessage(window, platform::WM_COMMAND, uint64_t(code), lParam);
}

void TLineFace::Command(int control) {
  hint_->hide();
  // Display format and opening the file concern only this window and are done here; the other
  // controls become line commands.
  switch (control) {
    case kCtlGrey:
      ctx_->pageView.displayFormat = ctx_->pageView.displayFormat == kDisplayGrey ? kDisplayBlackWhite : kDisplayGrey;
      Refresh();
      pageFace_->viewport()->update();
      return;
    case kCtlOpenFile: OpenCurrentFile(); return;
  }
  if (int code = LineCommandOf(control)) Post(code);
}

void TLineFace::ScaleChosen(int index) {
  if (index < 0 || index >= int(kScaleListScales.size())) return;
  PageViewState& v = ctx_->pageView;
  // The old scale and both scroll positions are taken before the change. A larger scale means a
  // smaller picture: position 200 at scale 4 becomes 200 * 4 / 2 = 400 at scale 2.
  const int32_t old = std::max(v.scale.load(), 1), scale = kScaleListScales[size_t(index)];
  // The part of the page in sight stays in sight.
  const int y = pageFace_->verticalScrollBar()->value() * old / scale;
  const int x = pageFace_->horizontalScrollBar()->value() * old / scale;
  ChangeLineViewScale(ctx_, scale);
  FitPageFace();
  // Fits the scroll ranges to the new size first; setValue clamps to the range and would otherwise
  // lose the position.
  pageFace_->LinesChanged(false);
  pageFace_->verticalScrollBar()->setValue(y);
  pageFace_->horizontalScrollBar()->setValue(x);
}

void TLineFace::OpenCurrentFile() {
  const std::string file = ctx_->currentFile;
  if (file.empty()) return;
  const size_t dot = file.find_last_of('.');
  std::string extension = dot == std::string::npos ? "" : file.substr(dot);
  // The case is folded so that ".WAV" matches too. The unsigned char parameter matters, as tolower
  // is undefined for negative values, which bytes of UTF-8 names can have.
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (extension == ".wav") {
    PlayRingSound(file);
    return;
  }
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file)));
}

void TLineFace::TakeDocument(const std::string& path) {
  // A file of this kind becomes the line's current document; any other goes to the fax printer,
  // and the log gets the result either way.
  if (ClassifyDroppedFile(path) == DroppedFile::kCurrentDocument) {
    ctx_->currentFile = path;
    if (LineRecord* record = ctx_->statusRecord) std::memset(record->documentName, 0, sizeof record->documentName);
    Refresh();
    return;
  }
  std::string error;
  const int job = kx::PrintToFaxPrinter(path, &error);
  LogText(ctx_, job > 0 ? "Printed to the fax printer: job " + std::to_string(job) + " " + path
                        : "!! Cannot print " + path + " to the fax printer: " + error);
  Refresh();
}

void TLineFace::ApplyButtons(const StatusButtons& buttons) {
  for (const StatusButtons::Button& b : buttons.buttons) {
    auto it = buttons_.find(b.control);
    // The list may name buttons this panel was built without, such as the voice ones.
    if (it == buttons_.end()) continue;
    buttonStates_[b.control] = b.state;
    it->second->setEnabled(b.enabled);
    // Checkable only while active: a click on a normal button then cannot leave it pressed in.
    it->second->setCheckable(b.state == kButtonActive);
    it->second->setChecked(b.state == kButtonActive);
    hints_[b.control] = QString::fromStdString(b.hint);
  }
}

void TLineFace::Refresh() {
  const StatusTexts texts = ComposeStatusTexts(ReadStatusInputs(ctx_));
  setWindowTitle(QString::fromStdString(texts.caption));
  fields_[kCtlPhase]->setText(QString::fromStdString(texts.phase));
  fields_[kCtlResolution]->setText(QString::fromStdString(texts.resolution));
  fields_[kCtlSpeed]->setText(QString::fromStdString(texts.speed));
  fields_[kCtlPage]->setText(QString::fromStdString(texts.page));
  // Busy: a job other than the wait for calls runs, or a page goes out or comes in.
  const int32_t lineState = ctx_->statusRecord ? ctx_->statusRecord->lineState : 0;
  const bool busy = (ctx_->threadMode != 0 && ctx_->waitingFlag == 0) || lineState == 2 || lineState == 3;
  // Runs before the look() calls, which have the last word on the grey and debug buttons.
  ApplyButtons(busy ? DialogButtons(0) : IdleDialogButtons());
  auto look = [&](int control, bool active) {
    // Counted first, because operator[] would add an empty entry for a button that was not built.
    if (QToolButton* button = buttons_.count(control) ? buttons_[control] : nullptr) {
      buttonStates_[control] = active ? kButtonActive : kButtonNormal;
      button->setCheckable(active);
      button->setChecked(active);
    }
  };
  look(kCtlGrey, ctx_->pageView.displayFormat == kDisplayGrey);
  look(kCtlDebug, debug_ != nullptr);
  const int32_t lines = ctx_->pageView.linesDrawn;
  // The page is fitted and repainted when the number of lines has changed, not at each tick.
  if (lines != linesSeen_) {
    linesSeen_ = lines;
    FitPageFace();
    pageFace_->LinesChanged(true);
  }
  // The log window has no timer of its own and is kept up to date from here.
  if (debug_) debug_->Refresh();
}

void TLineFace::ToggleDebugWindow() {
  if (debug_) {
    // closeEvent clears debugOpen and the window then deletes itself, so only the opening branch
    // sets the flag.
    debug_->close();
  } else {
    debug_ = new TDebugWindow(ctx_);
    ctx_->debugOpen = 1;
    debug_->show();
  }
  Refresh();
}

QString TLineFace::FieldText(int control) const {
  auto it = fields_.find(control);
  return it == fields_.end() ? QString() : it->second->text();
}

QString TLineFace::HintOf(int control) const {
  auto it = hints_.find(control);
  return it == hints_.end() ? QString() : it->second;
}

// Like the two lookups above, this uses find: an unknown control gives a neutral value and adds no
// entry to the map.
int TLineFace::ButtonState(int control) const {
  auto it = buttonStates_.find(control);
  return it == buttonStates_.end() ? 0 : it->second;
}

bool TLineFace::eventFilter(QObject* watched, QEvent* event) {
  auto* control = qobject_cast<QWidget*>(watched);
  if (control && event->type() == QEvent::Enter) {
    // A hint shown for another control gives way sooner.
    const bool other = hint_->isVisible() && hintControl_ != control;
    // Kept for the timer, which shows the hint of this control; a leave event from any other
    // control is ignored below.
    hintControl_ = control;
    hintTimer_.start(other ? kHintShortDelayMs : kHintDelayMs);
  } else if (control && event->type() == QEvent::Leave && control == hintControl_) {
    hintTimer_.stop();
    hint_->hide();
  }
  // The events are only watched: the base class's result lets the control handle them as usual.
  return QWidget::eventFilter(watched, event);
}

void TLineFace::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TLineFace::dropEvent(QDropEvent* event) {
  for (const QUrl& url : event->mimeData()->urls()) {
    // Several files are taken one after the other; links that are not local files are skipped.
    if (url.isLocalFile()) TakeDocument(url.toLocalFile().toStdString());
  }
  event->acceptProposedAction();
}

void TLineFace::FitPageFace() {
  const int scrollBar = pageFace_->verticalScrollBar()->sizeHint().width();
  // As wide as the page and its scroll bar, but no wider than the window allows: a page of 400
  // with a bar of 15 in a window of 494 gets min(415, 486) = 415.
  const int width = std::min(ctx_->pageView.displayWidth.load() + scrollBar, this->width() - 2 * kFaceLeft);
  pageFace_->setGeometry(kFaceLeft, kFaceTop + kPanelTop, std::max(width, 0), std::max(height() - kFaceTop - kPanelTop - 4, 0));
}

void TLineFace::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitPageFace();
}

void TLineFace::closeEvent(QCloseEvent* event) {
  // Closing the window hides the line's face; the line goes on.
  hide();
  // The ignored close keeps the object in Faces(), and kFaceShow brings the same window back.
  event->ignore();
}

// --- The desktop view's side ---

namespace {

TLineFace* MakeFace(LineContext* ctx) {
  // For a new context this adds a null entry, which the reference then fills with the new face.
  TLineFace*& face = Faces()[ctx];
  if (!face) face = new TLineFace(ctx);
  return face;
}

void ChooseFile(LineContext* ctx) {
  auto* dialog = new QFileDialog(MakeFace(ctx), QString::fromUtf8("Выбрать файл для передачи"));
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(dialog, &QFileDialog::fileSelected, [ctx](const QString& file) {
    // Looked up when the file is chosen, not captured when the dialog opens, so a missing face
    // gives null and the choice is dropped.
    if (TLineFace* face = LineFaceOf(ctx)) face->TakeDocument(file.toStdString());
  });
  dialog->open();
}

void LineFaceRequestHandler(LineContext* ctx, int request, int64_t arg) {
  switch (request) {
    case kFaceShow: {
      TLineFace* face = MakeFace(ctx);
      face->show();
      face->raise();
      break;
    }
    case kFaceRepaint:
      // Repainting and closing act on an existing face only; showing, the log window and choosing
      // a file create one when needed. A nonzero argument lets the view follow the newest lines.
      if (TLineFace* face = LineFaceOf(ctx)) face->PageFace()->LinesChanged(arg != 0);
      break;
    case kFaceDebugWindow: MakeFace(ctx)->ToggleDebugWindow(); break;
    case kFaceChooseFile: ChooseFile(ctx); break;
    case kFaceClose: {
      auto it = Faces().find(ctx);
      if (it == Faces().end()) break;
      delete it->second;
      Faces().erase(it);
      break;
    }
  }
}

}  // namespace

// Gives null for a line without a face and does not create one, unlike MakeFace.
TLineFace* LineFaceOf(LineContext* ctx) {
  auto it = Faces().find(ctx);
  return it == Faces().end() ? nullptr : it->second;
}

void InstallLineFaces() { gDesktop.lineFace = &LineFaceRequestHandler; }

void CloseLineFaces() {
  // Widgets must be gone before the QApplication, so CloseDesktopView calls this before it resets
  // the application.
  for (auto& [ctx, face] : Faces()) delete face;
  Faces().clear();
}
