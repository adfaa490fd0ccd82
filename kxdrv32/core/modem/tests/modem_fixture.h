// Test support for the modem layer: a line whose COM port is a fake serial port with a simulated
// modem on it, everything on the test clock, so that a wait of many ticks costs no real time.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kxdrv32/core/line_context.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/modem/modem_commands.h"
#include "kxdrv32/core/modem/modem_port.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/tests/engine_fixture.h"
#include "platform/serial/com_ports.h"
#include "platform/serial/fake_serial.h"
#include "tools/modemsim/fake_modem.h"

namespace kxtest {

class ModemTest : public EngineTest {
 protected:
  static constexpr int kComPort = 3;

  void SetUp() override {
    EngineTest::SetUp();
    current_ = this;
    ctx = OneLine();
    ASSERT_EQ(AllocLogRing(ctx), 0);
    ctx->statusRecord = ctx->commandRecord = record.get();
    ctx->settings.resetSpeed = 19200;
    ctx->settings.effectiveFlowControl = 2;
    ctx->settings.modemCmdPause = 20;
    gModemCalls = ModemCalls{};
    gModemCalls.sleepMs = [](int ms) { current_->clock_.Advance(static_cast<uint32_t>(ms)); };
    gModemCalls.hangUp = [](LineContext*) {
      ++current_->hangUps;
      return 0;
    };
    platform::SetComPortOpener([this](int number, int* error) -> std::unique_ptr<platform::SerialPort> {
      if (number != kComPort || !link) {
        *error = -ENOENT;
        return nullptr;
      }
      return link->OpenPort(error);
    });
  }

  void TearDown() override {
    if (ctx) CloseModemPort(ctx);
    platform::SetComPortOpener({});
    gModemCalls = ModemCalls{};
    modem.reset();
    link.reset();
    current_ = nullptr;
    EngineTest::TearDown();
  }

  // A simulated modem of the given model on COM3, the port opened.
  void StartModem(std::string_view model = "rockwell-voice") {
    modem = std::make_unique<modemsim::FakeModem>(*modemsim::BuiltInModel(model), "fake:COM3");
    UseLink(modem->Link());
  }
  void StartModem(modemsim::Model model) {
    modem = std::make_unique<modemsim::FakeModem>(std::move(model), "fake:COM3");
    UseLink(modem->Link());
  }
  // A model of the given text; the test fails on a text that does not parse.
  static modemsim::Model ModelOf(std::string_view text) {
    std::string error;
    auto model = modemsim::ParseModel(text, &error);
    EXPECT_TRUE(model) << error;
    return model ? *model : modemsim::Model{};
  }
  // The commands the modem received, as typed.
  std::vector<std::string> Commands() { return Sim().Commands(); }
  bool Sent(std::string_view command) {
    auto c = Commands();
    return std::any_of(c.begin(), c.end(), [&](const std::string& l) { return l == command; });
  }
  // A bare fake port on COM3, fed by hand, the port opened.
  void StartBareLink() { UseLink(std::make_shared<platform::FakeSerialLink>("fake:COM3")); }

  void UseLink(std::shared_ptr<platform::FakeSerialLink> l) {
    link = std::move(l);
    link->SetClock(&linkClock);
    ASSERT_EQ(OpenModemPort(ctx, kComPort), kModemOk);
  }

  modemsim::ModemSim& Sim() { return modem->Sim(); }
  uint32_t NowMs() const { return clock_.tickCount(); }
  std::string Response() const { return ctx->modem.responseLine; }
  std::vector<std::string> Log() { return LogRingLines(ctx); }
  bool LogHas(std::string_view text) {
    auto lines = Log();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }

  std::unique_ptr<LineRecord> record = std::make_unique<LineRecord>();
  LineContext* ctx = nullptr;
  platform::FakeSerialTestClock linkClock{clock_};
  std::shared_ptr<platform::FakeSerialLink> link;
  std::unique_ptr<modemsim::FakeModem> modem;
  int hangUps = 0;

 private:
  static inline ModemTest* current_ = nullptr;
};

}  // namespace kxtest
