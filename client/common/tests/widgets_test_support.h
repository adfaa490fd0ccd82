// The Qt application of the widget tests (offscreen) and the grabs kept for looking at.
#pragma once

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <string>

namespace kx::testing {

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "kxclient_widgets_test";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Never destroyed: Qt's own statics may go first at exit.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Saves the widget's picture as <build>/test-artifacts/<name>.png; the path, or empty on failure.
inline std::string SaveGrab(QWidget& widget, const std::string& name) {
  const QString folder = QString(KX_BINARY_DIR) + "/test-artifacts";
  QDir().mkpath(folder);
  const QString file = folder + "/" + QString::fromStdString(name) + ".png";
  return widget.grab().save(file) ? file.toStdString() : std::string();
}

}  // namespace kx::testing
