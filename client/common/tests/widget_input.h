// Input as a user gives it to the forms of the widget tests: a click on a named button, text typed
// into a named field (the edit of an editable combo box) over what it held.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace kx::testing {

inline void Click(QWidget* parent, const char* name) {
  auto* button = parent->findChild<QAbstractButton*>(name);
  ASSERT_TRUE(button && button->isEnabled()) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

inline void Type(QWidget* parent, const char* name, const QString& text) {
  QWidget* field = parent->findChild<QWidget*>(name);
  ASSERT_NE(field, nullptr) << name;
  if (auto* box = qobject_cast<QComboBox*>(field)) field = box->lineEdit();
  field->setFocus();
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(field, text);
}

}  // namespace kx::testing
