// What the manager's window tests share: the desktop units made once the application is up, and
// grabs of a window saved for looking at, in build/tests/kxmanager-grabs/.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/common/desktop_app.h"
#include "client/common/message_dialogs.h"
#include "kxmanager/manager_main_form.h"
#include "kxmanager/tests/manager_fixture.h"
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

// A drag with the left button held from `from` to `to`, as the mouse makes it.
inline void DragOn(QWidget* widget, const QPoint& from, const QPoint& to) {
  auto send = [widget](QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// A private suite with the manager's window: message boxes are recorded and answered with
// `answer`; Start opens the window on a file and waits for its first tick.
class FormWindowSuite : public ::testing::Test, public PrivateSuite {
 protected:
  void SetUp() override {
    Units();
    previous_ = kx::SetMessageBoxDouble([this](const kx::TMessageBoxRequest& box) {
      boxes.push_back(box);
      return answer;
    });
  }
  void TearDown() override {
    form.reset();
    kx::SetMessageBoxDouble(previous_);
  }
  void Start(const std::string& file) {
    form = std::make_unique<TManagerMainForm>();
    ASSERT_TRUE(form->FormCreate({file}));
    form->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->FirstTick; }, 5000));
  }
  std::unique_ptr<TManagerMainForm> form;
  std::vector<kx::TMessageBoxRequest> boxes;
  int answer = kx::mrYes;
  kx::TMessageBoxDouble previous_;
};

}  // namespace kxmanager::testing
