// The line's relay of its port to a program, against the simulated modem on a pseudo-terminal:
// the program is this test, through kxcore32's ModemOpen, whose engine start ends at once as a
// start that hands the port to the running engine does; the line that serves the block is this
// test's own, run on a thread of its own with the wall clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "kxcore32/kxcore32.h"
#include "kxdrv32/core/modem/modem_commands.h"
#include "kxdrv32/core/modem/modem_port.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/line_context.h"
#include "shared_records/line_record.h"
#include "kxdrv32/fax/port_relay.h"
#include "platform/serial/com_ports.h"
#include "platform/testing/test_env.h"
#include "tools/modemsim/pty_modem.h"

namespace {

using namespace std::chrono_literals;
using platform::testing::ScopedEnv;

constexpr int kPort = 6;

bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 20s) {
  return platform::testing::WaitFor(condition, limit);
}

// The block's flag word and the bytes its receive ring holds, as a third party sees them.
struct BlockView {
  bool exists = false;
  uint32_t flags = 0;
  size_t receiveUsed = 0;
};

BlockView LookAtBlock() {
  BlockView view;
  uint32_t mapping = 0;
  MMFossilBlock* block = nullptr;
  if (ModemOpenFossilFile(kPort, 0, &mapping, &block) != MODEM_OK) return view;
  view.exists = true;
  view.flags = std::atomic_ref<uint32_t>(block->flags).load();
  const uint32_t write = std::atomic_ref<uint32_t>(block->receiveWrite).load();
  const uint32_t read = std::atomic_ref<uint32_t>(block->receiveRead).load();
  view.receiveUsed = (write + MM_FOSSIL_RING_BYTES - read) % MM_FOSSIL_RING_BYTES;
  ModemCloseFossilFile(mapping);
  return view;
}

class PortRelayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The engine ModemOpen starts ends by itself at once, as one that hands the port over does.
    std::filesystem::create_symlink("/bin/true", programs_ / "kxdrv32");
    std::ofstream(registry_) << "[SOFTWARE\\Movra\\MovraFax]\nPath=" << programs_.path()
                             << "/\nDataPath=" << programs_.path() << "/\n";
    gModemCalls = ModemCalls{};
    gModemCalls.hangUp = [](LineContext*) { return 0; };
    ctx = context_.get();
    ctx->statusRecord = ctx->commandRecord = record_.get();
    ctx->settings.resetSpeed = 115200;
    ctx->settings.modemCmdPause = 20;
    std::string error;
    modem = modemsim::PtyModem::Start(*modemsim::BuiltInModel("class1"), &error);
    ASSERT_TRUE(modem) << error;
    ASSERT_EQ(platform::SetComPortDevice(kPort, modem->DevicePath()), 0);
    ASSERT_EQ(OpenModemPort(ctx, kPort), kModemOk);
  }
  void TearDown() override {
    if (handle) ModemClose(handle);
    if (relay.valid()) relay.wait_for(20s);
    if (opening.valid()) opening.wait_for(30s);
    CloseModemPort(ctx);
    platform::ClearComPortDevices();
    gModemCalls = ModemCalls{};
  }

  // The program asks for the port; the line serves the block once the program's bit is in it.
  void StartOpening() {
    opening = std::async(std::launch::async, [] {
      ModemHandle* h = nullptr;
      const int32_t result = ModemOpen(kPort, &h, 0);
      return std::pair{result, h};
    });
    ASSERT_TRUE(Eventually([] {
      const BlockView view = LookAtBlock();
      return view.exists && (view.flags & MM_FOSSIL_CLIENT);
    }));
    relay = std::async(std::launch::async, [this] { return fax::RunFossilMode(ctx); });
  }
  int32_t OpenResult() {
    if (opening.wait_for(30s) != std::future_status::ready) return -1;
    auto [result, h] = opening.get();
    handle = h;
    return result;
  }
  // The relay's result, -1000 when it did not end in time.
  int RelayResult() { return relay.wait_for(20s) == std::future_status::ready ? relay.get() : -1000; }

  void Write(std::string_view text) {
    ASSERT_EQ(ModemWrite(handle, reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()), 5000),
              MODEM_OK);
  }
  // What the program reads until `end` came (or the time is up).
  std::string ReadUntil(std::string_view end, size_t atLeast = 0) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while ((got.find(end) == std::string::npos || got.size() < atLeast) && std::chrono::steady_clock::now() < deadline) {
      uint8_t buffer[1024];
      int32_t count = 0;
      const int32_t r = ModemRead(handle, buffer, sizeof buffer, &count, 200);
      if (r == MODEM_OK) got.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(count));
      else if (r != MODEM_ERR_TIMEOUT) break;
    }
    return got;
  }

  platform::testing::IsolatedObjects objects_;
  platform::testing::TempFolder programs_;
  std::string registry_ = programs_ / "registry.ini";
  ScopedEnv registryFile_{"KX_REGISTRY_FILE", registry_};
  std::unique_ptr<LineRecord> record_ = std::make_unique<LineRecord>();
  std::unique_ptr<LineContext> context_ = std::make_unique<LineContext>();
  LineContext* ctx = nullptr;
  std::unique_ptr<modemsim::PtyModem> modem;
  std::future<std::pair<int32_t, ModemHandle*>> opening;
  std::future<int> relay;
  ModemHandle* handle = nullptr;
};

TEST_F(PortRelayTest, AProgramTalksToTheModemAndTheLineGetsThePortBackWithoutItsBytes) {
  StartOpening();
  ASSERT_EQ(OpenResult(), MODEM_OK);
  // The modem was set up for data before the program's first byte.
  const std::vector<std::string> setUp = modem->Sim().Commands();
  ASSERT_FALSE(setUp.empty());
  EXPECT_EQ(setUp.front(), "ATQ0V1E0&D2");

  Write("ATI3\r");
  const std::string answer = ReadUntil("OK\r\n");
  EXPECT_NE(answer.find("FAXLINK 336 CLASS 1 FAX MODEM V1.40"), std::string::npos) << answer;
  EXPECT_EQ(answer.find("ATQ0V1E0&D2"), std::string::npos) << "the set-up's answers are the line's";

  // The line serves one program at a time.
  uint32_t second = 0;
  EXPECT_EQ(fax::AttachFossilBlock(ctx, &second), MODEM_ERR_BUSY);
  EXPECT_EQ(FossilEngineAttach(kPort, &second, nullptr), MODEM_ERR_BUSY);

  // A question the program asks as it leaves: the modem's answer never reaches the line.
  Write("ATI0\r");
  ModemClose(handle);
  handle = nullptr;
  EXPECT_EQ(RelayResult(), 0);
  EXPECT_TRUE(modem->Sim().WaitForCommand("ATI0", 0)) << "what the program wrote before it left went out";
  EXPECT_EQ(LookAtBlock().flags, 0u) << "a program that left: no status event";
  EXPECT_EQ(ctx->resultDetail, 0);
  EXPECT_EQ(ReadModemResponse(ctx, 9), kModemTimeout) << ctx->modem.responseLine;

  // The line's own work goes on on the port.
  EXPECT_EQ(ModemCommandOk(ctx, "ATE0"), kModemOk);
}

TEST_F(PortRelayTest, ManyCommandsAtOnceGoOutInTurnsAndAFullRingKeepsTheRestInThePort) {
  StartOpening();
  ASSERT_EQ(OpenResult(), MODEM_OK);
  // More than one turn's bytes, written at once; the program reads nothing yet.
  constexpr int kCommands = 1500;
  std::string commands;
  for (int i = 0; i < kCommands; ++i) commands += "AT\r";
  Write(commands);
  ASSERT_TRUE(modem->Sim().WaitForCommand("AT", 30000, kCommands));
  // Every answer: 9000 bytes, more than the ring holds. The ring fills; the rest waits.
  ASSERT_TRUE(Eventually([] { return LookAtBlock().receiveUsed == MM_FOSSIL_RING_CAPACITY; }))
      << LookAtBlock().receiveUsed;
  std::string expected;
  for (int i = 0; i < kCommands; ++i) expected += "\r\nOK\r\n";
  const std::string answers = ReadUntil("OK\r\n", expected.size());
  EXPECT_EQ(answers.size(), expected.size());
  EXPECT_TRUE(answers == expected) << "nothing lost, nothing doubled";
}

TEST_F(PortRelayTest, AStopEndsTheRelayAndTellsTheProgram) {
  StartOpening();
  ASSERT_EQ(OpenResult(), MODEM_OK);
  ctx->requestWord = kRequestStopJob;
  EXPECT_EQ(RelayResult(), 1);
  EXPECT_EQ(ctx->resultDetail, fax::kRelayStopped);
  int32_t endCode = 0;
  EXPECT_EQ(ModemGetStatus(handle, &endCode), MODEM_STATUS_ENDED);
  EXPECT_EQ(endCode, fax::kRelayStopped);
  uint8_t byte = 'A';
  EXPECT_EQ(ModemWrite(handle, &byte, 1, 100), MODEM_ERR_NOT_READY);
  ctx->requestWord = kRequestNone;
}

TEST_F(PortRelayTest, ARefusedSetUpEndsTheProgramsOpenAtOnce) {
  ctx->settings.initString = "AT+NOSUCH";
  const auto start = std::chrono::steady_clock::now();
  StartOpening();
  EXPECT_EQ(RelayResult(), 1);
  EXPECT_EQ(ctx->resultDetail, kDetailInitStringRefused);
  EXPECT_EQ(OpenResult(), MODEM_ERR_TIMEOUT);
  EXPECT_EQ(handle, nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 15s) << "not the whole wait";
}

TEST_F(PortRelayTest, ALineWithoutAProgramHasNothingToServe) {
  ctx->resultDetail = 0;
  EXPECT_EQ(fax::RunFossilMode(ctx), 1);
  EXPECT_EQ(ctx->resultDetail, MODEM_ERR_ABSENT);
}

}  // namespace
