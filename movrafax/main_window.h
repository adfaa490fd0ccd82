// TKXForm1: the main window. Its start-up binds the libraries, loads and completes the settings,
// attaches the engine's line record (starting the engine when none runs) and follows the line on
// its 55 ms tick; closing it releases the line and ends the engine unless it is to stay.
#pragma once

#include "movrafax/collected_files.h"
#include <stdint.h>

#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

namespace movrafax {

class TKXForm1 : public QWidget {
 public:
  TKXForm1();
  ~TKXForm1() override;

  // False when the program must end (the user has been told why). `arguments`: the command line.
  bool FormCreate(const std::vector<std::string>& arguments = {});
  // The documents of a command line or a hand-over become the document to send next.
  void TakeArguments(const std::vector<std::string>& arguments);
  // One tick of timerModem; public so that tests drive it.
  void timerModemTimer();
  uint32_t WindowId() const { return window_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  int64_t WindowProc(uint32_t message, uint64_t wParam, int64_t lParam);

  QTimer* timerModem_ = nullptr;
  uint32_t window_ = 0;
  bool closed_ = false;
  unsigned handoverMessage_ = 0;
  TCommandLineFiles commandLineFiles_;
  int ticks_ = 0;
};

}  // namespace movrafax
