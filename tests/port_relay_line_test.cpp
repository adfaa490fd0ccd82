// The engine lends its line's modem to another program: the program opens the port through
// kxcore32's ModemOpen while the desktop engine runs the line (the engine start it makes hands the
// port to the running engine), talks AT to the simulated modem and leaves, or is killed while it
// holds the port; the engine then sends a fax on the same line to a fax machine on faxsim.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kxcore32/kxcore32.h"
#include "shared_records/line_record.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"
#include "platform/process/process.h"
#include "platform/shm/shared_memory.h"
#include "platform/testing/test_env.h"
#include "tests/engine_data_folder.h"
#include "tools/faxsim/faxsim_client.h"
#include "tools/modemsim/pty_modem.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::ScopedEnv;
using platform::testing::TempFolder;

platform::testing::IsolatedObjects gObjects;

// The line's COM port: the program names the port, the engine's command the line of that number.
constexpr int kPort = 1;

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  return platform::testing::WaitFor(done, std::chrono::milliseconds(timeoutMs));
}

class PortRelayLine : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Data() + "In");
    platform::IniFile keys(top_ / "registry.ini");
    ASSERT_TRUE(keys.WriteString("SOFTWARE\\Movra\\MovraFax", "Path", std::string(KX_PROGRAM_DIR) + "/"));
    ASSERT_TRUE(keys.WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", Data()));
    platform::IniFile settings(Data() + "movrafax.ini");
    int code = 0;
    ASSERT_TRUE(settings.Update(
        [&](platform::IniEditor& e) {
          e.WriteString("Modem1", "COMPort", std::to_string(kPort));
          e.WriteString("Modem1", "COMDevice", Line());
          e.WriteString("Modem1", "Protocol", "1");
          e.WriteString("MovraDrv1", "FullProtocol", "1");
          e.WriteString("Receive1", "AutoReceive", "0");
          e.WriteString("Receive1", "RecPath", Data() + "In/");
        },
        &code));
    std::string error;
    modem_ = modemsim::PtyModem::Start(*modemsim::BuiltInModel("class1"), &error);
    ASSERT_TRUE(modem_) << error;
    fs::create_symlink(modem_->DevicePath(), Line());
  }
  void TearDown() override {
    if (client_.Running()) client_.End(1000);
    if (engine_.Running()) {
      SendCommandText(1, false, "/e");
      if (!engine_.Wait(30000)) engine_.End(3000);
    }
    bench_.Kill();
  }

  std::string Data() const { return top_ / "data/"; }
  std::string Line() const { return top_ / "line"; }
  std::string ClientLog() const { return top_ / "client.log"; }

  void StartEngine() {
    ASSERT_EQ(engine_.Start({KX_ENGINE}), 0);
    // The engine runs the line once its record is there.
    platform::SharedMemory record;
    ASSERT_TRUE(WaitFor([&] { return record.Open(LineRecordName(1, false)) || !engine_.Running(); }, 60000));
    ASSERT_TRUE(engine_.Running()) << Logs();
  }
  void StartClient(const std::vector<std::string>& steps) {
    std::vector<std::string> argv{KX_RELAY_CLIENT, std::to_string(kPort), ClientLog()};
    argv.insert(argv.end(), steps.begin(), steps.end());
    ASSERT_EQ(client_.Start(argv), 0);
  }
  std::vector<std::string> ClientLines() const {
    std::vector<std::string> lines;
    std::ifstream in(ClientLog());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  bool ClientLogged(const std::string& line) const {
    for (const std::string& l : ClientLines())
      if (l == line) return true;
    return false;
  }
  std::string ClientText() const {
    std::string text;
    for (const std::string& l : ClientLines()) text += l + "\n";
    return text;
  }
  // The port's block as a third party sees it: its flag word, or -1 when there is none (the block
  // goes with the last side that mapped it).
  static int64_t BlockFlags() {
    uint32_t mapping = 0;
    MMFossilBlock* block = nullptr;
    if (ModemOpenFossilFile(kPort, 0, &mapping, &block) != MODEM_OK) return -1;
    const uint32_t flags = std::atomic_ref<uint32_t>(block->flags).load();
    ModemCloseFossilFile(mapping);
    return flags;
  }

  // The modem is taken off the line and a fax machine put on it; the engine sends it a page.
  void SendAFaxOnTheSameLine() {
    modem_->Stop();
    fs::remove(Line());
    const std::string document = top_ / "document.tif";
    ASSERT_TRUE(faxsim::WriteTestPages(document, 1, 100));
    std::string error;
    ASSERT_TRUE(bench_.Start({"--mode", "answer", "--link", Line(), "--rx", top_ / "remote.tif", "--timeout", "150"},
                             &error))
        << error;
    ASSERT_EQ(SendCommandText(1, false, "/s:" + document + " /t:5551234"), CommandSendResult::kSent);
    std::optional<faxsim::RemoteResult> remote = bench_.WaitResult(150000);
    ASSERT_TRUE(remote) << Logs();
    EXPECT_EQ(remote->Number("pages_rx"), 1) << Logs();
  }

  std::string Logs() const { return kxtest::EngineLogs(Data()); }
  // The engine writes a session's lines to its log as the session ends, which may come after the
  // remote's result.
  bool LogsShow(const std::string& text) const {
    return WaitFor([&] { return Logs().find(text) != std::string::npos; }, 10000);
  }

  TempFolder top_;
  ScopedEnv registry_{"KX_REGISTRY_FILE", top_ / "registry.ini"};
  ScopedEnv display_{"DISPLAY", ":kx-test-none"};
  ScopedEnv qpa_{"QT_QPA_PLATFORM", "offscreen"};
  std::unique_ptr<modemsim::PtyModem> modem_;
  platform::Process engine_;
  platform::Process client_;
  faxsim::BenchProcess bench_;
};

TEST_F(PortRelayLine, AProgramTalksAtToTheLinesModemAndLeavesThenTheEngineSendsAFax) {
  StartEngine();
  StartClient({"at:ATI3", "at:AT+FCLASS=?"});
  int exitCode = -1;
  ASSERT_TRUE(client_.Wait(60000, &exitCode)) << ClientText() << Logs();
  EXPECT_EQ(exitCode, 0) << ClientText();
  const std::vector<std::string> lines = ClientLines();
  ASSERT_EQ(lines.size(), 4u) << ClientText() << Logs();
  EXPECT_EQ(lines[0], "open 0");
  EXPECT_EQ(lines[1], "answer \\r\\nFAXLINK 336 CLASS 1 FAX MODEM V1.40\\r\\n\\r\\nOK\\r\\n");
  EXPECT_EQ(lines[2], "answer \\r\\n0,1\\r\\n\\r\\nOK\\r\\n");
  EXPECT_EQ(lines[3], "closed");

  // The modem heard the engine's data set-up, then the program.
  const std::vector<std::string> commands = modem_->Sim().Commands();
  const auto at = [&](const std::string& c) { return std::find(commands.begin(), commands.end(), c); };
  ASSERT_NE(at("ATQ0V1E0&D2"), commands.end());
  ASSERT_NE(at("ATI3"), commands.end());
  EXPECT_LT(at("ATQ0V1E0&D2"), at("ATI3"));
  EXPECT_NE(at("AT+FCLASS=?"), commands.end());
  // The engine left the block as a program that left finds it.
  EXPECT_TRUE(WaitFor([] { return BlockFlags() <= 0; }, 10000)) << BlockFlags();

  SendAFaxOnTheSameLine();
  EXPECT_TRUE(LogsShow("$ FossilMode $")) << Logs();
  EXPECT_TRUE(LogsShow("The program left the port")) << Logs();
}

TEST_F(PortRelayLine, AProgramKilledWhileItHoldsThePortReleasesItAndTheNextSessionWorks) {
  StartEngine();
  StartClient({"at:ATI3", "hold"});
  ASSERT_TRUE(WaitFor([&] { return ClientLogged("holding") || !client_.Running(); }, 60000)) << Logs();
  ASSERT_TRUE(ClientLogged("holding")) << ClientText() << Logs();
  EXPECT_NE(ClientText().find("FAXLINK 336"), std::string::npos) << ClientText();
  EXPECT_EQ(BlockFlags() & (MM_FOSSIL_CLIENT | MM_FOSSIL_ENGINE_ATTACHED | MM_FOSSIL_ENGINE_READY),
            MM_FOSSIL_CLIENT | MM_FOSSIL_ENGINE_ATTACHED | MM_FOSSIL_ENGINE_READY);

  // Killed: its bit stays in the block, but the relay sees that nobody holds the port any more.
  kill(client_.pid(), SIGKILL);
  ASSERT_TRUE(client_.Wait(10000));
  ASSERT_TRUE(WaitFor(
      [] {
        const int64_t flags = BlockFlags();
        return flags < 0 || (flags & (MM_FOSSIL_ENGINE_ATTACHED | MM_FOSSIL_ENGINE_READY | MM_FOSSIL_ENGINE_ENDED)) == 0;
      },
      10000))
      << BlockFlags();

  SendAFaxOnTheSameLine();
  EXPECT_TRUE(LogsShow("The program left the port")) << Logs();
}

}  // namespace
