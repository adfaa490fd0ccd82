/*
 * Talks to a simulated modem through a numbered COM port instead of a device path. SetUp starts
 * the simulator, maps port 3 to its terminal and then opens port 3, each step resting on the one
 * before. Exchange sends one command over that port and gathers the answer.
 */
#include "platform/serial/com_ports.h"
#include "tools/modemsim/pty_modem.h"

#include <gtest/gtest.h>

#include <chrono>

namespace platform {
namespace {

class TtyPortModemTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        modem = modemsim::PtyModem::Start(*modemsim::BuiltInModel("rockwell-voice"), &error);
        ASSERT_TRUE(modem) << error;
        ASSERT_EQ(SetComPortDevice(3, modem->DevicePath()), 0);
        int rc = 0;
        port = OpenComPort(3, &rc);
        ASSERT_TRUE(port) << SerialErrorText(rc);
    }
    void TearDown() override { ClearComPortDevices(); }

    std::string Exchange(std::string_view command) {
        std::string line = std::string(command) + "\r";
        EXPECT_EQ(port->Write({reinterpret_cast<const uint8_t*>(line.data()), line.size()}, 2000), int(line.size()));
        std::string got;
        uint8_t buffer[512];
        // An answer may come in pieces, even split inside "OK\r\n", so all the text so far is
        // searched.
        while (got.find("OK\r\n") == std::string::npos && got.find("ERROR\r\n") == std::string::npos) {
            int n = port->Read(buffer, 5000);
            if (n <= 0) break;
            got.append(reinterpret_cast<char*>(buffer), size_t(n));
        }
        return got;
    }

    // Members are destroyed in reverse order, so the port closes before the simulator goes.
    std::unique_ptr<modemsim::PtyModem> modem;
    std::unique_ptr<SerialPort> port;
};

TEST_F(TtyPortModemTest, AModemAnswersThroughTheMappedComPort) {
    // Echo is still on when ATE0 arrives, so the command and its CR come back first.
    EXPECT_EQ(Exchange("ATE0"), "ATE0\r\r\nOK\r\n");
    EXPECT_EQ(Exchange("AT+FCLASS=?"), "\r\n0,1,2,2.0,8\r\n\r\nOK\r\n");
    EXPECT_EQ(modem->Sim().Commands(), (std::vector<std::string>{"ATE0", "AT+FCLASS=?"}));
}

TEST_F(TtyPortModemTest, AModemThatVanishesDuringAWaitEndsItWithAnError) {
    modem->Sim().Vanish(200);
    uint8_t buffer[16];
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port->Read(buffer, 20000), -EIO);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

}  // namespace
}  // namespace platform
