// The real program on the real engine: movrafax started offscreen with a registry, runtime folder
// and namespace of the test's own.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>

#include <cstdlib>

#include "platform/msg/message_ids.h"
#include "movrafax/tests/run_support.h"

namespace movrafax {
namespace {

using namespace testing;

class MainProgramRun : public ::testing::Test, public PrivateSuite {};

TEST_F(MainProgramRun, StartsTheEngineAttachesItsWindowAndEndsTheEngineOnClose) {
  Child first(Program());
  ASSERT_TRUE(first.started());
  platform::SharedMemory record;
  const platform::WindowId window = WaitForAttachedWindow(record, 15s);
  ASSERT_NE(window, 0u) << "the engine's record never named a TKXForm1 window";
  const std::vector<pid_t> engines = OurEngines();
  ASSERT_EQ(engines.size(), 1u) << "movrafax starts one kxdrv32";

  // The first start completed the settings file and made the data folders.
  platform::IniFile settings(data_ + "movrafax.ini");
  EXPECT_EQ(settings.ReadString("Modem1", "Class", ""), "1");
  EXPECT_EQ(settings.ReadString("Receive1", "Rings", ""), "2");
  EXPECT_TRUE(std::filesystem::is_directory(data_ + "Spool"));

  // A document whose name a blank-joined command line would split.
  const std::string document = objects_.folder().path() + "/my \"offer\" 1.tif";
  // A fax document that reads as one: a damaged one is refused with its reason.
  const std::string page = objects_.folder().path() + "/page.tif";
  ASSERT_EQ(std::system(("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=tiffg3 -r204x196 -sPAPERSIZE=a4 -sOutputFile='" +
                         page + "' -c showpage").c_str()),
            0);
  std::filesystem::rename(page, document);
  std::vector<std::string> withDocument = Program();
  withDocument.push_back(document);
  Child second(withDocument);
  EXPECT_EQ(WaitForExit(second, 10s), 0) << "a second instance must hand over and end";
  EXPECT_EQ(platform::FindWindows("TKXForm1", "MovraFax").size(), 1u);
  EXPECT_TRUE(WaitFor([&] {
    for (const auto& entry : std::filesystem::directory_iterator(data_ + "Spool"))
      if (entry.path().filename().string().rfind("parstr-", 0) == 0) return false;
    return true;
  }, 5s)) << "the first instance did not take the hand-over";

  ASSERT_TRUE(platform::PostMessage(window, platform::WM_CLOSE, 0, 0));
  EXPECT_EQ(WaitForExit(first, 15s), 0);
  EXPECT_EQ(settings.ReadString("History", "LastFileName", ""), document);
  EXPECT_EQ(static_cast<const LineRecord*>(record.data())->mainWindow, 0u);
  // " /e": the engine ends and its window goes.
  EXPECT_TRUE(WaitFor([] { return platform::FindWindows("TKXForm1").empty(); }, 5s));
  EXPECT_TRUE(WaitFor([&] { return OurEngines().empty(); }, 15s)) << "the engine did not end after the close";
}

// The end of the desktop session sends SIGTERM: the program closes as its close command does, the
// engine ends with it and no shared block of either stays behind.
TEST_F(MainProgramRun, SigtermClosesAsTheCloseCommandAndLeavesNoSharedBlocks) {
  Child program(Program());
  ASSERT_TRUE(program.started());
  {
    platform::SharedMemory record;
    ASSERT_NE(WaitForAttachedWindow(record, 15s), 0u);
  }
  ASSERT_TRUE(platform::SharedMemoryInUse("MovraFax_mainMMF"));
  ASSERT_EQ(kill(program.pid(), SIGTERM), 0);
  EXPECT_EQ(WaitForExit(program, 15s), 0);
  EXPECT_TRUE(platform::IniFile(data_ + "movrafax.ini").ReadString("History", "MainWindowState", "").size() > 0)
      << "the window's state is saved as at a close";
  EXPECT_TRUE(WaitFor([] { return OurEngines().empty(); }, 15s)) << "the engine did not end";
  EXPECT_FALSE(platform::SharedMemoryInUse("MovraFax_mainMMF"));
  EXPECT_TRUE(WaitFor([] { return !platform::SharedMemoryInUse("MovraFax_MMF1"); }, 5s));
}

// The help forms print the switches and end at once: no window, no engine, no hand-over.
TEST_F(MainProgramRun, HelpPrintsTheSwitchesAndStartsNothing) {
  for (const char* form : {"--help", "-h", "/?"}) {
    SCOPED_TRACE(form);
    const std::string command = "'" + Program().front() + "' '" + form + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char chunk[4096];
    while (size_t n = fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, n);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(output.rfind("Usage: movrafax", 0), 0u) << output;
    for (const char* name : {"/SA", "/T:NUMBER", "/F:FILE", "/AUTO", "/RINGS:N", "/U["})
      EXPECT_NE(output.find(name), std::string::npos) << name;
  }
  EXPECT_TRUE(OurEngines().empty());
  EXPECT_TRUE(platform::FindWindows("TKXForm1").empty());
}

}  // namespace
}  // namespace movrafax
