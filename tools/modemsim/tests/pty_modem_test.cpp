/*
 * Runs the simulator behind a terminal device and opens that device with the platform's serial
 * code, as a program would. The modem has to start first, because its device path is what the port
 * opens. No test clock is set here, so the tests wait for a text or a log entry with ample limits
 * instead of counting on exact moments.
 */
#include "tools/modemsim/pty_modem.h"

#include "platform/serial/serial_port.h"

#include <gtest/gtest.h>

namespace modemsim {
namespace {

// Reads until `text` has arrived or `timeoutMs` passed.
std::string ReadUntil(platform::SerialPort& port, std::string_view text, int timeoutMs) {
    std::string got;
    // Each round counts as 50 ms even if data came sooner, so the limit really caps the rounds:
    // 5000 allows 100 of them.
    for (int waited = 0; waited < timeoutMs && got.find(text) == std::string::npos; waited += 50) {
        uint8_t buffer[256];
        int n = port.Read(buffer, 50);
        // An error ends the wait with what has arrived so far, while a zero just starts another
        // round.
        if (n < 0) break;
        got.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
    }
    return got;
}

void Send(platform::SerialPort& port, std::string_view text) {
    ASSERT_EQ(port.Write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 2000),
              static_cast<int>(text.size()));
}

class PtyModemTest : public ::testing::Test {
protected:
    void Start(const char* model) {
        std::string error;
        modem = PtyModem::Start(*BuiltInModel(model), &error);
        ASSERT_TRUE(modem) << error;
        int rc = 0;
        port = platform::OpenSerialDevice(modem->DevicePath(), &rc);
        ASSERT_TRUE(port) << platform::SerialErrorText(rc);
    }
    std::unique_ptr<PtyModem> modem;
    // Declared after the modem, so the port is closed before the modem behind it is destroyed.
    std::unique_ptr<platform::SerialPort> port;
};

TEST_F(PtyModemTest, AnswersCommandsOnTheTerminal) {
    Start("class1");
    Send(*port, "ATE0\r");
    EXPECT_NE(ReadUntil(*port, "OK\r\n", 5000).find("OK"), std::string::npos);
    Send(*port, "ATI3\r");
    EXPECT_EQ(ReadUntil(*port, "OK\r\n", 5000), "\r\nFAXLINK 336 CLASS 1 FAX MODEM V1.40\r\n\r\nOK\r\n");
    EXPECT_EQ(modem->Sim().Commands(), (std::vector<std::string>{"ATE0", "ATI3"}));
}

TEST_F(PtyModemTest, SendsUnsolicitedLinesOnItsTimeline) {
    Start("class1");
    modem->Sim().SendLine("RING", 50);
    EXPECT_EQ(ReadUntil(*port, "RING\r\n", 5000), "\r\nRING\r\n");
}

TEST_F(PtyModemTest, HearsOnlyAtTheSpeedItIsLockedTo) {
    Start("class1");
    modem->Sim().LockSpeed(57600);
    Send(*port, "AT\r");
    // The port is not yet at the locked speed. Waiting for this entry makes sure the first AT is
    // judged before Configure changes the speed, or it might still be heard.
    ASSERT_TRUE(modem->Sim().WaitForEntry('!', "unheard", 5000));
    platform::SerialSettings settings;
    settings.speed = 57600;
    ASSERT_EQ(port->Configure(settings), 0);
    Send(*port, "AT\r");
    EXPECT_NE(ReadUntil(*port, "OK\r\n", 5000).find("OK"), std::string::npos);
    EXPECT_TRUE(modem->Sim().WaitForEntry('!', "speed 57600", 0));
}

TEST_F(PtyModemTest, AVanishedModemFailsThePort) {
    Start("class1");
    modem->Sim().Vanish();
    uint8_t buffer[16];
    int rc = 0;
    // The failure may take a moment to reach the port, so up to 100 reads of 50 ms wait for it,
    // and the first negative result ends the loop.
    for (int i = 0; i < 100 && rc >= 0; ++i) rc = port->Read(buffer, 50);
    EXPECT_EQ(rc, -EIO);
    EXPECT_TRUE(modem->Gone());
}

TEST_F(PtyModemTest, ThePortCanBeOpenedAgainAfterItIsClosed) {
    Start("class1");
    // The old port has to go first: a plain assignment would open the device again while the old
    // port still held it.
    port.reset();
    int rc = 0;
    port = platform::OpenSerialDevice(modem->DevicePath(), &rc);
    ASSERT_TRUE(port) << platform::SerialErrorText(rc);
    Send(*port, "AT\r");
    EXPECT_NE(ReadUntil(*port, "OK\r\n", 5000).find("OK"), std::string::npos);
}

}  // namespace
}  // namespace modemsim
