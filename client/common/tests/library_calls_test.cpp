#include "client/common/library_calls.h"

#include <gtest/gtest.h>

#include <fstream>

#include "client/common/engine_command.h"
#include "client/common/paths.h"
#include "client/common/user_message.h"
#include "shared_records/line_record.h"
#include "platform/shm/shared_memory.h"
#include "platform/testing/test_env.h"

namespace kx {
namespace {

std::vector<std::string> shown;
void Shown(std::string_view, std::string_view text) { shown.emplace_back(text); }

class LibraryCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list is global and would otherwise carry messages over from the previous test.
    shown.clear();
    previous_ = SetUserMessageSink(Shown);
  }
  void TearDown() override {
    SetUserMessageSink(previous_);
    ProgramPath.clear();
  }
  // What a stand-in library was last given.
  std::string LastCall() const {
    std::ifstream in(folder_ / "call.txt");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Declared before callFile_, whose value is a path in this folder.
  platform::testing::TempFolder folder_;
  platform::testing::ScopedEnv callFile_{"KX_FAKE_CALL_FILE", folder_ / "call.txt"};
  TUserMessageSink previous_ = nullptr;
};

TEST_F(LibraryCalls, WithoutTheLibrariesTheCallsGiveTheirFallbacks) {
  ProgramPath = folder_.path() + "/";
  EXPECT_EQ(CallShowWarningTipEx(3, 10, 20, "tip"), 7);
  std::string name = "keep.tif";
  EXPECT_EQ(CallExecuteOpenDlg(5, name, 255, 1), 0);
  EXPECT_EQ(name, "keep.tif");
  CallAboutC(8, 0, 0);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], "Ошибка при загрузке libkxopen.so");
  EXPECT_EQ(shown[2], "Ошибка при загрузке libkxcommon.so");
  // The subscriber dialog says nothing when kxabon is missing, but the address-book mark is kept.
  TIniFile settings(folder_ / "movrafax.ini");
  TAbonRecord record{};
  EXPECT_EQ(CallSetAbonent(1, 2, &record, 0, settings, "RunWab", -1), -1);
  EXPECT_TRUE(settings.ReadBool("Spr", "cwab", false));
  EXPECT_EQ(shown.size(), 3u);
}

TEST_F(LibraryCalls, TheExportsGetTheArgumentsAndTheirResultsComeBack) {
  ProgramPath = std::string(KX_FAKE_LIBRARIES) + "/";
  EXPECT_EQ(CallShowWarningTipEx(3, 10, 20, "Нет бумаги"), 6);
  EXPECT_EQ(LastCall(), "tip 3 10 20 \xCD\xE5\xF2 \xE1\xF3\xEC\xE0\xE3\xE8");  // the libraries speak 1251
  std::string name = "/data/Out/a.kxf";
  EXPECT_EQ(CallExecuteOpenDlg(5, name, 10, 2), 1);
  EXPECT_EQ(LastCall(), "open 5 256 2 /data/Out/a.kxf");
  EXPECT_EQ(name, "/data/In/f");  // cut to the caller's length
  TIniFile settings(folder_ / "movrafax.ini");
  TAbonRecord record{};
  EXPECT_EQ(CallSetAbonent(100, 200, &record, 1, settings, "/books/Main.bkx", 7), 1);
  EXPECT_EQ(LastCall(), "abonent 100 200 1 1 /books/Main.bkx 7");
  // The default here is true, so false proves that the mark was really written.
  EXPECT_FALSE(settings.ReadBool("Spr", "cwab", true));
  EXPECT_TRUE(shown.empty());
}

TEST_F(LibraryCalls, TheMainProgramsSenderShowsARefusalButNotAMissingEngine) {
  platform::testing::IsolatedObjects objects;
  ProgramPath = folder_.path() + "/";
  EXPECT_EQ(SendEngineCommandForLine(" /r", 1), TEngineCommandResult::EngineNotStarted);
  EXPECT_TRUE(shown.empty());

  platform::SharedMemory mapping;
  ASSERT_TRUE(mapping.Create(LineRecordName(2, false), sizeof(LineRecord)));
  auto* record = static_cast<LineRecord*>(mapping.data());
  // A record with an engine window stands for a running engine.
  record->engineWindow = 9;
  // Nothing empties the queue here, so these 5 + 390 + 1 = 396 characters stay in it and the 11 of
  // the next command no longer fit.
  ASSERT_EQ(SendEngineCommandForLine(" /s:\"" + std::string(390, 'x') + "\"", 2), TEngineCommandResult::Sent);
  EXPECT_EQ(SendEngineCommandForLine(" /t:1234567", 2), TEngineCommandResult::TooLong);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Команда исполнительному модулю не помещается в очередь команд линии");
}

}  // namespace
}  // namespace kx
