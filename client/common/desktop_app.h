// What every Qt program of the suite sets up once its QApplication exists: the units without
// windows report through message boxes, kxcore32's wave calls are bound, the window messages
// of the GUI thread run from Qt's event loop (platform/msg's Qt pump), and Qt's own texts (file
// dialogs, standard buttons) speak Russian while the suite does.
#pragma once

#include <memory>

#include "platform/msg/qt/message_pump.h"

namespace kx {

class TDesktopUnits {
 public:
  TDesktopUnits();
  ~TDesktopUnits();
  TDesktopUnits(const TDesktopUnits&) = delete;
  TDesktopUnits& operator=(const TDesktopUnits&) = delete;
  platform::MessagePump& Pump() { return *pump_; }

 private:
  std::unique_ptr<platform::MessagePump> pump_;
};

// Installs Qt's Russian translation while the suite's language is Russian and removes it
// otherwise; a system without Qt's translations keeps Qt's English. Each change of the
// language calls it (the language follower).
void FollowLanguageWithQtTexts();

}  // namespace kx
