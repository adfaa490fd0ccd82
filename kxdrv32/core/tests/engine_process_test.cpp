// The engine as a process of its own, driven from this test process through its line records, as
// the desktop programs drive it: no display, a private object namespace, and temporary program
// and data folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <list>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "kxdrv32/core/command_text.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/line_window.h"
#include "kxdrv32/core/tray_window.h"
#include "platform/codepage/codepage.h"
#include "platform/msg/msg.h"
#include "platform/process/process.h"
#include "platform/process/run_command.h"
#include "platform/shm/shared_memory.h"
#include "platform/testing/test_env.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::ScopedEnv;
using platform::testing::TempFolder;

// One runtime folder and namespace for the test process: engines it starts inherit them.
platform::testing::IsolatedObjects gObjects;

constexpr int kEngineWaitMs = 30000;

bool WaitFor(const std::function<bool()>& done, int timeoutMs = kEngineWaitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The program folder holds the suite's libraries as built, and the log book library (the real
// one once it is built, else a stand-in of the tests).
void FillProgramFolder(const fs::path& folder, bool withKxlib) {
  fs::create_directories(folder);
  for (const fs::directory_entry& entry : fs::directory_iterator(KX_PROGRAM_DIR)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".so") && name != "libkxlib.so") fs::create_symlink(entry.path(), folder / name);
  }
  if (!withKxlib) return;
  fs::path real = fs::path(KX_PROGRAM_DIR) / "libkxlib.so";
  fs::create_symlink(fs::exists(real) ? real : fs::path(KX_TEST_KXLIB), folder / "libkxlib.so");
}

class EngineProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry_.emplace("KX_REGISTRY_FILE", folder_ / "registry.ini");
    std::ofstream(folder_ / "registry.ini") << "[SOFTWARE\\Movra\\MovraFax]\nPath=" << Program() << "\nDataPath=" << Data()
                                            << "\n";
    fs::create_directories(Data());
  }

  std::string Program() const { return folder_ / "prog"; }
  std::string Data() const { return folder_ / "data"; }

  void WriteIni(std::string_view utf8) const {
    std::ofstream(Data() + "/movrafax.ini", std::ios::binary) << platform::Utf8ToCp1251(utf8);
  }

  // Starts an engine with these arguments.
  platform::Process& Start(std::vector<std::string> args, bool withKxlib = true) {
    if (!fs::exists(Program())) FillProgramFolder(Program(), withKxlib);
    args.insert(args.begin(), KX_ENGINE);
    engines_.emplace_back();
    EXPECT_EQ(engines_.back().Start(args), 0);
    return engines_.back();
  }

  // The exit code of a started engine, or -1 when it did not end in time.
  int ExitCode(platform::Process& engine, int timeoutMs = kEngineWaitMs) {
    int code = -1;
    return engine.Wait(timeoutMs, &code) ? code : -1;
  }

  static uint32_t LineWindow(const char* captionPrefix = "") {
    return platform::FindWindow(kLineWindowClass, captionPrefix);
  }

  // The log file (UTF-8), with the continuation lines of a long entry joined to it.
  std::string Log(const std::string& name) const {
    std::ifstream in(Data() + "/Logs/" + name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const std::regex kContinuation("\r\n[0-9:.]+ \\+ ");
    return std::regex_replace(text, kContinuation, "");
  }

  bool LogHas(const std::string& name, const std::string& text, int timeoutMs = kEngineWaitMs) const {
    return WaitFor([&] { return Log(name).find(text) != std::string::npos; }, timeoutMs);
  }

  static LineRecord* Map(platform::SharedMemory& mapping, int line) {
    return mapping.Open(LineRecordName(line, false)) ? static_cast<LineRecord*>(mapping.data()) : nullptr;
  }

  void TearDown() override {
    for (platform::Process& engine : engines_) engine.End(2000);
  }

  TempFolder folder_;
  std::optional<ScopedEnv> registry_;
  ScopedEnv noDisplay_{"DISPLAY", std::nullopt};
  ScopedEnv noWayland_{"WAYLAND_DISPLAY", std::nullopt};
  std::list<platform::Process> engines_;
};

constexpr const char* kOneLine = "[Modem1]\nProtocol=1\n[MovraDrv1]\nFullProtocol=1\n";

TEST_F(EngineProcessTest, StartsWithoutADisplayAndStopsInOrderOnAnExitCommand) {
  WriteIni(kOneLine);
  platform::Process& engine = Start({});
  ASSERT_TRUE(WaitFor([] { return LineWindow() != 0; }));
  uint32_t window = LineWindow();
  EXPECT_EQ(platform::GetWindowText(window), "MovraEngine");
  EXPECT_NE(platform::FindWindow(kTrayWindowClass, kTrayWindowCaption), 0u);

  platform::SharedMemory mapping;
  LineRecord* record = Map(mapping, 1);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->engineWindow, window);
  EXPECT_EQ(record->lineSlots, 1);

  ASSERT_EQ(SendCommandText(1, false, "/e"), CommandSendResult::kSent);
  EXPECT_EQ(ExitCode(engine), 0);
  // The line window went first and marked its record; the tray window went last.
  EXPECT_EQ(record->lineState, kLineStateEngineGone);
  EXPECT_EQ(record->engineWindow, 0u);
  EXPECT_FALSE(platform::IsWindow(window));
  EXPECT_EQ(platform::FindWindow(kTrayWindowClass), 0u);
  const std::string log = Log("PROTCOM0.TXT");
  EXPECT_NE(log.find("CmdLine=/e"), std::string::npos);
  EXPECT_LT(log.find("CmdLine=/e"), log.rfind("Program stopped"));
}

// With a display the window messages run in the Qt loop of the desktop view (here Qt's offscreen
// platform, which has no tray: the icon is offered again and again, and nothing else changes).
TEST_F(EngineProcessTest, RunsAsADesktopProcessInTheQtLoop) {
  WriteIni(kOneLine);
  ScopedEnv display("DISPLAY", ":kx-test-none");
  ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
  platform::Process& engine = Start({"/s:desk.kxf", "/t:3"});
  ASSERT_TRUE(WaitFor([] { return LineWindow() != 0; }));
  EXPECT_TRUE(LogHas("PROTCOM0.TXT", "Job 52 (file \"desk.kxf\""));
  ASSERT_EQ(SendCommandText(1, false, "/r"), CommandSendResult::kSent);
  EXPECT_TRUE(LogHas("PROTCOM0.TXT", "Job 57 ("));
  ASSERT_EQ(SendCommandText(1, false, "/e"), CommandSendResult::kSent);
  EXPECT_EQ(ExitCode(engine), 0);
}

TEST_F(EngineProcessTest, SendRequestFromAnotherProcessArrivesAsTheSendJob) {
  WriteIni(kOneLine);
  platform::Process& engine = Start({});
  ASSERT_TRUE(WaitFor([] { return LineWindow() != 0; }));

  const std::string command = "/s:" + QuoteCommandArgument("отчёт \"май\".kxf") + " /t:5551234";
  ASSERT_EQ(SendCommandText(1, false, command), CommandSendResult::kSent);
  EXPECT_TRUE(LogHas("PROTCOM0.TXT", "Job 52 (file \"отчёт \"май\".kxf\", number \"5551234\", pages 1-255)"));
  // The line has no modem: the job ends at once, and its session with its result line.
  EXPECT_TRUE(LogHas("PROTCOM0.TXT", "- Err "));

  // A later command does not ask for the job again.
  ASSERT_EQ(SendCommandText(1, false, "/e"), CommandSendResult::kSent);
  EXPECT_EQ(ExitCode(engine), 0);
  const std::string log = Log("PROTCOM0.TXT");
  EXPECT_EQ(log.find("Job 52", log.find("CmdLine=/e")), std::string::npos);
}

TEST_F(EngineProcessTest, MakesARecordAndAWindowForEachLineOfTheMask) {
  WriteIni("[MovraDrv]\nLineSlots=3\nLinesMask=5\n");
  platform::Process& engine = Start({});
  ASSERT_TRUE(WaitFor([] { return LineWindow("Line 03:") != 0; }));
  EXPECT_NE(LineWindow("Line 01:"), 0u);
  EXPECT_EQ(LineWindow("Line 02:"), 0u);

  platform::SharedMemory one, two, three;
  ASSERT_NE(Map(one, 1), nullptr);
  EXPECT_EQ(Map(two, 2), nullptr);
  ASSERT_NE(Map(three, 3), nullptr);
  EXPECT_EQ(Map(three, 3)->lineSlots, 3);
  EXPECT_EQ(Map(three, 3)->engineWindow, LineWindow("Line 03:"));

  ASSERT_EQ(SendCommandText(3, false, "/e"), CommandSendResult::kSent);
  EXPECT_EQ(ExitCode(engine), 0);
}

// A line mask that leaves every line slot out: the engine would serve nothing and take no command;
// it says why and ends. The default mask serves the first 16 lines.
TEST_F(EngineProcessTest, AMaskThatServesNoLineIsSaidAndEndsTheEngine) {
  struct Case {
    const char* ini;
    const char* said;
  } cases[] = {
      {"[MovraDrv]\nLineSlots=3\nLinesMask=0\n", "LinesMask=0 serves none of the lines 1-3"},
      {"[MovraDrv]\nLineSlots=3\nLinesMask=8\n", "LinesMask=8 serves none of the lines 1-3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    WriteIni(c.ini);
    platform::CommandOutput said;
    EXPECT_EQ(platform::RunCommand({KX_ENGINE}, &said, kEngineWaitMs), 1);
    EXPECT_NE(said.err.find(c.said), std::string::npos) << said.err;
    EXPECT_EQ(LineWindow(), 0u);
  }
}

TEST_F(EngineProcessTest, SecondEngineHandsItsCommandLineToTheRunningOneAndEnds) {
  WriteIni(kOneLine);
  platform::Process& first = Start({});
  ASSERT_TRUE(WaitFor([] { return LineWindow() != 0; }));

  // It says why it ends, where the one who started it sees it.
  platform::CommandOutput said;
  EXPECT_EQ(platform::RunCommand({KX_ENGINE, "/s:handed.kxf", "/t:42"}, &said, kEngineWaitMs), 1);
  EXPECT_EQ(said.err, "kxdrv32: another engine of this user runs: it takes this command line on line 1\n");
  EXPECT_TRUE(LogHas("PROTCOM0.TXT", "Job 52 (file \"handed.kxf\", number \"42\""));

  // Without a command line the second engine leaves the record alone.
  EXPECT_EQ(platform::RunCommand({KX_ENGINE}, &said, kEngineWaitMs), 1);
  EXPECT_EQ(said.err, "kxdrv32: another engine of this user runs already; this one ends\n");
  platform::SharedMemory mapping;
  LineRecord* record = Map(mapping, 1);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(CommandPendingWord(record).load(), 0);

  ASSERT_EQ(SendCommandText(1, false, "/e"), CommandSendResult::kSent);
  EXPECT_EQ(ExitCode(first), 0);
}

TEST_F(EngineProcessTest, DataFolderIsTheUsersOwnFromTheFirstStart) {
  // As an older build left it: readable by every user of the machine.
  WriteIni(std::string(kOneLine) + "[EMail]\nSMTPPassword=scrambled\n");
  fs::create_directories(Data() + "/In");
  const std::string fax = Data() + "/In/f0000001.tif";
  std::ofstream(fax, std::ios::binary) << "II*";
  for (const std::string& path : {Data(), Data() + "/In"}) fs::permissions(path, fs::perms(0755));
  for (const std::string& path : {fax, Data() + "/movrafax.ini"}) fs::permissions(path, fs::perms(0644));
  const mode_t oldMask = umask(022);
  platform::Process& engine = Start({});
  umask(oldMask);
  ASSERT_TRUE(WaitFor([] { return LineWindow() != 0; }));
  ASSERT_EQ(SendCommandText(1, false, "/e"), CommandSendResult::kSent);
  EXPECT_EQ(ExitCode(engine), 0);

  auto mode = [](const std::string& path) { return static_cast<int>(fs::status(path).permissions()); };
  EXPECT_EQ(mode(Data()), 0700);
  EXPECT_EQ(mode(Data() + "/In"), 0700);
  EXPECT_EQ(mode(fax), 0600);
  EXPECT_EQ(mode(Data() + "/movrafax.ini"), 0600);
  // What the engine writes itself is the user's alone.
  EXPECT_EQ(mode(Data() + "/Logs"), 0700);
  EXPECT_EQ(mode(Data() + "/Logs/PROTCOM0.TXT"), 0600);
  std::ifstream in(fax, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "II*");
}

TEST_F(EngineProcessTest, StartsWithItsOwnCommandLineAsTheFirstCommand) {
  WriteIni(kOneLine);
  platform::Process& engine = Start({"/s:\"first job.kxf\":2:3", "/t:7"});
  EXPECT_TRUE(LogHas("PROTCOM0.TXT", "Job 52 (file \"first job.kxf\", number \"7\", pages 2-3)"));
  ASSERT_TRUE(WaitFor([] { return LineWindow() != 0; }));
  ASSERT_EQ(SendCommandText(1, false, "/e"), CommandSendResult::kSent);
  EXPECT_EQ(ExitCode(engine), 0);
}

TEST_F(EngineProcessTest, MissingLogBookLibraryIsReportedByNameAndTheEngineDoesNotStart) {
  WriteIni(kOneLine);
  platform::Process& engine = Start({}, false);
  EXPECT_EQ(ExitCode(engine), 0);
  EXPECT_NE(Log("PROTCOM0.TXT").find("libkxlib.so"), std::string::npos);
  EXPECT_EQ(LineWindow(), 0u);
  EXPECT_FALSE(platform::SharedMemoryInUse(LineRecordName(1, false)));
}

TEST_F(EngineProcessTest, PrivateTestModeRunsWithoutSharedRecords) {
  WriteIni(kOneLine);
  platform::Process& engine = Start({"/p1"});
  ASSERT_TRUE(WaitFor([] { return LineWindow() != 0; }));
  EXPECT_FALSE(platform::SharedMemoryInUse(LineRecordName(1, false)));
  // Without a record it is closed through its line window.
  ASSERT_TRUE(platform::PostMessage(LineWindow(), platform::WM_COMMAND, kCmdCloseEngine, 0));
  EXPECT_EQ(ExitCode(engine), 0);
}

TEST_F(EngineProcessTest, DesktopSwitchRunsTheEngineHereWhateverTheServiceSetting) {
  WriteIni(std::string(kOneLine) + "[MovraDrv]\nNTService=3\n");
  // Without the switch the engine would be the service's, which this engine cannot run: it ends.
  platform::Process& asService = Start({"/s:/home/pete/fax.kxf"});
  EXPECT_EQ(ExitCode(asService), 0);
  EXPECT_EQ(LineWindow(), 0u);
  platform::Process& engine = Start({"/P"});
  ASSERT_TRUE(WaitFor([] { return LineWindow() != 0; }));
  ASSERT_EQ(SendCommandText(1, false, "/e"), CommandSendResult::kSent);
  EXPECT_EQ(ExitCode(engine), 0);
}

TEST_F(EngineProcessTest, RestartSwitchAloneDelaysTheStart) {
  WriteIni(kOneLine);
  const auto start = std::chrono::steady_clock::now();
  platform::Process& engine = Start({"/&restart"});
  ASSERT_TRUE(WaitFor([] { return LineWindow() != 0; }));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900));
  ASSERT_EQ(SendCommandText(1, false, "/e"), CommandSendResult::kSent);
  EXPECT_EQ(ExitCode(engine), 0);
}

}  // namespace
