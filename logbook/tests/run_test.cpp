// The real program: logbook started offscreen with a registry, runtime folder and namespace of
// the test's own: its window, a second start handing over to the first, "/s", and a broadcast
// close with the window's keys written.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "client/common/tests/program_run.h"
#include "logbook/journals.h"
#include "logbook/logbook_messages.h"
#include "logbook/tests/logbook_fixture.h"
#include "platform/ini/ini.h"
#include "platform/msg/msg.h"

namespace logbook {
namespace {

using namespace testing;
using namespace std::chrono_literals;
using kx::testing::WaitForWindow;
using kx::testing::WindowCount;
using platform::testing::Child;
using platform::testing::WaitFor;
using platform::testing::WaitForExit;

constexpr char kGeneralCaption[] = "MovraFax: Журнал [Общий]";
constexpr char kSearchDialogClass[] = "TSearDlg";

// Runs the viewer as a child process and sees it from outside: through its windows, its exit code
// and the settings file that both sides read and write.
class LogBookRun : public ::testing::Test, public TSuiteFolder {
 protected:
  static std::vector<std::string> Program(const std::vector<std::string>& arguments = {}) {
    return kx::testing::ProgramCommand("logbook", arguments);
  }
  // The settings as another program writes them while the viewer runs.
  void SetKey(const std::string& section, const std::string& key, const std::string& value) const {
    // Opens the file for this one write, so the change does not wait in an object that the test
    // holds.
    platform::IniFile(Data() + "movrafax.ini").WriteString(section, key, value);
  }
  std::string Key(const std::string& section, const std::string& key) const {
    // Reads the file anew on each call, to see what the viewer wrote meanwhile. A missing key
    // comes back as an empty string.
    return platform::IniFile(Data() + "movrafax.ini").ReadString(section, key, "");
  }
  // One broadcast reaches all running viewers. A failed ASSERT here leaves this method but not the
  // test that called it.
  static void CloseAll() { ASSERT_TRUE(kx::testing::BroadcastCloseAll()); }
  // As a member it is set before the test body runs, so the children inherit it and need no
  // display.
  ScopedEnv platform_{"QT_QPA_PLATFORM", "offscreen"};
};

TEST_F(LogBookRun, ShowsItsWindowAndABroadcastCloseAllEndsItWithItsKeysWritten) {
  Write({{"101", 0, 0, "", 1}});
  Child viewer(Program());
  ASSERT_TRUE(viewer.started());
  const platform::WindowId window = WaitForWindow(kLogBookWindowClass);
  ASSERT_NE(window, 0u) << "no TMainWindowLB window";
  EXPECT_EQ(platform::GetWindowText(window), kGeneralCaption);
  // The window alone does not prove a good start; half a second gives a viewer that fails right
  // after it time to end.
  std::this_thread::sleep_for(500ms);
  // With WNOHANG, waitpid returns 0 while the child still runs and its pid once it has ended.
  EXPECT_EQ(waitpid(viewer.pid(), nullptr, WNOHANG), 0) << "the viewer did not stay up";

  CloseAll();
  // The keys are checked after the exit, because the viewer writes them as it closes.
  EXPECT_EQ(WaitForExit(viewer, 10s), 0);
  EXPECT_FALSE(platform::IsWindow(window));
  EXPECT_EQ(Key("Report", "LatestViewJournal"), "1");
  EXPECT_FALSE(Key("Report", "JournalWindowWidth").empty());
  EXPECT_EQ(FileSerials(), std::vector<int32_t>{1});
}

TEST_F(LogBookRun, WithoutALogBookItStartsOnAnEmptyOne) {
  Child viewer(Program());
  ASSERT_NE(WaitForWindow(kLogBookWindowClass), 0u);
  // The file must be there as soon as the window is up, with no records in it.
  EXPECT_TRUE(fs::exists(LogBook()));
  EXPECT_TRUE(FileSerials().empty());
  CloseAll();
  EXPECT_EQ(WaitForExit(viewer, 10s), 0);
}

TEST_F(LogBookRun, ASecondStartBringsTheFirstForwardOnTheJournalShownLastAndEnds) {
  Write({{"101", 0, 0, "", 1}});
  Child first(Program());
  const platform::WindowId window = WaitForWindow(kLogBookWindowClass);
  ASSERT_NE(window, 0u);
  // Written after the first window is up, so the first viewer cannot have started on this journal;
  // it must take it from the settings when the second start calls it.
  SetKey("Report", "LatestViewJournal", std::to_string(kJournalOutgoing));
  Child second(Program());
  EXPECT_EQ(WaitForExit(second, 10s), 0) << "the second start ends";
  // The second process may end before the first has handled its message, so the title is waited
  // for and not compared at once.
  EXPECT_TRUE(WaitFor([&] { return platform::GetWindowText(window) == "MovraFax: Журнал [Отчет: Исходящие сессии]"; }, 5s))
      << platform::GetWindowText(window);
  EXPECT_EQ(WindowCount(kLogBookWindowClass), 1u);
  CloseAll();
  EXPECT_EQ(WaitForExit(first, 10s), 0);
}

TEST_F(LogBookRun, WithRunOneTimeOffASecondStartOpensItsOwnWindow) {
  // Must be set before the children start, as it decides what the second one does on finding the
  // first.
  SetKey("Report", "RunOneTime", "0");
  Child first(Program());
  ASSERT_NE(WaitForWindow(kLogBookWindowClass), 0u);
  Child second(Program());
  EXPECT_TRUE(WaitFor([&] { return WindowCount(kLogBookWindowClass) == 2; }, 15s))
      << WindowCount(kLogBookWindowClass) << " windows";
  CloseAll();
  EXPECT_EQ(WaitForExit(first, 10s), 0);
  EXPECT_EQ(WaitForExit(second, 10s), 0);
}

TEST_F(LogBookRun, SlashSOpensTheSearchOnTheGeneralJournal) {
  Write({{"101", 0, 0, "", 1}});
  // Without "/s" this key would open the incoming journal, so the general caption below shows that
  // the switch overrides it.
  SetKey("Report", "LatestViewJournal", std::to_string(kJournalIncoming));
  Child viewer(Program({"/s"}));
  const platform::WindowId window = WaitForWindow(kLogBookWindowClass);
  ASSERT_NE(window, 0u);
  EXPECT_NE(WaitForWindow(kSearchDialogClass), 0u) << "no search dialog";
  EXPECT_EQ(platform::GetWindowText(window), kGeneralCaption);
  CloseAll();
  EXPECT_EQ(WaitForExit(viewer, 10s), 0);
}

}  // namespace
}  // namespace logbook
