/*
 * Checks how COM numbers are mapped to device paths and opened, using pseudo-terminals or a fake
 * link so that no serial hardware is needed. The mapping and the opener outlive a single test, so
 * the fixture resets both after each one.
 */
#include "platform/serial/com_ports.h"
#include "platform/serial/fake_serial.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace platform {
namespace {

class ComPortsTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Without these resets a mapping or a fake opener set by one test would still be in force
        // in the next.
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
    // An assertion that stops the test, because the next line indexes the second entry.
    ASSERT_EQ(ComPortDevices().size(), 2u);
    EXPECT_EQ(ComPortDevices()[1].number, 7);
    // An empty path removes the mapping, so number 3 falls back to its built-in device, ttyS2: the
    // suffix is the number less one.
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
    // The far end of a pseudo-terminal gives a real terminal to open. O_NOCTTY keeps it from
    // becoming the test process's controlling terminal.
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    // The terminal end cannot be opened until the master has been granted and unlocked, so both
    // come before its name is mapped.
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

// Two lines whose settings give one COM number different devices, opening at the same time: each
// gets the device it named.
TEST_F(ComPortsTest, TwoLinesNamingDevicesForOneNumberEachOpenTheirOwn) {
    struct Terminal {
        int master = -1;
        std::string name;
    } terminals[2];
    for (Terminal& t : terminals) {
        t.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(t.master, 0);
        ASSERT_EQ(grantpt(t.master), 0);
        ASSERT_EQ(unlockpt(t.master), 0);
        char name[128];
        ASSERT_EQ(ptsname_r(t.master, name, sizeof name), 0);
        t.name = name;
    }
    constexpr int kOpens = 400;
    std::atomic<int> wrong{0}, failed{0};
    // The threads count their failures in atomics, and the main thread checks the totals after
    // both joins.
    auto line = [&](const std::string& device) {
        for (int i = 0; i < kOpens; ++i) {
            int rc = 0;
            // The port closes at the end of each pass; as a device is opened exclusively, a port
            // kept longer would make this thread's next open fail with -EBUSY.
            auto port = OpenComPort(7, device, &rc);
            if (!port) ++failed;
            else if (port->Device() != device) ++wrong;
        }
    };
    std::thread first(line, terminals[0].name), second(line, terminals[1].name);
    first.join();
    second.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(wrong, 0);
    // Either thread may have opened last, so the number may be left with either device.
    EXPECT_EQ(ComPortDevice(7) == terminals[0].name || ComPortDevice(7) == terminals[1].name, true);
    int rc = 0;
    EXPECT_FALSE(OpenComPort(7, "ttyS1", &rc));
    EXPECT_EQ(rc, -EINVAL);
    for (const Terminal& t : terminals) close(t.master);
}

TEST_F(ComPortsTest, AMissingDeviceIsAnError) {
    // Mapping a path does not check that the device exists; the error shows up at the open.
    ASSERT_EQ(SetComPortDevice(9, "/dev/ttyNoSuchModem"), 0);
    int rc = 0;
    EXPECT_FALSE(OpenComPort(9, &rc));
    EXPECT_EQ(rc, -ENOENT);
}

TEST_F(ComPortsTest, TestsPutFakesInPlaceOfDevices) {
    auto link = std::make_shared<FakeSerialLink>("fake:COM4");
    int asked = 0;
    // The opener refers to this test's locals, so it must not be called once the body has ended;
    // TearDown removes it.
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
