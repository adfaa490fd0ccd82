// What the manager's window tests share: the desktop units made once the application is up, and
// grabs of a window saved for looking at, in build/tests/kxmanager-grabs/.
#pragma once

#include <QWidget>

#include <filesystem>
#include <string>

#include "client/common/desktop_app.h"
#include "kxmanager/tests/qt_app.h"

namespace kxmanager::testing {

inline kx::TDesktopUnits& Units() {
  App();
  static kx::TDesktopUnits units;
  return units;
}

inline void SaveGrab(QWidget* widget, const std::string& name) {
  const std::string folder = std::string(KX_BINARY_DIR) + "/tests/kxmanager-grabs/";
  std::filesystem::create_directories(folder);
  widget->grab().save(QString::fromStdString(folder + name + ".png"));
}

}  // namespace kxmanager::testing
