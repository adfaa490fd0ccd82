/*
 * Centres a dialog over the main window: CenterFormOverMain collects the sizes from Qt, and
 * CenteredOverMain works out the corner from plain numbers.
 */
#include "phonedesk/dialog_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace phonedesk {

QPoint CenteredOverMain(const QRect& main, const QSize& dialog, const QSize& screen) {
  int top = std::max(3, main.top() + (main.height() - dialog.height()) / 2);
  // On a screen 768 high, a dialog 400 high with its top at 500 would end at 900, so its top
  // becomes 338.
  if (top + dialog.height() > screen.height()) top = screen.height() - dialog.height() - 30;
  int left = std::max(3, main.left() + (main.width() - dialog.width()) / 2);
  if (left + dialog.width() > screen.width()) left = screen.width() - dialog.width() - 3;
  return {left, top};
}

void CenterFormOverMain(QWidget* dialog, const QWidget* mainWindow) {
  // The size must be settled first, because the centring below uses it.
  dialog->adjustSize();
  if (!mainWindow) return;
  const QScreen* screen = mainWindow->screen() ? mainWindow->screen() : QGuiApplication::primaryScreen();
  const QSize area = screen ? screen->size() : QSize(1024, 768);
  dialog->move(CenteredOverMain(mainWindow->geometry(), dialog->size(), area));
}

}  // namespace phonedesk
