#include "platform/serial/com_ports.h"
#include "platform/serial/fake_serial.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace platform {
namespace {

class ComPortsTest : public ::testing::Test {
protected:
    void TearDown() override {
        ClearComPortDevices();
        SetComPortOpener({});
    }
};

TEST_F(ComPortsTest, AnUnsetNumberIsTheBuiltInSerialPort) {
    EXPECT_EQ(ComPortDevice(1), "/dev/ttyS0");
    EXPECT_EQ(ComPortDevice(4), "/dev/ttyS3");
    EXPECT_EQ(ComPortDevice(0), "");
    EXPECT_EQ(ComPortDevice(kMaxComPort + 1), "");
}

TEST_F(ComPortsTest, TheSettingsMapANumberToADevice) {
    EXPECT_EQ(SetComPortDevice(3, "/dev/ttyACM0"), 0);
    EXPECT_EQ(SetComPortDevice(7, "/dev/ttyUSB1"), 0);
    EXPECT_EQ(ComPortDevice(3), "/dev/ttyACM0");
    ASSERT_EQ(ComPortDevices().size(), 2u);
    EXPECT_EQ(ComPortDevices()[1].number, 7);
    EXPECT_EQ(SetComPortDevice(3, ""), 0);
    EXPECT_EQ(ComPortDevice(3), "/dev/ttyS2");
}

TEST_F(ComPortsTest, RefusesBadNumbersAndRelativeDevices) {
    EXPECT_EQ(SetComPortDevice(0, "/dev/ttyS0"), -EINVAL);
    EXPECT_EQ(SetComPortDevice(kMaxComPort + 1, "/dev/ttyS0"), -EINVAL);
    EXPECT_EQ(SetComPortDevice(2, "ttyS1"), -EINVAL);
    EXPECT_EQ(SetComPortDevice(2, "../../etc/passwd"), -EINVAL);
    int rc = 0;
    EXPECT_FALSE(OpenComPort(0, &rc));
    EXPECT_EQ(rc, -EINVAL);
}

TEST_F(ComPortsTest, OpensTheMappedDevice) {
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    char name[128];
    ASSERT_EQ(ptsname_r(master, name, sizeof name), 0);
    ASSERT_EQ(SetComPortDevice(5, name), 0);
    int rc = 0;
    auto port = OpenComPort(5, &rc);
    ASSERT_TRUE(port) << SerialErrorText(rc);
    EXPECT_EQ(port->Device(), name);
    port.reset();
    close(master);
}

TEST_F(ComPortsTest, AMissingDeviceIsAnError) {
    ASSERT_EQ(SetComPortDevice(9, "/dev/ttyNoSuchModem"), 0);
    int rc = 0;
    EXPECT_FALSE(OpenComPort(9, &rc));
    EXPECT_EQ(rc, -ENOENT);
}

TEST_F(ComPortsTest, TestsPutFakesInPlaceOfDevices) {
    auto link = std::make_shared<FakeSerialLink>("fake:COM4");
    int asked = 0;
    SetComPortOpener([&](int number, int* error) {
        asked = number;
        return link->OpenPort(error);
    });
    int rc = 0;
    auto port = OpenComPort(4, &rc);
    ASSERT_TRUE(port);
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(port->Device(), "fake:COM4");
}

}  // namespace
}  // namespace platform
