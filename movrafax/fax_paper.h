// The fax paper of the main window: the page the current line sends or receives rises out of the
// top of the machine, line by line, as paper leaves a fax machine. The page comes from the
// engine's page view of the line; the paper rises at the connection speed divided by 2400 pixels
// a tick, never past the rows the engine has fed.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

#include <cstdint>

#include "platform/shm/shared_memory.h"

struct LineRecord;

namespace movrafax {

class TFaxPaper : public QWidget {
 public:
  explicit TFaxPaper(QWidget* form);
  // One tick of `line`: `record` its line record, `scale` the view's scale, `machine` the
  // machine's place in the window (the paper leaves its top edge).
  void FeedPaper(int line, const LineRecord* record, int scale, const QRect& machine);
  int PaperOffset() const { return offset_; }
  // The page as fed so far (display rows of the view).
  const QImage& Page() const { return page_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void ReadPage(int rows);
  void Place(const QRect& machine);

  platform::SharedMemory view_;
  int viewLine_ = 0;
  uint32_t creationTick_ = 0;
  int offset_ = 0;
  QImage page_;
};

}  // namespace movrafax
