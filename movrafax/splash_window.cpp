/*
 * Shows a picture at program start with an animation and a status line, and takes it away again.
 * TTitleBox loads its numbers and pictures once; after that, text and frames are painted onto
 * work_, ComposeSplash joins work_ with the alpha picture into result_, and paintEvent copies
 * result_ to the window. Timer1 advances the frames and notes the end of the first round.
 * TSplashAtStart owns the box, and its Tick has to be called repeatedly, since that is where the
 * box is destroyed.
 */
#include "movrafax/splash_window.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <charconv>

#include "client/common/ini_file.h"
#include "client/common/paths.h"
#include "platform/clock/clock.h"

namespace movrafax {

namespace {

constexpr int kDefaultInterval = 100;
constexpr int kBadInterval = 10;
constexpr int kBadPause = 1200;
constexpr uint32_t kSplashLimitMs = 2000;
constexpr int kStatusFontPoints = 8;

// The number a string resource holds; `bad` when it holds something else.
int Number(const kx::TIniFile& ini, int id, int def, int bad) {
  const std::string text = ini.ReadString("Strings", std::to_string(id), "");
  if (text.empty()) return def;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number in range: \"100ms\" or an overflowing value gives `bad`, not
  // 100.
  return error == std::errc() && end == text.data() + text.size() ? value : bad;
}

QImage LoadRgb(const std::string& file) {
  QImage image(QString::fromStdString(file));
  // RGB32 drops any transparency of the file; opacity comes from the separate alpha picture. A
  // null image is passed on for the caller to test.
  return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TSplashNumbers ReadSplashNumbers(const std::string& folder) {
  TSplashNumbers numbers;
  if (!kx::FileExists(folder + "res.ini")) return numbers;
  const kx::TIniFile ini(folder + "res.ini");
  numbers.animX = Number(ini, 901, 0, 0);
  numbers.animY = Number(ini, 902, 0, 0);
  // A negative count becomes 0, so no frames are loaded.
  numbers.frameCount = std::max(Number(ini, 903, 0, 0), 0);
  numbers.textX = Number(ini, 904, 0, 0);
  numbers.textY = Number(ini, 905, 0, 0);
  numbers.interval = Number(ini, 906, kDefaultInterval, kBadInterval);
  numbers.pause = Number(ini, 907, 0, kBadPause);
  return numbers;
}

QImage ComposeSplash(const QImage& work, const QImage& alpha) {
  QImage result(work.size(), QImage::Format_ARGB32_Premultiplied);
  result.fill(Qt::transparent);
  const QImage source = work.convertToFormat(QImage::Format_RGB32);
  const QImage opacity = alpha.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < result.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    const auto* mask = y < opacity.height() ? reinterpret_cast<const QRgb*>(opacity.constScanLine(y)) : nullptr;
    auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < result.width(); ++x) {
      // Pixels beyond the alpha picture get opacity 0, so a missing one makes the result fully
      // transparent. Example: mask (90, 120, 150) gives a = 120, and a red of 200 becomes 120 *
      // 200 / 255 = 94. No channel can exceed a, as the premultiplied format requires.
      const int a = mask && x < opacity.width() ? (qRed(mask[x]) + qGreen(mask[x]) + qBlue(mask[x])) / 3 : 0;
      out[x] = qRgba(a * qRed(in[x]) / 255, a * qGreen(in[x]) / 255, a * qBlue(in[x]) / 255, a);
    }
  }
  return result;
}

TTitleBox::TTitleBox(const std::string& resourceFolder)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen) {
  setObjectName("TitleBox");
  setAttribute(Qt::WA_TranslucentBackground);
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  numbers_ = ReadSplashNumbers(resourceFolder);
  // The interval divides the pause: 0 would divide by nothing.
  if (numbers_.interval <= 0) numbers_.interval = kDefaultInterval;
  Timer1->setInterval(numbers_.interval);
  connect(Timer1, &QTimer::timeout, this, &TTitleBox::Timer1Timer);
  for (int n = 1; n <= numbers_.frameCount; ++n) {
    QImage frame = LoadRgb(resourceFolder + "ANIM_" + std::to_string(n) + ".png");
    // Unreadable frames are skipped and the rest close up, so frames_.size() may be less than
    // frameCount.
    if (!frame.isNull()) frames_.push_back(std::move(frame));
  }
  clean_ = LoadRgb(resourceFolder + "SPLASH_MAIN.png");
  if (clean_.isNull()) return;
  work_ = clean_;
  alpha_ = LoadRgb(resourceFolder + "SPLASH_ALFA.png");
  Compose();
  resize(result_.size());
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
}

TTitleBox::~TTitleBox() = default;

// Whole ticks, rounded down: a pause of 250 ms at an interval of 100 gives 2.
int TTitleBox::PauseTicks() const { return numbers_.pause / numbers_.interval; }

void TTitleBox::Compose() { result_ = ComposeSplash(work_, alpha_); }

void TTitleBox::DrawFrame() {
  if (work_.isNull() || frames_.empty()) return;
  QPainter painter(&work_);
  painter.drawImage(numbers_.animX, numbers_.animY, frames_[static_cast<size_t>(frameIndex_) % frames_.size()]);
}

void TTitleBox::SetStatusText(const std::string& text) {
  statusText_ = text;
  if (clean_.isNull()) return;
  // Starting again from clean_ wipes the old text, and the current frame with it, so DrawFrame has
  // to follow. The text painter ends with its block first, because an image takes one painter at a
  // time.
  work_ = clean_;
  if (!text.empty()) {
    QPainter painter(&work_);
    QFont font(QString::fromStdString(kx::GetUIFontName()));
    font.setPointSize(kStatusFontPoints);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QPoint(numbers_.textX, numbers_.textY + painter.fontMetrics().ascent()), QString::fromStdString(text));
  }
  DrawFrame();
  Compose();
  update();
}

void TTitleBox::Timer1Timer() {
  if (pauseCount_ == 0) {
    DrawFrame();
    Compose();
    update();
  }
  // The pause is spent on frame 0. With 3 frames and 2 pause ticks, the indexes after showing go
  // 1, 2, 0, and the third tick sets cycleDone_; the next tick draws frame 0 and starts the pause.
  if (frameIndex_ == 0 && pauseCount_ < PauseTicks()) {
    ++pauseCount_;
    return;
  }
  pauseCount_ = 0;
  if (frames_.empty()) return;
  if (frameIndex_ >= static_cast<int>(frames_.size())) frameIndex_ = 0;
  frameIndex_ = (frameIndex_ + 1) % static_cast<int>(frames_.size());
  if (frameIndex_ == 0) cycleDone_ = true;
}

void TTitleBox::showEvent(QShowEvent* event) {
  frameIndex_ = 0;
  // The pause counts as already served, so the first tick moves straight on to frame 1.
  pauseCount_ = PauseTicks();
  if (!frames_.empty()) Timer1->start();
  QWidget::showEvent(event);
}

void TTitleBox::hideEvent(QHideEvent* event) {
  Timer1->stop();
  QWidget::hideEvent(event);
}

void TTitleBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Source mode replaces the window's pixels, alpha included, instead of blending with them.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, result_);
}

TSplashAtStart::TSplashAtStart(const std::string& programFolder, QObject* parent) : QObject(parent) {
  box_ = std::make_unique<TTitleBox>(kx::IncludeTrailingBackslash(programFolder) + "res/");
  openedAt_ = platform::TickCount();
  if (box_->HasPicture())
    box_->show();
  else
    box_.reset();
}

TSplashAtStart::~TSplashAtStart() = default;

bool TSplashAtStart::Tick() {
  // Without frames the timer never starts and CycleDone stays false, so the time limit closes the
  // box. A pointer taken from Box() is invalid after that.
  if (box_ && (box_->CycleDone() || platform::TickCount() - openedAt_ >= kSplashLimitMs)) box_.reset();
  return !box_;
}

}  // namespace movrafax
