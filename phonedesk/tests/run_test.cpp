// The real program, offscreen, with a registry, data folder, runtime folder and namespace of the
// test's own: one window per user, a second start handing it over and ending, and the broadcast
// that closes every program of the suite.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <thread>

#include "client/common/tests/program_run.h"
#include "phonedesk/tests/book_fixture.h"
#include "platform/msg/msg.h"

namespace phonedesk {
namespace {

using namespace testing;
using namespace std::chrono_literals;
using platform::testing::Child;
using platform::testing::WaitFor;
using platform::testing::WaitForExit;

constexpr char kWindowClass[] = "TFm1";
constexpr char kCaption[] = "MovraFax: Телефонный справочник";

class PhonedeskRun : public ::testing::Test, public PrivateSuite {
 protected:
  static std::vector<std::string> Program(const std::vector<std::string>& arguments = {}) {
    return kx::testing::ProgramCommand("phonedesk", arguments);
  }
  std::string Setting(const char* section, const char* key) const {
    return platform::IniFile(Settings()).ReadString(section, key, "");
  }
};

TEST_F(PhonedeskRun, OneWindowPerUserTakesTheBookOfASecondStartAndClosesOnTheBroadcast) {
  WriteBook(Books() + "Клиенты.bkx", Subscribers({{"Петров", "", "5551234"}}));
  WriteBook(Books() + "Архив.bkx", Subscribers({{"Старый"}}));
  Child phonedesk(Program());
  ASSERT_TRUE(phonedesk.started());
  const platform::WindowId window = kx::testing::WaitForWindow(kWindowClass, kCaption);
  ASSERT_NE(window, 0u) << "no TFm1 window";
  ASSERT_TRUE(WaitFor([&] { return Setting("Spr", "NameSpr") == Books() + "Архив.bkx"; }, 5s))
      << "the first book of the folder is shown: " << Setting("Spr", "NameSpr");

  // A second start brings the window forward and ends; with a book file the window shows it.
  for (int round = 0; round < 2; ++round) {
    Child again(Program());
    EXPECT_EQ(WaitForExit(again, 10s), 0);
    Child withBook(Program({Books() + "Клиенты.bkx"}));
    EXPECT_EQ(WaitForExit(withBook, 10s), 0);
    EXPECT_TRUE(WaitFor([&] { return Setting("Spr", "NameSpr") == Books() + "Клиенты.bkx"; }, 5s))
        << Setting("Spr", "NameSpr");
    platform::IniFile(Settings()).WriteString("Spr", "NameSpr", Books() + "Архив.bkx");
  }
  EXPECT_EQ(platform::FindWindows(kWindowClass, kCaption).size(), 1u);
  EXPECT_EQ(waitpid(phonedesk.pid(), nullptr, WNOHANG), 0) << "the first window did not stay up";

  ASSERT_TRUE(kx::testing::BroadcastCloseAll());
  EXPECT_EQ(WaitForExit(phonedesk, 10s), 0);
  EXPECT_FALSE(platform::IsWindow(window));
  EXPECT_EQ(Setting("Spr", "NameSpr"), Books() + "Клиенты.bkx");
  EXPECT_EQ(Setting("Spr", "S_WinState"), "wsNormal");
  EXPECT_EQ(Setting("Spr", "Modspr"), "0");
  EXPECT_FALSE(Setting("Spr", "S_Width").empty());
}

}  // namespace
}  // namespace phonedesk
