/*
 * Checks how a modem port is opened, set up, signalled and closed, and which resultDetail each
 * failure leaves for the caller. Most tests open a fake link and then read back its settings,
 * signal lines and history, so they judge what reached the port and not what ctx believes.
 * ClearHistory is called after the preparation, which leaves only the steps under test to compare.
 * The last fixture repeats the basics on a pseudo-terminal with a simulated modem running in its
 * own thread.
 */
#include "kxdrv32/core/line_window.h"
#include "kxdrv32/core/modem/tests/modem_fixture.h"

#include "kxdrv32/core/settings/engine_settings.h"
#include "tools/modemsim/pty_modem.h"

namespace kxtest {
namespace {

using ModemPortTest = ModemTest;

// The lamps in the record mirror the signals, so DTR and RTS are checked on the link and in the
// record. Hardware flow control shows as ctsFlow, with XON/XOFF off in both directions.
TEST_F(ModemPortTest, OpensTheMappedPortRawWithTheLinesSpeedAndFlowControl) {
  StartBareLink();
  platform::SerialSettings s = link->Settings();
  EXPECT_EQ(s.speed, 19200u);
  EXPECT_TRUE(s.ctsFlow);
  EXPECT_FALSE(s.xonOutput);
  EXPECT_FALSE(s.xonInput);
  EXPECT_EQ(s.dataBits, 8);
  EXPECT_TRUE(link->Signals().dtr);
  EXPECT_TRUE(link->Signals().rts);
  EXPECT_EQ(record->lamps & (kLampDtr | kLampRts), kLampDtr | kLampRts);
  EXPECT_EQ(ctx->modem.resetString, "AT&F E0 V1 Q0 &D2 S0=0");
  EXPECT_TRUE(LogHas("COM3 (fake:COM3)"));
}

TEST_F(ModemPortTest, SoftwareFlowControlLeavesCtsOff) {
  // The setting has to be in place before StartBareLink, because opening the port is what applies
  // it.
  ctx->settings.effectiveFlowControl = 1;
  StartBareLink();
  EXPECT_FALSE(link->Settings().ctsFlow);
}

// A second open keeps the handle, as the single "open" in the history shows, but drops old input,
// so a late answer cannot be taken for the reply to the next command.
TEST_F(ModemPortTest, AnOpenPortIsReusedAndItsInputPurged) {
  StartBareLink();
  link->Deliver("stale");
  ASSERT_EQ(OpenModemPort(ctx, kComPort), kModemOk);
  EXPECT_EQ(link->InputQueued(), 0u);
  auto history = link->History();
  EXPECT_EQ(std::count(history.begin(), history.end(), "open"), 1);
}

TEST_F(ModemPortTest, APortThatCannotBeOpenedGivesDetail32) {
  EXPECT_EQ(OpenModemPort(ctx, 7), kPortOpenFailed);
  EXPECT_EQ(ctx->resultDetail, kDetailPortNotOpened);
  EXPECT_EQ(ctx->modem.port, nullptr);
}

TEST_F(ModemPortTest, TheLinesSettingsNameTheDeviceBehindItsComPort) {
  LineContext* line = FreshLine("[Modem1]\r\nCOMPort=6\r\nCOMDevice=/dev/ttyNoSuchModem\r\n");
  ReloadLineSettings(line);
  EXPECT_EQ(line->settings.comDevice, "/dev/ttyNoSuchModem");
  // From here on the fixture's ctx is the line built from this settings text, so the calls below
  // see its COM port 6 and device name.
  ctx = line;
  platform::SetComPortOpener({});
  EXPECT_EQ(OpenModemPort(ctx, ctx->settings.comPort), kPortOpenFailed);
  // The device is assigned to the COM port before the open is tried, so the assignment stands
  // although the open failed. It is shared by the whole process, hence the clearing at the end,
  // without which later tests would find it.
  EXPECT_EQ(platform::ComPortDevice(6), "/dev/ttyNoSuchModem");
  EXPECT_EQ(ctx->resultDetail, kDetailPortNotOpened);
  platform::ClearComPortDevices();
}

// The port was opened before its settings were refused, so a failed OpenModemPort can still leave
// a handle behind. The caller has to close the port after this failure too; a port that never
// opened leaves a null handle instead.
TEST_F(ModemPortTest, RefusedSettingsGiveDetail33AndKeepTheHandleForClosing) {
  link = std::make_shared<platform::FakeSerialLink>("fake:COM3");
  link->RefuseSettings(-EINVAL);
  EXPECT_EQ(OpenModemPort(ctx, kComPort), kPortOpenFailed);
  EXPECT_EQ(ctx->resultDetail, kDetailPortSettingsRejected);
  EXPECT_NE(ctx->modem.port, nullptr);
}

// Port number 0 selects the TAPI way of opening. With no hook installed for it, the open fails
// with a detail of its own and is not mistaken for a missing COM port.
TEST_F(ModemPortTest, ATapiLineWithoutTapiIsAbsent) {
  gModemCalls.openTapiPort = nullptr;
  EXPECT_EQ(OpenModemPort(ctx, 0), kPortOpenFailed);
  EXPECT_EQ(ctx->resultDetail, kDetailTapiLineAbsent);
}

// The port pointer stays null on the demo line, and a later speed change must still succeed
// without using it.
TEST_F(ModemPortTest, TheDemoLineOpensNothing) {
  ctx->demoJob = 1;
  EXPECT_EQ(OpenModemPort(ctx, kComPort), kModemOk);
  EXPECT_EQ(ctx->modem.port, nullptr);
  EXPECT_EQ(ModemSetPortSpeed(ctx, 115200, 0, 1), kModemOk);
}

struct SpeedCase {
  const char* name;
  int lock;
  int start;
  int requested;
  int cts;
  uint32_t speed;
  // Whether the second call did anything to the link; an unchanged setting should cost no access
  // to the port.
  bool applied;
};

void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }

class ModemSpeedTest : public ModemTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(ModemSpeedTest, SetsSpeedAndFlowControl) {
  const SpeedCase& c = GetParam();
  StartBareLink();
  // The starting speed is set while the lock is still off, so that the lock influences only the
  // call under test.
  ASSERT_EQ(ModemSetPortSpeed(ctx, c.start, 0, 1), kModemOk);
  ctx->modem.speedLock = c.lock;
  link->ClearHistory();
  EXPECT_EQ(ModemSetPortSpeed(ctx, c.requested, 0, c.cts), kModemOk);
  EXPECT_EQ(link->Settings().speed, c.speed);
  EXPECT_EQ(link->Settings().ctsFlow, c.cts != 0);
  EXPECT_EQ(!link->History().empty(), c.applied);
}

// The lock keeps the higher of the current and the requested speed. At 115200 a request for 19200
// changes nothing and is not applied, but with CTS switched off the port is written again, still
// at 115200. A request above the current speed passes, so 19200 rises to 230400.
INSTANTIATE_TEST_SUITE_P(
    Speeds, ModemSpeedTest,
    ::testing::Values(SpeedCase{"Raised", 0, 19200, 115200, 1, 115200, true},
                      SpeedCase{"Lowered", 0, 115200, 19200, 1, 19200, true},
                      SpeedCase{"Unchanged", 0, 57600, 57600, 1, 57600, false},
                      SpeedCase{"LockKeepsTheHigherSpeed", 1, 115200, 19200, 1, 115200, false},
                      SpeedCase{"LockStillChangesTheFlowBits", 1, 115200, 19200, 0, 115200, true},
                      SpeedCase{"LockLetsItRise", 1, 19200, 230400, 1, 230400, true},
                      SpeedCase{"Odd128000", 0, 19200, 128000, 1, 128000, true}));

// Refused settings are tried exactly once more, after both queues are purged. The second refusal
// returns 1 and leaves the reason in resultDetail.
TEST_F(ModemPortTest, SettingsRefusedTwiceGiveOneWithDetail33AfterAPurge) {
  StartBareLink();
  link->RefuseSettings(-EINVAL);
  link->ClearHistory();
  EXPECT_EQ(ModemSetPortSpeed(ctx, 57600, 0, 1), 1);
  EXPECT_EQ(ctx->resultDetail, kDetailPortSettingsRejected);
  EXPECT_EQ(link->History(), (std::vector<std::string>{"settings refused", "purge in out", "settings refused"}));
}

// The lamp changes together with the signal, and a code that names no signal returns false.
TEST_F(ModemPortTest, SignalsFollowTheLamps) {
  StartBareLink();
  EXPECT_TRUE(SetPortSignal(ctx, kClearDtr));
  EXPECT_FALSE(record->lamps & kLampDtr);
  EXPECT_FALSE(link->Signals().dtr);
  EXPECT_TRUE(SetPortSignal(ctx, kSetDtr));
  EXPECT_TRUE(record->lamps & kLampDtr);
  EXPECT_FALSE(SetPortSignal(ctx, 99));
}

// The order matters: the reset string contains &D2, which makes a modem hang up when DTR drops,
// and the signals can be changed only while the port is open. The pointer is cleared last, so the
// next open starts afresh.
TEST_F(ModemPortTest, ClosingDropsDtrAndRtsFirst) {
  StartBareLink();
  link->ClearHistory();
  CloseModemPort(ctx);
  EXPECT_EQ(link->History(), (std::vector<std::string>{"dtr off", "rts off", "close"}));
  EXPECT_EQ(ctx->modem.port, nullptr);
}

struct FullCloseCase {
  const char* line;
  bool full;
};

class PortNeedsFullCloseTest : public ModemTest, public ::testing::WithParamInterface<FullCloseCase> {};

TEST_P(PortNeedsFullCloseTest, NamesBothWords) {
  ctx->modem.tapiLineName = GetParam().line;
  EXPECT_EQ(PortNeedsFullClose(ctx), GetParam().full);
}

// Both words have to occur, in any case and with any separator: "KELTO-usb" matches, while a name
// with only one of them, or an empty name, does not.
INSTANTIATE_TEST_SUITE_P(Lines, PortNeedsFullCloseTest,
                         ::testing::Values(FullCloseCase{"Kelto USB Modem", true}, FullCloseCase{"KELTO-usb", true},
                                           FullCloseCase{"Kelto PCI Modem", false},
                                           FullCloseCase{"Generic USB Modem", false}, FullCloseCase{"", false}));

// The same layer on a pseudo-terminal, against the simulator's own thread and the wall clock.
class ModemPtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This fixture does not derive from ModemTest, so it puts the hooks back to their defaults
    // itself; those set by an earlier test would otherwise still be called.
    gModemCalls = ModemCalls{};
    ctx->settings.resetSpeed = 115200;
    ctx->settings.modemCmdPause = 20;
    std::string error;
    modem = modemsim::PtyModem::Start(*modemsim::BuiltInModel("class1"), &error);
    ASSERT_TRUE(modem) << error;
    ASSERT_EQ(platform::SetComPortDevice(4, modem->DevicePath()), 0);
    ASSERT_EQ(OpenModemPort(ctx.get(), 4), kModemOk);
  }
  // Members are destroyed in reverse order, the modem before ctx, so the port is closed here while
  // the far end still exists.
  void TearDown() override {
    CloseModemPort(ctx.get());
    platform::ClearComPortDevices();
  }
  std::unique_ptr<LineContext> ctx = std::make_unique<LineContext>();
  std::unique_ptr<modemsim::PtyModem> modem;
};

TEST_F(ModemPtyTest, CommandsGoOutAndAnswersComeBack) {
  // Echo goes off first, because ReadModemResponse returns the next line whatever it is, and with
  // echo on that would be ATI3 itself.
  EXPECT_EQ(ModemCommandOk(ctx.get(), "ATE0"), kModemOk);
  EXPECT_EQ(ModemCommand(ctx.get(), "ATI3"), kModemOk);
  EXPECT_EQ(ReadModemResponse(ctx.get(), 54), kModemOk);
  EXPECT_STREQ(ctx->modem.responseLine, "FAXLINK 336 CLASS 1 FAX MODEM V1.40");
  EXPECT_TRUE(modem->Sim().WaitForEntry('!', "speed 115200", 0));
}

TEST_F(ModemPtyTest, AModemThatVanishesIsAPortErrorNotATimeOut) {
  modem->Sim().Vanish(100);
  // 180 ticks are nearly ten seconds. The code must tell a dead port from a silent modem, and the
  // send afterwards has to fail in the same way.
  EXPECT_EQ(ReadModemResponse(ctx.get(), 180), kModemPortError);
  EXPECT_EQ(ModemSendCommand(ctx.get(), "AT"), kModemPortError);
}

}  // namespace
}  // namespace kxtest
