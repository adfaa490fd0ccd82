/*
 * Gives the engine its tray icon, menu, message boxes and event loop through Qt. OfferDesktopView
 * only registers a start function; StartDesktopView later creates the QApplication and fills the
 * gDesktop table, through which the engine calls the functions here. What the user does travels
 * back as messages posted to the engine's tray window. They all share gView, which
 * OfferDesktopView sets, and CloseDesktopView takes everything down with the QApplication last.
 */
#include "kxdrv32/core/desktop/desktop_view.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSystemTrayIcon>

#include <array>
#include <memory>

#include "kxdrv32/core/desktop/line_face.h"
#include "shared_records/tray_icons.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/run_loop.h"
#include "platform/msg/msg.h"
#include "platform/msg/qt/message_pump.h"

namespace {

// The application is declared before the other Qt objects, so destruction in reverse order also
// ends it after them.
struct DesktopView {
  int* argc = nullptr;
  char** argv = nullptr;
  std::unique_ptr<QApplication> app;
  std::unique_ptr<platform::MessagePump> pump;
  std::unique_ptr<QSystemTrayIcon> tray;
  // Becomes null by itself when the menu, which deletes itself on closing, is gone.
  QPointer<QMenu> menu;
  std::array<QIcon, kTrayIconCount> icons;
  bool looping = false;
};

DesktopView* gView = nullptr;

void PostToTray(uint32_t message, uint64_t wParam, int64_t lParam) {
  platform::PostMessage(gEngine.trayWindow, message, wParam, lParam);
}

bool ShowTrayIcon(int icon, const std::string& tip) {
  // False tells the caller that there is no icon; nothing has been created then.
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
  if (!gView->tray) {
    gView->tray = std::make_unique<QSystemTrayIcon>();
    // Clicks are passed on in the form of tray notifications: the mouse message in lParam and 1 in
    // wParam.
    QObject::connect(gView->tray.get(), &QSystemTrayIcon::activated, [](QSystemTrayIcon::ActivationReason reason) {
      if (reason == QSystemTrayIcon::Trigger) PostToTray(WM_TRAY_NOTIFY, 1, platform::WM_LBUTTONDOWN);
      if (reason == QSystemTrayIcon::Context) PostToTray(WM_TRAY_NOTIFY, 1, platform::WM_RBUTTONUP);
    });
  }
  // An index out of range keeps the picture shown before and still updates the tip.
  if (icon >= 0 && icon < kTrayIconCount) gView->tray->setIcon(gView->icons[static_cast<size_t>(icon)]);
  gView->tray->setToolTip(QString::fromStdString(tip));
  gView->tray->show();
  return gView->tray->isVisible();
}

void DeleteTrayIcon() { gView->tray.reset(); }

void ShowTrayMenu(const std::vector<TrayMenuItem>& items) {
  if (gView->menu) gView->menu->close();
  QMenu* menu = BuildQtTrayMenu(items, gEngine.trayWindow);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  gView->menu = menu;
  menu->popup(QCursor::pos());
}

bool TrayMenuOpen() { return gView->menu && gView->menu->isVisible(); }

void CancelTrayMenu() {
  if (gView->menu) gView->menu->close();
}

void MessageBox(const std::string& caption, const std::string& text) {
  auto* box = new QMessageBox(QMessageBox::Information, QString::fromStdString(caption), QString::fromStdString(text),
                              QMessageBox::Ok);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Before the loop runs (a start-up failure) the box waits for its answer, or nobody would see it.
  if (gView->looping) {
    box->show();
  } else {
    box->exec();
  }
}

void AskToClose(const std::string& caption, const std::string& text) {
  auto* box = new QMessageBox(QMessageBox::Warning, QString::fromStdString(caption), QString::fromStdString(text),
                              QMessageBox::Ok | QMessageBox::Cancel);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // The call returns at once and the answer comes later as a posted command; Cancel posts nothing.
  QObject::connect(box, &QMessageBox::finished, [](int result) {
    if (result == QMessageBox::Ok) PostToTray(platform::WM_COMMAND, kTrayCloseConfirmed, 0);
  });
  box->show();
}

int RunLoop() {
  gView->pump = std::make_unique<platform::MessagePump>();
  // -1 means the loop was not entered because the message pump did not start.
  if (!gView->pump->IsRunning()) return -1;
  gView->looping = true;
  int code = QApplication::exec();
  gView->looping = false;
  // Only forgets the menu without deleting it; tray icon and pump are destroyed here, while the
  // application still exists.
  gView->menu.clear();
  gView->tray.reset();
  gView->pump.reset();
  return code;
}

bool StartDesktopView() {
  gView->app = std::make_unique<QApplication>(*gView->argc, gView->argv);
  // Otherwise closing the last line window or message box would end the loop.
  QApplication::setQuitOnLastWindowClosed(false);
  for (int i = 0; i < kTrayIconCount; ++i) gView->icons[static_cast<size_t>(i)] = TrayIconPicture(i);
  gDesktop.showTrayIcon = &ShowTrayIcon;
  gDesktop.deleteTrayIcon = &DeleteTrayIcon;
  gDesktop.showTrayMenu = &ShowTrayMenu;
  gDesktop.trayMenuOpen = &TrayMenuOpen;
  gDesktop.cancelTrayMenu = &CancelTrayMenu;
  gDesktop.messageBox = &MessageBox;
  gDesktop.askToClose = &AskToClose;
  gDesktop.keysDown = &X11KeysDown;
  gDesktop.runLoop = &RunLoop;
  InstallLineFaces();
  return true;
}

// An empty text makes a separator. An item with a submenu is filled by recursion and posts no
// command of its own.
void AddItems(QMenu* menu, const std::vector<TrayMenuItem>& items, uint32_t trayWindow) {
  for (const TrayMenuItem& item : items) {
    if (item.text.empty()) {
      menu->addSeparator();
      continue;
    }
    const QString text = QString::fromStdString(" " + item.text);
    if (!item.submenu.empty()) {
      QMenu* sub = menu->addMenu(text);
      sub->setEnabled(!item.greyed);
      AddItems(sub, item.submenu, trayWindow);
      continue;
    }
    QAction* action = menu->addAction(text);
    action->setEnabled(!item.greyed);
    if (item.checkable) {
      action->setCheckable(true);
      action->setChecked(item.checked);
    }
    // Copied for the handler, which runs after the list of items may be gone.
    const int id = item.id;
    QObject::connect(action, &QAction::triggered, [trayWindow, id] {
      platform::PostMessage(trayWindow, platform::WM_COMMAND, static_cast<uint64_t>(id), 0);
    });
  }
}

}  // namespace

QMenu* BuildQtTrayMenu(const std::vector<TrayMenuItem>& items, uint32_t trayWindow, QWidget* parent) {
  auto* menu = new QMenu(parent);
  AddItems(menu, items, trayWindow);
  return menu;
}

void CloseDesktopView() {
  if (!gView || !gView->app) return;
  // The table is emptied first, so no engine call reaches objects being destroyed. A second call
  // returns above, as app is null by then.
  gDesktop = DesktopViewCalls{};
  CloseLineFaces();
  gView->menu.clear();
  gView->tray.reset();
  gView->pump.reset();
  gView->icons = {};
  gView->app.reset();
}

void OfferDesktopView(int& argc, char** argv) {
  static DesktopView view;
  // QApplication holds a reference to argc, so the caller's variable has to live as long as the
  // application.
  view.argc = &argc;
  view.argv = argv;
  gView = &view;
  gStartDesktopView = &StartDesktopView;
}
