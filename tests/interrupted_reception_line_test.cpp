// The engine is killed while the third page of a fax comes in: the received file keeps the two
// pages that came whole, and the session's log holds what happened up to the kill. The engine
// started again writes the reception's record, so that the message appears.
#include <gtest/gtest.h>
#include <signal.h>
#include <tiffio.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "client/common/log_book_file.h"
#include "client/common/short_string.h"
#include "shared_records/line_record.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"
#include "platform/process/process.h"
#include "platform/testing/test_env.h"
#include "tools/faxsim/faxsim_client.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::ScopedEnv;
using platform::testing::TempFolder;
using platform::testing::WaitFor;
using namespace std::chrono_literals;

platform::testing::IsolatedObjects gObjects;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The pages of a TIFF file that is still being written; 0 while it cannot be read.
int TiffPages(const std::string& path) {
  TIFFSetErrorHandler(nullptr);
  TIFFSetWarningHandler(nullptr);
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return 0;
  const int pages = TIFFNumberOfDirectories(tif);
  TIFFClose(tif);
  return pages;
}

std::vector<TLogRecord> Records(const std::string& data) {
  kx::TLogBookImage image;
  if (!kx::ReadLogBook(data + "Service/logbook.mlg", image)) return {};
  return image.records;
}

TEST(InterruptedReceptionLine, AReceptionCutOffByAKilledEngineGetsItsRecordAtTheNextStart) {
  TempFolder top;
  const std::string data = top / "data/";
  const std::string in = data + "In/";
  const std::string line = top / "line";
  fs::create_directories(in);
  const std::string registry = top / "registry.ini";
  platform::IniFile keys(registry);
  ASSERT_TRUE(keys.WriteString("SOFTWARE\\Movra\\MovraFax", "Path", std::string(KX_PROGRAM_DIR) + "/"));
  ASSERT_TRUE(keys.WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", data));
  ScopedEnv registryFile("KX_REGISTRY_FILE", registry);
  ScopedEnv display("DISPLAY", std::nullopt);
  ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
  ScopedEnv qpa("QT_QPA_PLATFORM", "offscreen");
  platform::IniFile settings(data + "movrafax.ini");
  ASSERT_TRUE(settings.Update([&](platform::IniEditor& e) {
    e.WriteString("Modem1", "COMPort", "9");
    e.WriteString("Modem1", "COMDevice", line);
    e.WriteString("Modem1", "Protocol", "1");
    e.WriteString("Receive1", "AutoReceive", "1");
    e.WriteString("Receive1", "Rings", "1");
    e.WriteString("Receive1", "RecPath", in);
  }));

  // Three fine pages, each a second or two on the line.
  const std::string pages = top / "pages.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(pages, 3, 800));
  faxsim::BenchProcess calling;
  std::string error;
  ASSERT_TRUE(calling.Start({"--mode", "call", "--tx", pages, "--link", line, "--rings", "4", "--speed", "2", "--timeout", "120"},
                            &error))
      << error;

  platform::Process engine;
  ASSERT_EQ(engine.Start({KX_ENGINE}), 0);
  const std::string received = in + "f0000001.tif";
  const bool thirdPage = WaitFor([&] { return TiffPages(received) == 2 || !engine.Running(); }, 120s);
  ASSERT_TRUE(thirdPage && engine.Running()) << "no second page came";
  ASSERT_EQ(kill(engine.pid(), SIGKILL), 0);
  engine.Wait(10000);
  calling.Kill();

  EXPECT_EQ(TiffPages(received), 2);
  EXPECT_TRUE(Records(data).empty());
  // The killed session's log is in the file up to the end.
  const std::string log = platform::Cp1251ToUtf8(ReadAll(data + "Logs/PROTCOM9.TXT"));
  EXPECT_NE(log.find("f0000001.tif"), std::string::npos) << log;

  // A modem on the line again, for the engine to take up.
  faxsim::BenchProcess answering;
  ASSERT_TRUE(answering.Start({"--mode", "answer", "--link", line, "--timeout", "60"}, &error)) << error;
  platform::Process again;
  ASSERT_EQ(again.Start({KX_ENGINE}), 0);
  EXPECT_TRUE(WaitFor([&] { return !Records(data).empty() || !again.Running(); }, 60s));
  // Killed, not ended: an end while the line's wait is still starting records the broken wait.
  kill(again.pid(), SIGKILL);
  again.Wait(10000);

  const std::vector<TLogRecord> records = Records(data);
  ASSERT_EQ(records.size(), 1u);
  const TLogRecord& r = records[0];
  EXPECT_EQ(platform::Cp1251ToUtf8(kx::FieldText(r.FileName)), received);
  EXPECT_EQ(r.Result, 20);
  EXPECT_EQ(r.Pages, 2);
  EXPECT_FALSE(r.Flags & kLogFlagOutgoing);
  EXPECT_TRUE(r.Flags & kLogFlagNew);
  EXPECT_EQ(TiffPages(received), 2);
}

}  // namespace
