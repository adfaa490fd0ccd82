// The real program: scripted started offscreen with a registry, runtime folder and namespace of
// the test's own. It stays up with its window; with JustOne a second start hands its file to the
// running editor and ends; the broadcast close of all programs ends it with its keys written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "client/common/tests/program_run.h"
#include "movrafax/tests/run_support.h"
#include "platform/ini/ini.h"
#include "platform/msg/msg.h"
#include "platform/testing/test_env.h"

namespace scripted {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::testing::Child;
using platform::testing::WaitFor;
using platform::testing::WaitForExit;

constexpr char kClass[] = "TScriptEdMainForm";

class EditorRun : public ::testing::Test, public movrafax::testing::PrivateSuite {
 protected:
  static std::vector<std::string> Editor(const std::vector<std::string>& arguments = {}) {
    return kx::testing::ProgramCommand("scripted", arguments);
  }
  std::string Settings(const std::string& key) const {
    return platform::IniFile(data_ + "movrafax.ini").ReadString("ScriptEd", key, "<none>");
  }
  // The editor's window once its caption ends with `tail`, else 0.
  platform::WindowId WindowEndingWith(const std::string& tail, std::chrono::milliseconds limit) {
    platform::WindowId window = 0;
    WaitFor([&] {
      window = platform::FindWindow(kClass, "");
      return window != 0 && platform::GetWindowText(window).ends_with(tail);
    }, limit);
    return window != 0 && platform::GetWindowText(window).ends_with(tail) ? window : 0;
  }
};

TEST_F(EditorRun, StaysUpHandsASecondStartsFileOverAndClosesOnTheBroadcast) {
  platform::IniFile(data_ + "movrafax.ini").Update([](platform::IniEditor& e) {
    e.WriteString("ScriptEd", "JustOne", "1");
  });
  Child editor(Editor());
  ASSERT_TRUE(editor.started());
  // A first start without a file: the new script's default name.
  const platform::WindowId window = WindowEndingWith("[Сценарий 1.kxa]", 15s);
  ASSERT_NE(window, 0u) << "no TScriptEdMainForm window";
  EXPECT_EQ(platform::GetWindowText(window), "MovraFax: Редактор сценариев - [Сценарий 1.kxa]");
  EXPECT_TRUE(fs::is_directory(data_ + "Service"));
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(waitpid(editor.pid(), nullptr, WNOHANG), 0) << "the editor did not stay up";

  // A second start with x.kxa hands it over and ends; the first opens it and the key goes.
  const std::string script = data_ + "Service/x.kxa";
  std::ofstream(script, std::ios::binary) << "[Start]\r\n=1\r\nplay \"one.wav\"\r\n";
  Child second(Editor({script}));
  ASSERT_TRUE(second.started());
  EXPECT_EQ(WaitForExit(second, 15s), 0);
  EXPECT_NE(WindowEndingWith("[x.kxa]", 10s), 0u) << platform::GetWindowText(window);
  EXPECT_TRUE(WaitFor([&] { return Settings("ReOpen") == "<none>"; }, 5s)) << Settings("ReOpen");
  EXPECT_EQ(platform::FindWindows(kClass, "").size(), 1u);

  ASSERT_TRUE(kx::testing::BroadcastCloseAll());
  EXPECT_EQ(WaitForExit(editor, 10s), 0);
  EXPECT_FALSE(platform::IsWindow(window));
  EXPECT_NE(Settings("Width"), "<none>");
  EXPECT_EQ(Settings("StatusBar"), "1");
  EXPECT_EQ(Settings("File0"), script);
  EXPECT_EQ(fs::file_size(data_ + "scripted7.cfg"), 616u);
}

}  // namespace
}  // namespace scripted
