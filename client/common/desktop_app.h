// What every Qt program of the suite sets up once its QApplication exists: the units without
// windows report through message boxes, kxcore32's wave calls are bound, and the window messages
// of the GUI thread run from Qt's event loop (platform/msg's Qt pump).
#pragma once

#include <memory>

#include "platform/msg/qt/message_pump.h"

namespace kx {

class TDesktopUnits {
 public:
  TDesktopUnits();
  platform::MessagePump& Pump() { return *pump_; }

 private:
  std::unique_ptr<platform::MessagePump> pump_;
};

}  // namespace kx
