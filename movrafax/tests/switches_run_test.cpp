// Switches given to the real program on the real engine: from a second instance's hand-over and on
// the first instance's own command line.
#include <gtest/gtest.h>

#include <signal.h>

#include "shared_records/line_record.h"
#include "movrafax/tests/run_support.h"
#include "platform/msg/message_ids.h"

namespace movrafax {
namespace {

using namespace testing;

class SwitchesRun : public ::testing::Test, public PrivateSuite {
 protected:
  std::vector<std::string> WithArguments(std::vector<std::string> arguments) const {
    std::vector<std::string> command = Program();
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
  }
  void TearDown() override {
    // An engine a test left running on purpose ends here, by its own id.
    for (pid_t engine : OurEngines()) kill(engine, SIGTERM);
    WaitFor([] { return OurEngines().empty(); }, 15s);
  }
};

TEST_F(SwitchesRun, ASecondInstanceSetsTheRingsAndClosesTheProgramWithItsEngine) {
  Child first(Program());
  ASSERT_TRUE(first.started());
  platform::SharedMemory record;
  ASSERT_NE(WaitForAttachedWindow(record, 15s), 0u);
  // The close tells the engine to end once the engine has put its window into the record.
  ASSERT_TRUE(WaitFor([&] { return static_cast<const LineRecord*>(record.data())->engineWindow != 0; }, 15s));

  Child rings(WithArguments({"/A1:3"}));
  EXPECT_EQ(WaitForExit(rings, 10s), 0);
  platform::IniFile settings(data_ + "movrafax.ini");
  EXPECT_TRUE(WaitFor([&] { return settings.ReadString("Receive1", "Rings", "") == "3"; }, 10s))
      << settings.ReadString("Receive1", "Rings", "");

  Child closing(WithArguments({"/CLOSE"}));
  EXPECT_EQ(WaitForExit(closing, 10s), 0);
  EXPECT_EQ(WaitForExit(first, 15s), 0) << "/CLOSE ends the program";
  EXPECT_TRUE(WaitFor([] { return OurEngines().empty(); }, 15s)) << "and its engine";
}

TEST_F(SwitchesRun, UMinusClosesTheProgramAndLeavesTheEngineRunning) {
  Child first(WithArguments({"/U-"}));
  ASSERT_TRUE(first.started());
  EXPECT_EQ(WaitForExit(first, 20s), 0);
  EXPECT_TRUE(WaitFor([] { return !OurEngines().empty(); }, 10s)) << "the engine was started";
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(OurEngines().size(), 1u) << "/U- leaves the engine running";
}

TEST_F(SwitchesRun, AHandedOverUIsIgnored) {
  Child first(Program());
  ASSERT_TRUE(first.started());
  platform::SharedMemory record;
  ASSERT_NE(WaitForAttachedWindow(record, 15s), 0u);
  Child second(WithArguments({"/U", "/H"}));
  EXPECT_EQ(WaitForExit(second, 10s), 0);
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(platform::FindWindows("TKXForm1", "MovraFax").size(), 1u) << "a hand-over's /U does not close";
  Child closing(WithArguments({"/CLOSE"}));
  EXPECT_EQ(WaitForExit(closing, 10s), 0);
  EXPECT_EQ(WaitForExit(first, 15s), 0);
}

}  // namespace
}  // namespace movrafax
