// The Qt application of the widget tests (offscreen) and the grabs kept for looking at.
#pragma once

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <cstdlib>
#include <string>
#include <vector>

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

// An English-speaking user's locale while it lives (LC_ALL and LC_MESSAGES unset, LANG English).
class TEnglishLocale {
 public:
  TEnglishLocale() {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::string(value) : std::string("\x01"));
      unsetenv(name);
    }
    setenv("LANG", "en_US.UTF-8", 1);
  }
  ~TEnglishLocale() {
    for (size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i] == "\x01") unsetenv(kNames[i]);
      else setenv(kNames[i], saved_[i].c_str(), 1);
    }
  }
  TEnglishLocale(const TEnglishLocale&) = delete;
  TEnglishLocale& operator=(const TEnglishLocale&) = delete;

 private:
  static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::string> saved_;
};

// Saves the widget's picture as <build>/test-artifacts/<name>.png; the path, or empty on failure.
inline std::string SaveGrab(QWidget& widget, const std::string& name) {
  const QString folder = QString(KX_BINARY_DIR) + "/test-artifacts";
  QDir().mkpath(folder);
  const QString file = folder + "/" + QString::fromStdString(name) + ".png";
  return widget.grab().save(file) ? file.toStdString() : std::string();
}

}  // namespace kx::testing
