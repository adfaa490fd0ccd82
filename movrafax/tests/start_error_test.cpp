// The main window's start-up in a program folder without the engine: the user is told which
// file is missing, and no window is left behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "client/common/desktop_app.h"
#include "client/common/message_dialogs.h"
#include "client/common/tests/widgets_test_support.h"
#include "movrafax/main_window.h"
#include "movrafax/tests/run_support.h"

namespace movrafax {
namespace {

namespace fs = std::filesystem;
using namespace testing;

TEST(MainWindowStart, WithoutTheEngineTheErrorIsShownAndNoWindowStays) {
  PrivateSuite suite;
  // A program folder with everything of the build but the engine.
  const std::string programs = suite.objects_.folder().path() + "/programs/";
  fs::create_directories(programs);
  for (const fs::directory_entry& entry : fs::directory_iterator(KX_PROGRAM_DIR)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".so") || name == "modems.ini" || name == "Skins") fs::create_symlink(entry.path(), programs + name);
  }
  platform::IniFile(suite.registry_).Update(
      [&](platform::IniEditor& e) { e.WriteString("SOFTWARE\\Movra\\MovraFax", "Path", programs); });

  kx::testing::App();
  kx::TDesktopUnits units;
  std::vector<std::string> boxes;
  kx::SetMessageBoxDouble([&](const kx::TMessageBoxRequest& request) {
    boxes.push_back(request.text);
    return kx::mrOk;
  });
  {
    TKXForm1 form;
    EXPECT_FALSE(form.FormCreate({}));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.WindowId(), 0u);
  }
  kx::SetMessageBoxDouble({});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Файл " + programs + "kxdrv32 не найден");
  EXPECT_TRUE(platform::FindWindows("TKXForm1").empty());
  EXPECT_TRUE(OurEngines().empty());
}

}  // namespace
}  // namespace movrafax
