// The real program: kxmanager started offscreen with a registry, runtime folder and namespace of
// the test's own; and the engine on the simulated line showing the fax it received in the
// running manager.
#include <gtest/gtest.h>

#include "client/common/log_book_file.h"
#include "client/common/short_string.h"
#include "kxmanager/manager_messages.h"
#include "kxmanager/tests/manager_fixture.h"
#include "kxmanager/tests/voice_fixture.h"
#include "platform/codepage/codepage.h"
#include "platform/msg/msg.h"
#include "platform/process/process.h"

namespace kxmanager {
namespace {

using namespace testing;
using namespace std::chrono_literals;

constexpr char kCaption[] = "MovraFax: Менеджер сообщений";

class ManagerRun : public ::testing::Test, public PrivateSuite {
 protected:
  ManagerRun() : PrivateSuite(TOpenLibrary::Real) {}
  std::vector<std::string> Program() const { return {program_ + "kxmanager"}; }
};

TEST_F(ManagerRun, StaysUpWithItsWindowAndABroadcastCloseAllEndsItWithItsKeysWritten) {
  ASSERT_TRUE(WriteFaxTiff(Inbox() + "f0000001.tif", 2, 1100, false, TSquare{100, 100, 50}));
  Child manager(Program());
  ASSERT_TRUE(manager.started());
  platform::WindowId window = 0;
  ASSERT_TRUE(WaitFor([&] { return (window = platform::FindWindow(kManagerWindowClass, kCaption)) != 0; }, 15s))
      << "no TManagerMainForm window";
  // Started without a file, it shows the inbox's message; the caption names it.
  EXPECT_TRUE(WaitFor([&] { return platform::GetWindowText(window).ends_with("[f0000001.tif]"); }, 5s))
      << platform::GetWindowText(window);
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(waitpid(manager.pid(), nullptr, WNOHANG), 0) << "the manager did not stay up";

  const uint32_t closeAll = platform::RegisterWindowMessage("KXCloseAllApplMes");
  ASSERT_NE(closeAll, 0u);
  platform::BroadcastMessage(closeAll, 0, 0, 3000);
  EXPECT_EQ(WaitForExit(manager, 10s), 0);
  EXPECT_FALSE(platform::IsWindow(window));
  platform::IniFile settings(data_ + "movrafax.ini");
  EXPECT_EQ(settings.ReadString("History", "LastViewFileName", ""), Inbox() + "f0000001.tif");
  EXPECT_EQ(settings.ReadString("View", "IndexScale", ""), "2");
  EXPECT_EQ(settings.ReadString("View", "ViewerWindowState", ""), "wsNormal");
}

TEST_F(ManagerRun, StartedToPlayAWaveItPlaysItOnTheSoundDeviceAndEndsByItself) {
  const std::string wav = Inbox() + "v0000001.wav", played = data_ + "played.wav";
  ASSERT_TRUE(MakeWave(wav, 3, "sine 440"));
  platform::IniFile(data_ + "movrafax.ini").Update([&](platform::IniEditor& e) { e.WriteString("Voice1", "VoicePlayDirect", "10"); });
  ScopedEnv output("KX_AUDIO_OUTPUT", "file:" + played);
  std::vector<std::string> command = Program();
  command.insert(command.end(), {wav, "1234", "/s"});
  Child manager(command);
  ASSERT_TRUE(manager.started());
  EXPECT_EQ(WaitForExit(manager, 20s), 0);
  EXPECT_TRUE(PlaysWhole(SoxSamples(played), SoxSamples(wav)));
}

TEST_F(ManagerRun, WithoutTheOpenDialogLibraryNoWindowComesUp) {
  fs::remove(program_ + "libkxopen.so");
  Child manager(Program());
  ASSERT_TRUE(manager.started());
  // Its error box waits for the user; the window never comes.
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(platform::FindWindow(kManagerWindowClass), 0u);
}

}  // namespace
}  // namespace kxmanager
