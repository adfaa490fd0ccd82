#include "client/common/program_launch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/msg/msg.h"
#include "client/common/tests/script_output.h"
#include "platform/testing/test_env.h"

namespace kx {
namespace {

platform::testing::IsolatedObjects gObjects;

TEST(FindAppWindow, MatchesTheExactClassAndACaseSensitiveCaptionPrefix) {
  const std::string longClass(127, 'K');
  const platform::WindowProc idle = [](platform::WindowId, uint32_t, uint64_t, int64_t) -> int64_t { return 0; };
  const platform::WindowId manager = platform::CreateWindow("TManagerMainForm", "MovraFax: Менеджер", idle);
  const platform::WindowId other = platform::CreateWindow("TManagerMainFormX", "MovraFax: Менеджер", idle);
  const platform::WindowId tooLong = platform::CreateWindow(longClass, "MovraFax: long", idle);
  ASSERT_NE(manager, 0u);
  struct Case {
    std::string className, prefix;
    TWindowId found;
  } cases[] = {
      {"TManagerMainForm", "MovraFax: ", manager},
      {"TManagerMainForm", "MovraFax: Менеджер", manager},
      {"TManagerMainForm", "movrafax: ", 0},  // caption differs in case only
      {"tmanagermainform", "MovraFax: ", 0},  // class differs in case only
      {"TManagerMainForm", "", 0},            // an empty prefix finds nothing
      {"TManagerMainFormX", "MovraFax", other},
      {longClass, "MovraFax", 0},             // longer than the system reads
  };
  for (const Case& c : cases) EXPECT_EQ(FindAppWindow(c.className, c.prefix), c.found) << c.className << "|" << c.prefix;
  EXPECT_EQ(FindAppWindows("TManagerMainForm", "MovraFax").size(), 1u);
  for (platform::WindowId w : {manager, other, tooLong}) platform::DestroyWindow(w);
}

TEST(FindAppWindow, PostToAppWindowsReachesEveryMatchingWindowOnce) {
  std::vector<std::pair<TWindowId, int64_t>> got;
  auto proc = [&](platform::WindowId w, uint32_t message, uint64_t wParam, int64_t lParam) -> int64_t {
    if (message == platform::WM_USER + 7) got.emplace_back(w, static_cast<int64_t>(wParam) * 1000 + lParam);
    return 0;
  };
  const platform::WindowId a = platform::CreateWindow("TKXForm1", "MovraFax: a", proc);
  const platform::WindowId b = platform::CreateWindow("TKXForm1", "MovraFax: b", proc);
  const platform::WindowId c = platform::CreateWindow("TKXForm1", "Other", proc);
  PostToAppWindows("TKXForm1", "MovraFax: ", platform::WM_USER + 7, 3, 42);
  int exitCode = 0;
  for (int i = 0; i < 50 && got.size() < 2; ++i) {
    platform::DispatchPendingMessages(&exitCode);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  platform::DispatchPendingMessages(&exitCode);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], std::make_pair(a, int64_t{3042}));
  EXPECT_EQ(got[1], std::make_pair(b, int64_t{3042}));
  for (platform::WindowId w : {a, b, c}) platform::DestroyWindow(w);
}

TEST(RunProgram, ErrorTextsFollowTheLowWordOfTheCode) {
  struct Case {
    int code;
    std::string text;
  } cases[] = {
      {2, "Файл \"/x/kxdrv32\" не найден"},
      {0x10002, "Файл \"/x/kxdrv32\" не найден"},
      {8, "Не хватает памяти для запуска файла \"/x/kxdrv32\""},
      {14, "Не хватает памяти для запуска файла \"/x/kxdrv32\""},
      {5, "Ошибка 5 при загрузке файла \"/x/kxdrv32\""},
  };
  for (const Case& c : cases) EXPECT_EQ(RunProgramErrorText(c.code, "\"/x/kxdrv32\"", true, nullptr), c.text) << c.code;
}

TEST(RunProgram, ProgramsStartFromArgumentVectorsAndFailuresCarryTheirText) {
  platform::testing::TempFolder folder;
  const std::string out = folder / "args.txt";
  const std::string script = folder / "show args";
  std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.out\"\n";
  chmod(script.c_str(), 0755);
  const std::string plain = folder / "plain.txt";
  std::ofstream(plain) << "not a program";

  std::string error = "untouched";
  // A quoted name is not quoted again; arguments pass as they are, nothing is expanded.
  EXPECT_EQ(RunProgramEx(QuotedProgramName(script), {"a b", "$HOME", "\"q\" ; rm"}, true, true, nullptr, &error), 0);
  EXPECT_EQ(error, "untouched");
  const std::string got =
      testing::WaitForOutput(script + ".out", [](const std::string& text) { return text.ends_with("rm\n"); });
  EXPECT_EQ(got, "a b\n$HOME\n\"q\" ; rm\n");

  EXPECT_EQ(RunProgramEx(folder / "missing", {}, false, true, nullptr, &error), 2);
  EXPECT_EQ(error, "Файл \"" + folder / "missing" + "\" не найден");
  EXPECT_EQ(RunProgramEx(plain, {}, false, true, nullptr, &error), 5);
  EXPECT_EQ(error, "Ошибка 5 при загрузке файла \"" + plain + "\"");
}

}  // namespace
}  // namespace kx
