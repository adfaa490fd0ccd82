/*
 * Drives a FakeModem through the serial port its link hands out, so what is checked is the way
 * from port calls to the simulator and back. The fixture gives the link its clock before it opens
 * the port, then turns the echo off so that later reads hold only what the modem itself says.
 * Commands go in as written bytes, while Sim() arranges dial results, rings and faults and shows
 * the state that was reached.
 */
#include "tools/modemsim/fake_modem.h"

#include <gtest/gtest.h>

namespace modemsim {
namespace {

// A clock that jumps: a wait of the port costs no wall time.
class JumpingClock : public platform::FakeSerialClock {
public:
    int64_t NowMs() override { return now; }
    // The later of the two times wins, so a wait for a moment already past cannot turn the clock
    // back.
    void AdvanceTo(int64_t ms) override { now = std::max(now, ms); }
    int64_t now = 0;
};

std::string ReadFor(platform::SerialPort& port, int ms) {
    std::string got;
    uint8_t buffer[256];
    // A zero, when a wait brings nothing, and a negative error both end the loop, so a caller sees
    // an error only as missing text.
    for (int n; (n = port.Read(buffer, ms)) > 0;) got.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
    return got;
}

void Send(platform::SerialPort& port, std::string_view text) {
    ASSERT_EQ(port.Write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 1000),
              static_cast<int>(text.size()));
}

class FakeModemTest : public ::testing::Test {
protected:
    void SetUp() override {
        modem.Link()->SetClock(&clock);
        int rc = 0;
        port = modem.Link()->OpenPort(&rc);
        ASSERT_TRUE(port);
        Send(*port, "ATE0\r");
        // Echo is still on while this line is typed, so its text and CR come back before the
        // framed OK.
        ASSERT_EQ(ReadFor(*port, 10), "ATE0\r\r\nOK\r\n");
    }
    JumpingClock clock;
    // Members are destroyed in reverse order: the port first, then the modem, then the clock whose
    // address the link holds.
    FakeModem modem{*BuiltInModel("rockwell-voice"), "fake:COM3"};
    std::unique_ptr<platform::SerialPort> port;
};

TEST_F(FakeModemTest, ADtrDropEndsTheCall) {
    modem.Sim().SetDialResult("CONNECT 33600");
    Send(*port, "ATD5551234\r");
    EXPECT_EQ(ReadFor(*port, 10), "\r\nCONNECT 33600\r\n");
    uint32_t lines = 0;
    ASSERT_EQ(port->ModemLines(&lines), 0);
    EXPECT_TRUE(lines & platform::kSerialDcd);
    ASSERT_EQ(port->SetDtr(false), 0);
    EXPECT_EQ(ReadFor(*port, 10), "\r\nOK\r\n");
    ASSERT_EQ(port->ModemLines(&lines), 0);
    EXPECT_FALSE(lines & platform::kSerialDcd);
    EXPECT_FALSE(modem.Sim().Connected());
}

TEST_F(FakeModemTest, RingsReachTheRingLineOnTheLinksClock) {
    RingPlan plan;
    plan.rings = 3;
    plan.intervalMs = 6000;
    plan.firstAfterMs = 100;
    modem.Sim().Ring(plan);
    uint32_t lines = 0;
    int changes = 0;
    while (port->WaitModemLines(platform::kSerialRing, 20000, &lines) == 1) ++changes;
    EXPECT_EQ(changes, 6);  // three rings, each on and off
    // The first ring is due at 100 ms and the third two intervals later, at 100 + 2 * 6000 =
    // 12100.
    EXPECT_GE(clock.now, 12000);
    // The ring texts piled up while only the lines were watched, so a read that does not wait gets
    // all three.
    EXPECT_EQ(ReadFor(*port, 0), "\r\nRING\r\n\r\nRING\r\n\r\nRING\r\n");
}

TEST_F(FakeModemTest, ABreakAndTheSpeedReachTheModem) {
    ASSERT_EQ(port->SetBreak(true), 0);
    ASSERT_EQ(port->SetBreak(false), 0);
    platform::SerialSettings settings;
    settings.speed = 115200;
    ASSERT_EQ(port->Configure(settings), 0);
    EXPECT_TRUE(modem.Sim().WaitForEntry('!', "break on", 0));
    EXPECT_TRUE(modem.Sim().WaitForEntry('!', "break off", 0));
    EXPECT_TRUE(modem.Sim().WaitForEntry('!', "speed 115200", 0));
}

TEST_F(FakeModemTest, AVanishedModemFailsEveryCall) {
    modem.Sim().Vanish(100);
    uint8_t buffer[8];
    EXPECT_EQ(port->Read(buffer, 1000), -EIO);
    EXPECT_EQ(port->SetDtr(true), -EIO);
    uint32_t lines = 0;
    EXPECT_EQ(port->ModemLines(&lines), -EIO);
}

TEST_F(FakeModemTest, ClosingThePortDropsDtr) {
    modem.Sim().SetDialResult("CONNECT");
    Send(*port, "ATD1\r");
    ReadFor(*port, 10);
    // Destroying the port is what closes it; the modem lives on and can still be asked for its
    // state.
    port.reset();
    EXPECT_FALSE(modem.Sim().Connected());
}

}  // namespace
}  // namespace modemsim
