// The main window's start-up in a program folder without the engine: the user is told which
// file is missing, and no window is left behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "client/common/desktop_app.h"
#include "client/common/message_dialogs.h"
#include "client/common/tests/widgets_test_support.h"
#include "client/common/main_ini.h"
#include "movrafax/engine_events.h"
#include "movrafax/main_window.h"
#include "platform/msg/message_ids.h"
#include "movrafax/tests/run_support.h"

namespace movrafax {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// Two tests drive main window code inside this process, each on a private suite. The first gives
// the form a program folder that lacks the engine and expects a failed FormCreate, one message box
// and no window or engine left. The second creates two windows of one class and shows which of
// them receives what is posted to the suite's windows.
TEST(MainWindowStart, WithoutTheEngineTheErrorIsShownAndNoWindowStays) {
  PrivateSuite suite;
  // A program folder with everything of the build but the engine.
  const std::string programs = suite.objects_.folder().path() + "/programs/";
  fs::create_directories(programs);
  for (const fs::directory_entry& entry : fs::directory_iterator(KX_PROGRAM_DIR)) {
    const std::string name = entry.path().filename().string();
    // Only the libraries, modems.ini and the skins are linked, so kxdrv32 is absent while the rest
    // of the start finds its files.
    if (name.ends_with(".so") || name == "modems.ini" || name == "Skins") fs::create_symlink(entry.path(), programs + name);
  }
  // The form takes its program folder from this registry value, as the path in the expected
  // message shows.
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
    // The inner scope destroys the form before the search for leftover windows further down.
    TKXForm1 form;
    EXPECT_FALSE(form.FormCreate({}));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.WindowId(), 0u);
  }
  kx::SetMessageBoxDouble({});
  // An ASSERT, because boxes[0] below needs an element to exist.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Файл " + programs + "kxdrv32 не найден");
  EXPECT_TRUE(platform::FindWindows("TKXForm1").empty());
  EXPECT_TRUE(OurEngines().empty());
}

}  // namespace
}  // namespace movrafax

namespace movrafax {
namespace {

TEST(SiblingWindows, TheSuitesMainWindowsTakeTheMessageAndACloseOnlyWhenAsked) {
  testing::PrivateSuite suite;
  kx::MainIni = std::make_unique<kx::TIniFile>(suite.data_ + "movrafax.ini");
  std::vector<std::pair<uint32_t, uint64_t>> phonebook, stranger;
  auto recorder = [](std::vector<std::pair<uint32_t, uint64_t>>& into) {
    return [&into](platform::WindowId window, uint32_t message, uint64_t wParam, int64_t lParam) {
      // Only the two messages under test are kept; others that a window receives would upset the
      // exact comparison at the end.
      if (message == WM_SET_BACKGROUND_COLOR || message == platform::WM_CLOSE) into.push_back({message, wParam});
      return platform::DefWindowProc(window, message, wParam, lParam);
    };
  };
  const platform::WindowId book = platform::CreateWindow("TFm1", "MovraFax: Телефонный справочник", recorder(phonebook));
  const platform::WindowId other = platform::CreateWindow("TFm1", "Another program", recorder(stranger));
  // Both windows have the class TFm1, so the count of 1 shows that the title decides.
  EXPECT_EQ(PostToSiblingWindows(WM_SET_BACKGROUND_COLOR, 0xB07450), 1);
  EXPECT_EQ(PostToSiblingWindows(platform::WM_CLOSE, 0), 0) << "[History] CloseAllAppl is off";
  kx::MainIni->WriteString("History", "CloseAllAppl", "1");
  EXPECT_EQ(PostToSiblingWindows(platform::WM_CLOSE, 0), 1);
  // Posted messages reach the windows only here. The phone book then gets the colour and a single
  // close, since the first attempt at closing posted nothing.
  int exitCode = 0;
  platform::DispatchPendingMessages(&exitCode);
  EXPECT_EQ(phonebook, (std::vector<std::pair<uint32_t, uint64_t>>{{WM_SET_BACKGROUND_COLOR, 0xB07450},
                                                                     {platform::WM_CLOSE, 0}}));
  EXPECT_TRUE(stranger.empty());
  platform::DestroyWindow(book);
  platform::DestroyWindow(other);
  kx::MainIni.reset();
}

}  // namespace
}  // namespace movrafax
