// The engine on the simulated line (the demo) receives a fax and shows it in the running
// message manager through its request to the manager's window.
#include <gtest/gtest.h>

#include "client/common/log_book_file.h"
#include "client/common/short_string.h"
#include "kxmanager/manager_messages.h"
#include "kxmanager/tests/manager_fixture.h"
#include "platform/codepage/codepage.h"
#include "platform/msg/msg.h"

namespace kxmanager {
namespace {

using namespace testing;
using namespace std::chrono_literals;

constexpr char kCaption[] = "MovraFax: Менеджер сообщений";

// The demo's engine receives a fax on the simulated line and asks the running manager to show it.
TEST(ManagerWithTheEngine, TheDemosReceivedFaxIsShownInTheRunningManager) {
  platform::testing::TempFolder work;
  const std::string sample = work / "sample.tif";
  ASSERT_TRUE(WriteFaxTiff(sample, 2, 400, true, TSquare{300, 100, 100}));
  Child demo({std::string(KX_PROGRAM_DIR) + "/faxdemo", sample, work.path(), "14400"});
  ASSERT_TRUE(demo.started());
  // The manager joins the demo's private runtime folder, namespace and registry.
  ScopedEnv runtime("XDG_RUNTIME_DIR", work / "run");
  ScopedEnv space("KX_NAMESPACE", "demo" + std::to_string(demo.pid()));
  ScopedEnv registry("KX_REGISTRY_FILE", work / "registry.ini");
  ScopedEnv offscreen("QT_QPA_PLATFORM", "offscreen");
  ScopedEnv display("DISPLAY", std::nullopt);
  const std::string settingsFile = work / "engine/movrafax.ini";
  ASSERT_TRUE(WaitFor([&] {
    return fs::exists(work / "registry.ini") &&
           !platform::IniFile(settingsFile).ReadString("Receive1", "RecPath", "").empty();
  }, 30s));
  // The line shows what it receives automatically (read again when the demo switches answering on).
  platform::IniFile(settingsFile).WriteString("Receive1", "OpenAutoRecFile", "1");
  Child manager({std::string(KX_PROGRAM_DIR) + "/kxmanager"});
  platform::WindowId window = 0;
  ASSERT_TRUE(WaitFor([&] { return (window = platform::FindWindow(kManagerWindowClass, kCaption)) != 0; }, 20s));

  EXPECT_EQ(WaitForExit(demo, 280s), 0) << "the demo did not end normally";
  kx::TLogBookImage book;
  ASSERT_TRUE(kx::ReadLogBook(kx::LogBookPath(work / "engine/"), book));
  ASSERT_EQ(book.records.size(), 2u);
  const TLogRecord& received = book.records[1];
  const std::string file = platform::Cp1251ToUtf8(kx::FieldText(received.FileName));
  ASSERT_FALSE(file.empty());
  EXPECT_FALSE(received.Flags & kLogFlagNew) << "the shown message is still marked new";
  EXPECT_TRUE(WaitFor([&] { return platform::GetWindowText(window).ends_with("[" + fs::path(file).filename().string() + "]"); }, 10s))
      << platform::GetWindowText(window);
  EXPECT_TRUE(platform::PostMessage(window, WM_MANAGER_CLOSE, 0, 0));
  EXPECT_EQ(WaitForExit(manager, 10s), 0);
}

}  // namespace
}  // namespace kxmanager
