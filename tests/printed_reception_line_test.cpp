// A fax received on the simulated line with printing on reception set reaches the printer: the
// engine's session end (or, with quick printing, each page as it comes) hands the fax to the print
// program, which prints it on the settings' printer of a private CUPS and empties the Spool folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "client/common/tests/private_cups.h"
#include "client/common/tests/tool_output.h"
#include "platform/process/process.h"
#include "platform/testing/test_env.h"
#include "tests/engine_data_folder.h"
#include "tools/faxsim/faxsim_client.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::ScopedEnv;
using platform::testing::TempFolder;
using platform::testing::WaitFor;
using namespace std::chrono_literals;

platform::testing::IsolatedObjects gObjects;

bool SpoolEmpty(const std::string& spool) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(spool, error))
    if (entry.path().extension() == ".kxp") return false;
  return true;
}

// A message rule's printing goes the same way, to the rule's printer.
TEST(PrintedReceptionLine, AReceivedFaxIsPrintedOnTheSettingsPrinterWholeOrPageByPage) {
  struct {
    const char* quickPrint;
    const char* queue;
    int lastJobPages;
    const char* logged;
    const char* autoRecPrint;
    const char* printTo;
    const char* rules;  // the message rules, when the rule prints
  } cases[] = {{"0", "Office", 2, "f0000001.tif (all pages) printed on Office", "1", "Office", nullptr},
               {"1", "Quick", 1, "f0000001.tif (page 2) printed on Quick", "1", "Quick", nullptr},
               {"0", "Rule", 2, "f0000001.tif (all pages) printed on Rule", "0", "Elsewhere",
                "[FILTER1]\r\nSource=LastSession\r\nMsgType=fax\r\nPhone=All\r\nFaxID=All\r\nUserIdentif=All\r\n"
                "Target=Print\r\nTargetPrinter=Rule\r\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.queue);
    TempFolder top;
    const std::string data = top / "data/";
    const std::string in = data + "In/";
    const std::string line = top / "line";
    fs::create_directories(in);
    // The main program's first start makes the data folder's folders.
    fs::create_directories(data + "Spool");
    if (c.rules) {
      fs::create_directories(data + "Service");
      std::ofstream(data + "Service/incalls.kxt", std::ios::binary) << c.rules;
    }
    const std::string registry = top / "registry.ini";
    ASSERT_TRUE(kxtest::WriteSuiteRegistry(registry, data));
    ScopedEnv registryFile("KX_REGISTRY_FILE", registry);
    ScopedEnv display("DISPLAY", std::nullopt);
    ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    ScopedEnv qpa("QT_QPA_PLATFORM", "offscreen");
    kx::testing::TPrivateCups cups(top.path());
    ASSERT_TRUE(cups.Running()) << cups.Log();
    const std::string out = cups.AddFileQueue(c.queue);
    ASSERT_TRUE(kxtest::WriteLineSettings(data, line,
                                          {{"Receive1", "AutoReceive", "1"},
                                           {"Receive1", "Rings", "1"},
                                           {"EMail", "EMailOption", c.rules ? "2" : "0"},
                                           {"Print", "AutoRecPrint", c.autoRecPrint},
                                           {"Print", "QuickPrint", c.quickPrint},
                                           {"Print", "PrintTo", c.printTo}}));

    const std::string pages = top / "pages.tif";
    ASSERT_TRUE(faxsim::WriteTestPages(pages, 2, 800));
    faxsim::BenchProcess calling;
    std::string error;
    ASSERT_TRUE(calling.Start({"--mode", "call", "--tx", pages, "--link", line, "--rings", "4", "--speed", "2",
                               "--timeout", "120"},
                              &error))
        << error;
    platform::Process engine;
    ASSERT_EQ(engine.Start({KX_ENGINE}), 0);
    // kxprint.log is one of the logs.
    const bool printed = WaitFor(
        [&] { return kxtest::EngineLogs(data).find(c.logged) != std::string::npos || !engine.Running(); }, 150s);
    engine.End(20000);
    ASSERT_TRUE(printed) << kxtest::EngineLogs(data);
    EXPECT_TRUE(WaitFor([&] { return SpoolEmpty(data + "Spool"); }, 30s)) << kxtest::EngineLogs(data);
    EXPECT_TRUE(cups.Idle()) << cups.Log();
    ASSERT_TRUE(WaitFor([&] { return fs::exists(out) && fs::file_size(out) > 0; }, 30s)) << cups.Log();
    EXPECT_EQ(kx::testing::PdfPageCount(out), c.lastJobPages);
    EXPECT_EQ(kxtest::EngineLogs(data).find("is dropped"), std::string::npos) << kxtest::EngineLogs(data);
  }
}

}  // namespace
