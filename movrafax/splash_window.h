// TTitleBox: the splash window shown while the main window starts: the product picture with a
// small animation and a status line, drawn with per-pixel transparency in a frameless window
// that stays on top in the middle of the screen. Its pictures and numbers come from the res/
// folder of the program folder (res.ini and PNG files), which the suite does not ship: without it
// the window has nothing to show and stays hidden.
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace movrafax {

// The numbers of res/res.ini, [Strings] 901..907.
struct TSplashNumbers {
  int animX = 0, animY = 0, frameCount = 0, textX = 0, textY = 0;
  int interval = 100;  // ms
  int pause = 0;       // ms
};
// `folder`: the resource folder (ending in "/"); absent values keep the defaults above, values
// that are not numbers give 0 (10 for the interval, 1200 for the pause).
TSplashNumbers ReadSplashNumbers(const std::string& folder);

// The premultiplied picture of the layered window: opacity a = (r + g + b) / 3 of the alpha
// picture, each colour channel of the work picture scaled by a / 255.
QImage ComposeSplash(const QImage& work, const QImage& alpha);

class TTitleBox : public QWidget {
 public:
  // Loads the resources of `resourceFolder` (ending in "/").
  explicit TTitleBox(const std::string& resourceFolder);
  ~TTitleBox() override;

  void SetStatusText(const std::string& text);
  // One animation step (Timer1's); public so that tests drive it.
  void Timer1Timer();
  bool HasPicture() const { return !clean_.isNull(); }
  bool CycleDone() const { return cycleDone_; }
  int FrameIndex() const { return frameIndex_; }
  int PauseCount() const { return pauseCount_; }
  const QImage& Result() const { return result_; }
  QTimer* Timer() const { return Timer1; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int PauseTicks() const;
  void DrawFrame();
  void Compose();

  TSplashNumbers numbers_;
  QTimer* Timer1 = nullptr;
  std::string statusText_;
  int frameIndex_ = 0;
  int pauseCount_ = 0;
  bool cycleDone_ = false;
  QImage clean_, work_, alpha_, result_;
  std::vector<QImage> frames_;
};

// The splash of the program's start: shown over the starting main window and closed on the main
// window's tick once its animation has run once, or two seconds after it was opened (by the
// platform's tick count). Without pictures no splash is shown at all.
class TSplashAtStart : public QObject {
 public:
  TSplashAtStart(const std::string& programFolder, QObject* parent);
  ~TSplashAtStart() override;
  TTitleBox* Box() const { return box_.get(); }
  // True once the splash is gone.
  bool Tick();

 private:
  std::unique_ptr<TTitleBox> box_;
  uint32_t openedAt_ = 0;
};

}  // namespace movrafax
