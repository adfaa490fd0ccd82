// Driving the program's windows as a user does: a click on a named button, typing into a named
// field (a combo box's edit line).
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace movrafax::testing {

inline void Click(QWidget* parent, const char* name) {
  auto* button = parent->findChild<QAbstractButton*>(name);
  ASSERT_TRUE(button && button->isEnabled()) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

// Selects what the field holds and types the text over it.
inline void Type(QWidget* parent, const char* name, const QString& text) {
  QWidget* field = parent->findChild<QWidget*>(name);
  ASSERT_NE(field, nullptr) << name;
  if (auto* box = qobject_cast<QComboBox*>(field)) field = box->lineEdit();
  field->setFocus();
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(field, text);
}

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
