// Driving the program's windows as a user does: the shared clicks and typing, and a modal dialog
// driven while it is open.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "client/common/tests/widget_input.h"

namespace movrafax::testing {

using kx::testing::Click;
using kx::testing::Type;

// Runs `drive` on the modal dialog of type Dialog once `open` has opened it; false when none
// opened. A dialog that a failed step leaves open is closed.
template <class Dialog, class Open, class Drive>
bool WithModal(Open open, Drive drive) {
  bool driven = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    drive(*dialog);
    driven = true;
    if (dialog->isVisible()) dialog->reject();
  });
  open();
  return driven;
}

}  // namespace movrafax::testing
