// The engine on a desktop with a display shows the Caller ID window when a call comes in: the
// simulated line's fax machine calls with its number between the first two rings, the engine
// finds the caller in a phone book and opens kxcommon's window, which another program finds by
// its class; the engine's log says whom it showed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "client/common/short_string.h"
#include "client/kxabon/book_files.h"
#include "shared_records/line_record.h"
#include "platform/ini/ini.h"
#include "platform/msg/msg.h"
#include "platform/process/process.h"
#include "platform/testing/test_env.h"
#include "tools/faxsim/faxsim_client.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::ScopedEnv;
using platform::testing::TempFolder;

platform::testing::IsolatedObjects gObjects;

// The phone book record, the simulated call and the log text looked for at the end share this
// number; the subscriber is found only if book and call agree.
constexpr const char* kCaller = "5557654";

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  return platform::testing::WaitFor(done, std::chrono::milliseconds(timeoutMs));
}

// Joins the files of the folder byte for byte, in no set order. With the error code a missing
// folder gives an empty text instead of an exception, so this can also be used in a failure
// message.
std::string AllLogs(const std::string& folder) {
  std::string text;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    std::ifstream in(entry.path(), std::ios::binary);
    text += std::string(std::istreambuf_iterator<char>(in), {});
  }
  return text;
}

// Everything the engine reads, from the registry file to the phone book, is written before it
// starts, and the caller is already on the line by then. The logs are searched only after the
// engine has been told to end.
TEST(CallerIdWindowLine, DesktopEngineShowsTheCallersNumberAndSubscriberOnAnIncomingCall) {
  TempFolder top;
  // The closing slash matters: the paths below are made by appending to this string directly.
  const std::string data = top / "data/";
  const std::string line = top / "line";
  fs::create_directories(data + "PhoneBooks");
  const std::string registry = top / "registry.ini";
  platform::IniFile keys(registry);
  ASSERT_TRUE(keys.WriteString("SOFTWARE\\Movra\\MovraFax", "Path", std::string(KX_PROGRAM_DIR) + "/"));
  ASSERT_TRUE(keys.WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", data));
  // These three are named objects so that they last until the test ends, through the engine's
  // whole run.
  ScopedEnv registryFile("KX_REGISTRY_FILE", registry);
  ScopedEnv display("DISPLAY", ":kx-test-none");
  // Qt's offscreen platform makes windows without a display server, so DISPLAY need not name one
  // that exists.
  ScopedEnv qpa("QT_QPA_PLATFORM", "offscreen");

  platform::IniFile settings(data + "movrafax.ini");
  int code = 0;
  ASSERT_TRUE(settings.Update(
      [&](platform::IniEditor& e) {
        e.WriteString("Modem1", "COMPort", "9");
        // The caller gets the same path as --link, which is where the two processes meet.
        e.WriteString("Modem1", "COMDevice", line);
        e.WriteString("Modem1", "Protocol", "1");
        e.WriteString("MovraDrv1", "pCID", "1");
        e.WriteString("Receive1", "AutoReceive", "1");
        // The number comes between the first two rings, so a count of three leaves room for it and
        // stays below the six the caller is started with.
        e.WriteString("Receive1", "Rings", "3");
        e.WriteString("Receive1", "RecPath", data + "In/");
        e.WriteString("Voice1", "AnswerMode", "96");
        e.WriteString("Voice1", "ShowAonPanel", "1");
        e.WriteString("History", "ShowAonInt", "120");
      },
      &code));
  // The caller is a subscriber of a phone book.
  kx::TBookPlace place;
  // CreateNewBook takes the data folder and a bare file name, while WriteBookRecord below takes
  // the full path under PhoneBooks; both must lead to the same book.
  place.dataPath = data;
  ASSERT_TRUE(kx::CreateNewBook("clients.bkx", false, place));
  TAbonRecord record{};
  kx::SetShortString(record.LastName, "Petrov");
  kx::SetShortString(record.Phone, kCaller);
  ASSERT_GE(kx::WriteBookRecord(record, data + "PhoneBooks/clients.bkx", -1, 2), 1);

  const std::string page = top / "page.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(page, 1, 100));
  faxsim::BenchProcess calling;
  std::string error;
  ASSERT_TRUE(calling.Start({"--mode", "call", "--tx", page, "--model", "class1-cid", "--caller-id", kCaller,
                             "--link", line, "--rings", "6", "--timeout", "120"},
                            &error))
      << error;

  platform::Process engine;
  ASSERT_EQ(engine.Start({KX_ENGINE}), 0);
  platform::WindowId window = 0;
  EXPECT_TRUE(WaitFor(
      [&] {
        // The wait also ends when the engine stops running, so an early exit does not cost the
        // full 90 seconds. The window is then still 0, and the assertion after the wait fails with
        // the logs.
        window = platform::FindWindow("TKXAonDialog");
        return window != 0 || !engine.Running();
      },
      90000));
  ASSERT_NE(window, 0u) << AllLogs(data + "Logs");
  EXPECT_EQ(platform::GetWindowText(window), "Вам звонит...");
  ASSERT_EQ(SendCommandText(1, false, "/e"), CommandSendResult::kSent);
  int exitCode = -1;
  // The engine has 30 seconds to end by itself after the command; End is called only if it has
  // not.
  if (!engine.Wait(30000, &exitCode)) engine.End(3000);
  calling.Kill();
  // The engine's line log, written out as it ends.
  const std::string logs = AllLogs(data + "Logs");
  EXPECT_NE(logs.find(std::string("Start AONDlgShowEx: [") + kCaller + "]"), std::string::npos) << logs;
  EXPECT_NE(logs.find("Full SearchAbonent result=10"), std::string::npos) << logs;
  // Empty logs would pass this search and the next one; the two above, which need text to be
  // found, rule that out.
  EXPECT_EQ(logs.find("AONDlgShowEx: no such export"), std::string::npos);
  EXPECT_EQ(logs.find("Not available"), std::string::npos) << logs;

}

}  // namespace
