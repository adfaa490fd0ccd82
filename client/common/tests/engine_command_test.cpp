#include "client/common/engine_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "shared_records/line_record.h"
#include "platform/shm/shared_memory.h"
#include "client/common/tests/script_output.h"
#include "platform/testing/test_env.h"

namespace kx {
namespace {

platform::testing::IsolatedObjects gObjects;

TEST(CommandSwitches, AWaitingCommandIsFoundOnlyAsTheLastWholeSwitchesInOrder) {
  struct Case {
    const char* pending;
    const char* text;
    bool waits;
  } cases[] = {
      {" /b", " /b", true},
      {"/s:a.kxf /t:1 /b", "/b", true},
      {"/b5", " /b", false},                   // a longer switch is another switch
      {"/s:\"a /b\"", " /b", false},           // inside a quoted argument
      {"/s:\"x \"\" /b y\"", "/b", false},      // a doubled quote stays inside
      {"/x:2 /s:a /t:1", " /s:a /t:1", true},
      {"/t:1 /s:a", " /s:a /t:1", false},       // the same switches in another order
      {"/s:a /b", " /s:a", false},              // asked again after its stop: a new request
      {"", " /b", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandWaitsAlready(c.pending, c.text), c.waits) << c.pending << " | " << c.text;
  EXPECT_EQ(CommandSwitches("/s:\"a b\":1 /t:2"), (std::vector<std::string_view>{"/s:\"a b\":1", "/t:2"}));
}

TEST(CommandArguments, ArgumentsAreQuotedAndDialStringsKeepOnlyDialCharacters) {
  struct Case {
    std::string in, argument, dial;
  } cases[] = {
      {"report.kxf", "\"report.kxf\"", "\"\""},  // small letters are no dial keys
      {"a \"B\" /e", "\"a \"\"B\"\" /e\"", "\"B\""},  // B is a DTMF key; / and blanks go
      {"+7 (812) 123-45-67", "\"+7 (812) 123-45-67\"", "\"+78121234567\""},
      {"9W,123#*P", "\"9W,123#*P\"", "\"9W,123#*P\""},
      {"555\" /e /s:x", "\"555\"\" /e /s:x\"", "\"555\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommandArgument(c.in), c.argument) << c.in;
    EXPECT_EQ(DialStringArgument(c.in), c.dial) << c.in;
  }
}

class EngineCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mapping_.Create(LineRecordName(kLine, false), sizeof(LineRecord)));
    record_ = static_cast<LineRecord*>(mapping_.data());
    record_->engineWindow = 77;
  }
  std::string Waiting() const { return record_->engineCommandText; }
  TEngineCommandResult Send(std::string_view text, std::string* error = nullptr) {
    return SendEngineCommand(kLine, text, folder_.path(), true, nullptr, error);
  }

  static constexpr int kLine = 3;
  platform::testing::TempFolder folder_;
  platform::SharedMemory mapping_;
  LineRecord* record_ = nullptr;
};

TEST_F(EngineCommandTest, ACommandRepeatedBeforeTheEngineTookItIsSentOnce) {
  EXPECT_EQ(Send(" /b"), TEngineCommandResult::Sent);
  EXPECT_EQ(Send(" /b"), TEngineCommandResult::AlreadyWaiting);
  EXPECT_EQ(Waiting(), "/b");
  EXPECT_EQ(CommandPendingWord(record_).load(), 1);
  // A longer switch that begins the same way is a command of its own.
  EXPECT_EQ(Send(" /b5"), TEngineCommandResult::Sent);
  EXPECT_EQ(Waiting(), "/b /b5");
  // Once the engine took the text, the same command goes again.
  TakeCommandText(record_);
  EXPECT_EQ(Send(" /b"), TEngineCommandResult::Sent);
  EXPECT_EQ(Waiting(), "/b");
}

// A play stopped before the engine took it is taken back whole, the rest of the text kept; one the
// engine took, or one followed by other switches, stays for the stop to end.
TEST_F(EngineCommandTest, ACommandStillWaitingIsTakenBackWhole) {
  const std::string play = " /s:\"my greeting.wav\"";
  ASSERT_EQ(Send(" /c"), TEngineCommandResult::Sent);
  ASSERT_EQ(Send(play), TEngineCommandResult::Sent);
  EXPECT_TRUE(WithdrawEngineCommand(kLine, play));
  EXPECT_EQ(Waiting(), "/c");
  EXPECT_EQ(CommandPendingWord(record_).load(), 1) << "the rest still waits";
  EXPECT_FALSE(WithdrawEngineCommand(kLine, play)) << "nothing of it waits any more";

  TakeCommandText(record_);
  ASSERT_EQ(Send(play), TEngineCommandResult::Sent);
  EXPECT_TRUE(WithdrawEngineCommand(kLine, play));
  EXPECT_EQ(Waiting(), "");
  EXPECT_EQ(CommandPendingWord(record_).load(), 0) << "an empty text waits for nothing";

  ASSERT_EQ(Send(play), TEngineCommandResult::Sent);
  TakeCommandText(record_);
  EXPECT_FALSE(WithdrawEngineCommand(kLine, play)) << "the engine has it";
}

TEST(WithoutWaitingCommand, OnlyTheWholeSwitchesAtTheEndGo) {
  EXPECT_EQ(WithoutWaitingCommand("/c /s:\"a b.wav\"", " /s:\"a b.wav\""), "/c");
  EXPECT_EQ(WithoutWaitingCommand("/v", " /v"), "");
  EXPECT_EQ(WithoutWaitingCommand("/v /c", " /v"), std::nullopt);  // something followed it
  EXPECT_EQ(WithoutWaitingCommand("/v5", " /v"), std::nullopt);     // another switch
  EXPECT_EQ(WithoutWaitingCommand("/c", ""), std::nullopt);
}

TEST_F(EngineCommandTest, ACommandThatDoesNotFitIsRefusedWholeWithATextForTheUser) {
  const std::string filler = "/s:\"" + std::string(385, 'x') + "\"";
  ASSERT_EQ(Send(filler), TEngineCommandResult::Sent);
  std::string error;
  EXPECT_EQ(Send(" /t:123456789", &error), TEngineCommandResult::TooLong);
  EXPECT_EQ(Waiting(), filler);  // nothing of the refused command was added
  EXPECT_EQ(error, "Команда исполнительному модулю не помещается в очередь команд линии");
  // What fits exactly is taken.
  EXPECT_EQ(Send(std::string(" /x:") + std::string(kCommandTextMax - filler.size() - 4, '1')), TEngineCommandResult::Sent);
  EXPECT_EQ(Waiting().size(), static_cast<size_t>(kCommandTextMax));
}

TEST_F(EngineCommandTest, WithoutAnEngineTheEngineIsStartedWithTheCommandAsItsStartUpCommand) {
  record_->engineWindow = 0;
  const std::string engine = folder_ / "kxdrv32";
  std::ofstream(engine) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$0.out\"\n";
  chmod(engine.c_str(), 0755);
  std::string error;
  EXPECT_EQ(Send("  /s:\"a b.kxf\" /t:\"5551234\" ", &error), TEngineCommandResult::EngineStarted);
  const std::string got = testing::WaitForOutput(engine + ".out", [](const std::string& text) { return !text.empty(); });
  EXPECT_EQ(got, "[/s:\"a b.kxf\" /t:\"5551234\"]");
  EXPECT_EQ(Waiting(), "");
  EXPECT_TRUE(error.empty());
}

TEST_F(EngineCommandTest, KeysPressedWhileEarlierKeysWaitJoinThemSoEveryKeyReachesTheEngine) {
  auto keys = [&](std::string_view k) { return SendEngineKeys(kLine, k, folder_.path(), true, nullptr, nullptr); };
  EXPECT_EQ(keys("5"), TEngineCommandResult::Sent);
  EXPECT_EQ(keys("5"), TEngineCommandResult::Sent);
  EXPECT_EQ(Waiting(), "/y:55");
  EXPECT_EQ(Send(" /q"), TEngineCommandResult::Sent);
  EXPECT_EQ(keys("#"), TEngineCommandResult::Sent);
  EXPECT_EQ(Waiting(), "/y:55# /q");
  // Taken by the engine: the next key is a switch of its own again.
  TakeCommandText(record_);
  EXPECT_EQ(keys("*"), TEngineCommandResult::Sent);
  EXPECT_EQ(Waiting(), "/y:*");
  EXPECT_EQ(CommandPendingWord(record_).load(), 1);
}

TEST_F(EngineCommandTest, AKeyTheLockKeepsOutIsRefusedRatherThanSentAsASecondSwitch) {
  ASSERT_EQ(SendEngineKeys(kLine, "5", folder_.path(), true, nullptr, nullptr), TEngineCommandResult::Sent);
  CommandTextLock held;
  std::thread holder([&] { ASSERT_TRUE(held.Acquire(kLine, false, 1000)); });
  holder.join();
  std::string error;
  std::thread key([&] {
    EXPECT_EQ(SendEngineKeys(kLine, "6", folder_.path(), true, nullptr, &error), TEngineCommandResult::EngineBusy);
  });
  key.join();
  EXPECT_EQ(error, "Исполнительный модуль не принял команду");
  EXPECT_EQ(Waiting(), "/y:5");
  held.Release();
}

TEST_F(EngineCommandTest, KeysWithoutAnEngineStartItWithTheirSwitch) {
  record_->engineWindow = 0;
  const std::string engine = folder_ / "kxdrv32";
  std::ofstream(engine) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$0.out\"\n";
  chmod(engine.c_str(), 0755);
  EXPECT_EQ(SendEngineKeys(kLine, "12", folder_.path(), true, nullptr, nullptr), TEngineCommandResult::EngineStarted);
  EXPECT_EQ(testing::WaitForOutput(engine + ".out", [](const std::string& text) { return !text.empty(); }), "[/y:12]");
  EXPECT_EQ(Waiting(), "");
}

TEST(JoinWaitingKeys, OnlyAWaitingKeySwitchTakesTheKeys) {
  EXPECT_EQ(JoinWaitingKeys("/s:\"/y:1\" /t:2", "3"), "");  // inside an argument
  EXPECT_EQ(JoinWaitingKeys("/y:1 /Y:2 /b", "3"), "/y:1 /Y:23 /b");
  EXPECT_EQ(JoinWaitingKeys("/y1", "3"), "");
  EXPECT_EQ(JoinWaitingKeys("/y:" + std::string(kCommandTextMax - 3, '1'), "3"), "");  // no room
}

TEST_F(EngineCommandTest, AMissingEngineIsNotToldToTheUser) {
  mapping_.Unmap();
  std::string error;
  EXPECT_EQ(Send(" /r", &error), TEngineCommandResult::EngineNotStarted);
  EXPECT_TRUE(error.empty());
}

}  // namespace
}  // namespace kx
