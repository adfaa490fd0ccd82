// The face of a line window on a desktop: the status panel with its picture buttons, fields and
// scale list above the page face, which paints the line's display buffer; the debug window with
// the line's log as it grows; the hint popups of the panel's controls. Qt widgets of the engine's
// main thread, made only by the desktop view.
#pragma once

#include <QAbstractScrollArea>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "kxdrv32/core/status/line_status.h"

class QComboBox;
class QLineEdit;
class QToolButton;
class QLabel;
struct LineContext;

// Every engine tick the face looks at the line (two ticks of 55 ms).
constexpr int kFaceRefreshMs = 110;
// A hint shows after the mouse rests 8 engine ticks on a control.
constexpr int kHintDelayMs = 8 * 55;

// The line's page: grey rows of the display buffer, newest at the bottom while the page grows.
class TPageFace : public QAbstractScrollArea {
public:
  TPageFace(LineContext* ctx, QWidget* parent);
  // Repaints the lines drawn; with `follow`, scrolls so that the newest line shows.
  void LinesChanged(bool follow);
  // The picture of the visible part (the widget's paint uses it too).
  QImage Picture() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void FitScrollBars();
  LineContext* ctx_;
};

// The line's log ring, newest at the bottom; keys answer a waiting line (R) as the /q switch does.
class TDebugWindow : public QAbstractScrollArea {
public:
  TDebugWindow(LineContext* ctx, QWidget* parent = nullptr);
  // Reads the ring again; repaints when it changed.
  void Refresh();
  const std::vector<std::string>& Lines() const { return lines_; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  LineContext* ctx_;
  std::vector<std::string> lines_;
};

// The small yellowish popup with a control's hint.
class THintWindow : public QWidget {
public:
  explicit THintWindow(QWidget* owner);
  void ShowFor(QWidget* control, const QString& text);
  QString Text() const { return text_; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString text_;
};

// The line window: caption, status panel, page face. Takes dropped files.
class TLineFace : public QWidget {
public:
  explicit TLineFace(LineContext* ctx);
  ~TLineFace() override;

  // Reads the line's state into the caption, fields and buttons.
  void Refresh();
  void ToggleDebugWindow();
  TDebugWindow* DebugWindow() const { return debug_; }
  TPageFace* PageFace() const { return pageFace_; }
  // The text of a field or the hint of a control, as shown.
  QString FieldText(int control) const;
  QString HintOf(int control) const;
  int ButtonState(int control) const;
  THintWindow* Hint() const { return hint_; }
  // What a dropped file or a chosen one does: a document of the suite becomes the line's current
  // document; anything else goes to the fax printer through CUPS.
  void TakeDocument(const std::string& path);
  // The panel's command of a control, as a click gives it.
  void Command(int control);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  // The page face below the panel: as wide as the page's display rows, within the window.
  void FitPageFace();
  void BuildPanel(bool voice);
  void Post(int code, int64_t lParam = 0);
  void ApplyButtons(const StatusButtons& buttons);
  void ScaleChosen(int index);
  void OpenCurrentFile();

  LineContext* ctx_;
  QWidget* panel_ = nullptr;
  TPageFace* pageFace_ = nullptr;
  QPointer<TDebugWindow> debug_;
  THintWindow* hint_ = nullptr;
  QComboBox* scale_ = nullptr;
  std::map<int, QToolButton*> buttons_;
  std::map<int, int> buttonStates_;
  std::map<int, QString> hints_;
  std::map<int, QLineEdit*> fields_;
  QTimer refresh_, hintTimer_;
  QWidget* hintControl_ = nullptr;
  int32_t linesSeen_ = -1;
};

// Lets the desktop view answer the line windows' requests (DesktopViewCalls::lineFace).
void InstallLineFaces();
// The face of a line while it exists.
TLineFace* LineFaceOf(LineContext* ctx);
void CloseLineFaces();
