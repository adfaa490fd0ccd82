// The check of a tool bar at a window's size: every visible command has its button on the bar,
// none is left behind the overflow arrow.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QToolBar>
#include <QWidget>

#include <functional>

namespace kx::testing {

// `more` checks each command's button further.
inline void ExpectToolBarShowsAll(QToolBar* bar, const std::function<void(QAction*, QWidget*)>& more = {}) {
  const auto* overflow = bar->findChild<QWidget*>("qt_toolbar_ext_button");
  EXPECT_FALSE(overflow && overflow->isVisible()) << "buttons went into the overflow menu";
  for (QAction* action : bar->actions()) {
    if (!action->isVisible() || action->isSeparator()) continue;
    QWidget* button = bar->widgetForAction(action);
    ASSERT_TRUE(button) << action->objectName().toStdString();
    EXPECT_TRUE(button->isVisible() && bar->rect().contains(button->geometry())) << action->objectName().toStdString();
    if (more) more(action, button);
  }
}

}  // namespace kx::testing
