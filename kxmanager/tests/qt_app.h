// One QApplication for the whole test program (offscreen), made on first use.
#pragma once

#include <QApplication>

namespace kxmanager::testing {

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "kxmanager_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

}  // namespace kxmanager::testing
