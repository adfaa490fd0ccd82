/*
 * Checks the tray's pictures and its Qt menu with no screen present. The icons are compared as raw
 * pixels, and a menu built from plain item records is inspected and then triggered. A recorder
 * window receives what the menu posts, so a choice is judged by the command that arrives.
 */
#include "kxdrv32/core/desktop/desktop_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>

#include <set>

#include "shared_records/tray_icons.h"
#include "kxdrv32/core/tests/shell_test_support.h"

namespace {

// QApplication keeps references to argc and argv as long as it lives, so both are static, and the
// platform must be set before the first construction.
QApplication& App() {
  static int argc = 1;
  static char name[] = "desktop_view_test";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

TEST(TrayIcons, EveryIconIsSixteenPixelsAndTheAnimationFramesDiffer) {
  App();
  std::set<QByteArray> pictures;
  for (int icon = 0; icon < kIconNet0; ++icon) {
    QImage image = TrayIconImage(icon);
    EXPECT_EQ(image.size(), QSize(16, 16)) << icon;
    // The bytes are copied because the image ends with each pass; equal pictures would collapse in
    // the set and lower its size.
    pictures.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
  }
  // Every state and every animation frame has a picture of its own.
  EXPECT_EQ(pictures.size(), static_cast<size_t>(kIconNet0));
}

TEST(TrayMenu, QtMenuShowsTheItemsAndAChoicePostsItsCommand) {
  App();
  kxtest::Recorder tray{"KxTestTray"};
  std::vector<TrayMenuItem> items(4);
  items[0] = {kTrayShowEngine, "MovraEngine", "KXDRV32Bitmap", true, true, false, {}};
  items[1] = {0, "", "", false, false, false, {}};
  items[2] = {kTrayStop, "Stop", "", false, false, true, {}};
  items[3] = {kTrayAutoAnswer, "Режим автоматического ответа", "", true, false, false, {}};
  // Submenu ids add 256 per entry to the parent's command, so entry 2 posts 512 + kTrayAutoAnswer.
  items[3].submenu = {{256 + kTrayAutoAnswer, "1) COM1", "", true, true, false, {}},
                      {512 + kTrayAutoAnswer, "2) -- Demo --", "", true, false, true, {}}};
  std::unique_ptr<QMenu> menu(BuildQtTrayMenu(items, tray.window()));
  QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), 4);
  EXPECT_EQ(actions[0]->text(), " MovraEngine");
  EXPECT_TRUE(actions[0]->isChecked());
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_FALSE(actions[2]->isEnabled());
  QMenu* sub = actions[3]->menu();
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->actions()[0]->text(), " 1) COM1");
  EXPECT_TRUE(sub->actions()[0]->isChecked());
  EXPECT_FALSE(sub->actions()[1]->isEnabled());
  sub->actions()[0]->trigger();
  actions[0]->trigger();
  EXPECT_EQ(tray.Commands(), (std::vector<uint64_t>{256 + kTrayAutoAnswer, kTrayShowEngine}));
}

}  // namespace
