// The modem byte stream end to end: ModemOpen starts a helper that stands in for the engine's
// byte-pipe mode on a pseudo-terminal, whose other end this test holds as the modem.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "kxcore32/kxcore32.h"
#include "kxcore32/system/fossil_block.h"
#include "platform/clock/clock.h"
#include "platform/testing/test_env.h"

namespace {

using platform::testing::ScopedEnv;
using namespace std::chrono_literals;

constexpr int kPort = 5;

// The condition is tested once more after the limit, so a change during the last sleep still
// counts and even a limit of 0 gives one test.
template <class Condition>
bool Eventually(Condition condition, std::chrono::milliseconds limit = 30s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return condition();
}

// The standard fixes the sequence of mt19937, so a seed gives the same bytes on each run.
// Different seeds for the two directions make mixed-up streams visible.
std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}

// The helper is a separate process: it takes its orders from environment variables and reports
// only through the log file. The members set the registry and log variables, SetUp adds the
// device, and a test may choose a mode before it calls ModemOpen.
class ModemByteStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine this library starts is the program folder's kxdrv32: here the helper.
        std::filesystem::create_symlink(KX_FOSSIL_HELPER, programs_ / "kxdrv32");
        std::ofstream(registry_) << "[SOFTWARE\\Movra\\MovraFax]\nPath=" << programs_.path() << "\nDataPath=" << programs_.path()
                                 << "\n";
        int slave = -1;
        char name[128];
        ASSERT_EQ(openpty(&modem_, &slave, name, nullptr, nullptr), 0);
        // The helper opens the terminal by its name. Until it does, reads at this end may fail,
        // which ReadModem treats as nothing received yet.
        close(slave);
        device_.emplace("KX_FOSSIL_DEVICE", name);
        // Without O_NONBLOCK a read with no data would hang, and neither ReadModem's deadline nor
        // DrainModem's end would be reached.
        fcntl(modem_, F_SETFL, fcntl(modem_, F_GETFL) | O_NONBLOCK);
    }
    // Runs also after a failed ASSERT. The handle must be closed before the wait, because a
    // serving helper stays as long as the program is present. A helper that has not ended after 10
    // s is killed.
    void TearDown() override {
        if (handle_) ModemClose(handle_);
        if (modem_ >= 0) close(modem_);
        // The helper ends once the program has left the port.
        Eventually([&] { return HelperEnded(); }, 10s);
        if (pid_t pid = HelperPid(); pid > 0 && !HelperEnded()) kill(pid, SIGKILL);
    }

    // Reads the file anew on each call, since the helper adds lines meanwhile. A file that does
    // not exist gives an empty list.
    std::vector<std::string> HelperLog() const {
        std::vector<std::string> lines;
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Gives 0 when no helper has logged yet. Callers must check for that before kill, because kill
    // with pid 0 signals the test's own process group.
    pid_t HelperPid() const {
        for (const std::string& line : HelperLog())
            if (line.rfind("pid ", 0) == 0) return std::stoi(line.substr(4));
        return 0;
    }
    // An empty log counts as ended, so a test that started no helper does not wait in TearDown.
    // The prefix "end" also matches the line "end attach <n>" of a failed attach.
    bool HelperEnded() const {
        for (const std::string& line : HelperLog())
            if (line.rfind("end", 0) == 0) return true;
        return HelperLog().empty();
    }
    std::string HelperEnd() const {
        for (const std::string& line : HelperLog())
            if (line.rfind("end", 0) == 0) return line;
        return {};
    }
    // Call this before ModemOpen: the helper reads the variable once, when it starts. Without a
    // call it relays.
    void Mode(const char* mode) { mode_.emplace("KX_FOSSIL_HELPER_MODE", mode); }

    // Everything the pseudo-terminal's far end received, until `size` bytes came.
    std::vector<uint8_t> ReadModem(size_t size) {
        std::vector<uint8_t> got;
        const auto end = std::chrono::steady_clock::now() + 120s;
        while (got.size() < size && std::chrono::steady_clock::now() < end) {
            uint8_t buffer[4096];
            // The whole piece is appended, so the result can be longer than asked for; after 120 s
            // it can be shorter. Tests compare the complete vector and so notice both.
            const ssize_t n = read(modem_, buffer, sizeof buffer);
            if (n > 0)
                got.insert(got.end(), buffer, buffer + n);
            else
                std::this_thread::sleep_for(1ms);
        }
        return got;
    }
    void DrainModem() {
        uint8_t buffer[4096];
        while (read(modem_, buffer, sizeof buffer) > 0) {
        }
    }
    void WriteModem(const std::vector<uint8_t>& bytes) {
        size_t done = 0;
        const auto end = std::chrono::steady_clock::now() + 120s;
        while (done < bytes.size() && std::chrono::steady_clock::now() < end) {
            // The terminal may take only part of a piece or nothing at all, so the position moves
            // by what was really written. After 120 s the rest is dropped without a message, and
            // the receiver's comparison fails.
            const ssize_t n = write(modem_, bytes.data() + done, std::min<size_t>(bytes.size() - done, 4096));
            if (n > 0)
                done += static_cast<size_t>(n);
            else
                std::this_thread::sleep_for(1ms);
        }
    }

    platform::testing::IsolatedObjects objects_;
    platform::testing::TempFolder programs_;
    std::string registry_ = programs_ / "registry.ini";
    std::string log_ = programs_ / "helper.log";
    ScopedEnv registryFile_{"KX_REGISTRY_FILE", registry_};
    ScopedEnv helperLog_{"KX_FOSSIL_HELPER_LOG", log_};
    // Optional because the device name is known only after openpty, and because most tests of the
    // relay set no mode.
    std::optional<ScopedEnv> device_, mode_;
    int modem_ = -1;
    // Tests that close the handle themselves set it back to null, so that TearDown does not close
    // it a second time.
    ModemHandle* handle_ = nullptr;
};

// Both directions run at once on three threads and the test's own. A ring holds 8192 bytes, so a
// megabyte gets through only while the far side keeps reading.
TEST_F(ModemByteStreamTest, AMegabyteCrossesEachWayUnchanged) {
    ASSERT_EQ(ModemOpen(kPort, &handle_, 0), MODEM_OK);
    const int32_t status = ModemGetStatus(handle_, nullptr);
    // Only these three bits are compared; the status can carry others, such as
    // MM_FOSSIL_OUTPUT_QUEUED.
    EXPECT_EQ(status & (MM_FOSSIL_CLIENT | MM_FOSSIL_ENGINE_ATTACHED | MM_FOSSIL_ENGINE_READY),
              MM_FOSSIL_CLIENT | MM_FOSSIL_ENGINE_ATTACHED | MM_FOSSIL_ENGINE_READY);

    constexpr size_t kSize = 1 << 20;
    const std::vector<uint8_t> toModem = Pattern(kSize, 1), fromModem = Pattern(kSize, 2);
    std::vector<uint8_t> received;
    std::atomic<int> writeResult{-1};
    std::thread writer([&] {
        // Pieces of every size, many larger than a ring.
        std::mt19937 random(3);
        size_t done = 0;
        int result = MODEM_OK;
        while (done < kSize && result == MODEM_OK) {
            // Gives 1 to 20000 bytes, and the minimum keeps the last piece inside the pattern. A
            // piece above 8192 makes ModemWrite wait for the helper in the middle of a call.
            const size_t n = std::min<size_t>(kSize - done, random() % 20000 + 1);
            result = ModemWrite(handle_, toModem.data() + done, static_cast<int32_t>(n), 30000);
            done += n;
        }
        writeResult = result;
    });
    std::thread modemWriter([&] { WriteModem(fromModem); });
    std::thread reader([&] {
        uint8_t buffer[3000];
        const auto end = std::chrono::steady_clock::now() + 120s;
        while (received.size() < kSize && std::chrono::steady_clock::now() < end) {
            int32_t count = 0;
            const int32_t r = ModemRead(handle_, buffer, sizeof buffer, &count, 1000);
            // A time-out only means that nothing came within a second, so the loop goes on. Any
            // other error ends it, and the comparison below then fails.
            if (r == MODEM_OK) received.insert(received.end(), buffer, buffer + count);
            else if (r != MODEM_ERR_TIMEOUT) break;
        }
    });
    const std::vector<uint8_t> atModem = ReadModem(kSize);
    // The received vector has no lock, so it may be looked at only after the reader has been
    // joined.
    writer.join();
    modemWriter.join();
    reader.join();
    EXPECT_EQ(writeResult, MODEM_OK);
    EXPECT_TRUE(atModem == toModem) << "the modem got " << atModem.size() << " bytes";
    EXPECT_TRUE(received == fromModem) << "the program got " << received.size() << " bytes";

    EXPECT_EQ(ModemClose(handle_), 0);
    handle_ = nullptr;
    // The helper notices the departure in its own loop and logs its end after detaching, so the
    // line can come later than ModemClose returns.
    ASSERT_TRUE(Eventually([&] { return !HelperEnd().empty(); }));
    EXPECT_EQ(HelperEnd(), "end 0") << "the engine stops when the program leaves";
}

TEST_F(ModemByteStreamTest, RingHoldsEightThousandOneHundredNinetyTwoBytesAndTheNextWaits) {
    Mode("hold");
    ASSERT_EQ(ModemOpen(kPort, &handle_, 0), MODEM_OK);
    // The pattern must be longer than MM_FOSSIL_RING_CAPACITY, because the byte at that index is
    // the one written below when the ring is full.
    const std::vector<uint8_t> bytes = Pattern(MM_FOSSIL_RING_BYTES, 4);
    // In this mode the helper takes nothing out, so success with a time-out of 0 shows that all
    // 8192 bytes had room at once.
    EXPECT_EQ(ModemWrite(handle_, bytes.data(), MM_FOSSIL_RING_CAPACITY, 0), MODEM_OK) << "fits without waiting";
    EXPECT_EQ(ModemGetStatus(handle_, nullptr) & MM_FOSSIL_OUTPUT_QUEUED, MM_FOSSIL_OUTPUT_QUEUED);
    EXPECT_EQ(ModemWrite(handle_, bytes.data() + MM_FOSSIL_RING_CAPACITY, 1, 100), MODEM_ERR_TIMEOUT)
        << "the 8193rd byte waits for the engine";

    uint8_t buffer[16];
    // Starts at -1 so that the 0 checked below must have been written by ModemRead.
    int32_t count = -1;
    EXPECT_EQ(ModemRead(handle_, buffer, sizeof buffer, &count, 0), MODEM_ERR_TIMEOUT) << "an empty ring, at once";
    EXPECT_EQ(count, 0);
}

TEST_F(ModemByteStreamTest, SecondOpenOfAServedPortIsBusy) {
    Mode("hold");
    ASSERT_EQ(ModemOpen(kPort, &handle_, 0), MODEM_OK);
    ModemHandle* second = nullptr;
    EXPECT_EQ(ModemOpen(kPort, &second, 0), MODEM_ERR_BUSY);
    EXPECT_EQ(second, nullptr);
}

// The helper attaches and then detaches with code 35 without ever reporting ready. ModemOpen still
// answers with its time-out result, only sooner.
TEST_F(ModemByteStreamTest, EngineThatGivesUpEndsTheOpenAtOnce) {
    Mode("fail");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ModemOpen(kPort, &handle_, 0), MODEM_ERR_TIMEOUT);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s) << "not the whole 20 s";
    EXPECT_EQ(handle_, nullptr);
    EXPECT_TRUE(Eventually([&] { return HelperEnd() == "end 35"; }));
    // The port is free again for the next program.
    uint32_t mapping = 0;
    MMFossilBlock* block = nullptr;
    // The flag is looked at only if the block can still be opened. If it can, the failed open must
    // not have left its client mark there.
    if (ModemOpenFossilFile(kPort, 0, &mapping, &block) == MODEM_OK) {
        EXPECT_EQ(block->flags & MM_FOSSIL_CLIENT, 0u);
        ModemCloseFossilFile(mapping);
    }
}

TEST_F(ModemByteStreamTest, OpenGivesUpAfterTwentySecondsWithoutAServingEngine) {
    Mode("attach");
    // ModemOpen blocks this thread, so the clock has to be moved from another one. The ticker is
    // joined before the clock goes out of scope.
    platform::TestClock clock;
    std::atomic<bool> done{false};
    // Twenty seconds of the library's clock pass in a moment of the test's.
    std::thread ticker([&] {
        while (!done) {
            clock.Advance(250);
            std::this_thread::sleep_for(10ms);
        }
    });
    const int32_t result = ModemOpen(kPort, &handle_, 0);
    done = true;
    ticker.join();
    EXPECT_EQ(result, MODEM_ERR_TIMEOUT);
    EXPECT_EQ(handle_, nullptr);
    EXPECT_TRUE(Eventually([&] { return HelperEnd() == "end 0"; })) << "the engine leaves once the program did";
}

// The helper takes the "X" from the ring, leaves its serving loop with 47 and passes that to
// FossilEngineDetach, from where the status call reports it.
TEST_F(ModemByteStreamTest, StatusAfterTheEngineEndedGivesItsEndCode) {
    Mode("end-on-x");
    ASSERT_EQ(ModemOpen(kPort, &handle_, 0), MODEM_OK);
    const uint8_t x = 'X';
    ASSERT_EQ(ModemWrite(handle_, &x, 1, 1000), MODEM_OK);
    int32_t endCode = 0;
    // The end happens in another process, so the status is polled. Once it shows the end, reading
    // and writing answer "not ready" rather than timing out.
    EXPECT_TRUE(Eventually([&] { return ModemGetStatus(handle_, &endCode) == MODEM_STATUS_ENDED; }));
    EXPECT_EQ(endCode, 47);
    uint8_t buffer[4];
    int32_t count = 0;
    EXPECT_EQ(ModemRead(handle_, buffer, sizeof buffer, &count, 100), MODEM_ERR_NOT_READY);
    EXPECT_EQ(ModemWrite(handle_, &x, 1, 100), MODEM_ERR_NOT_READY);
}

TEST_F(ModemByteStreamTest, EngineVanishingMidStreamIsNoticedAndItsBlockReplaced) {
    ASSERT_EQ(ModemOpen(kPort, &handle_, 0), MODEM_OK);
    const std::vector<uint8_t> bytes = Pattern(20000, 5);
    // The ring holds 8192 of the 20000 bytes, so success means that the engine has already taken
    // at least 11808.
    ASSERT_EQ(ModemWrite(handle_, bytes.data(), static_cast<int32_t>(bytes.size()), 10000), MODEM_OK);
    ReadModem(1000);
    const pid_t engine = HelperPid();
    ASSERT_GT(engine, 0);
    // SIGKILL leaves the helper no chance to detach or to log an end, so the library has to notice
    // the loss by itself.
    kill(engine, SIGKILL);
    // The program learns it from its next calls instead of waiting out its time-outs.
    uint8_t buffer[64];
    int32_t count = 0;
    EXPECT_TRUE(Eventually([&] { return ModemRead(handle_, buffer, sizeof buffer, &count, 100) == MODEM_ERR_NOT_READY; }));
    // The limit of 60 s is far longer than this should take: the call must fail because the engine
    // is gone, not because time ran out.
    EXPECT_EQ(ModemWrite(handle_, bytes.data(), static_cast<int32_t>(bytes.size()), 60000), MODEM_ERR_NOT_READY);
    EXPECT_EQ(ModemGetStatus(handle_, nullptr) & MM_FOSSIL_ENGINE_READY, 0);
    EXPECT_EQ(ModemClose(handle_), 0);
    handle_ = nullptr;

    // What the dead engine passed on before it died is not the next session's.
    DrainModem();

    // The next program takes the port over a new engine, not "busy".
    std::filesystem::remove(log_);
    // Helpers append to the log. With the old one removed, HelperPid and HelperEnded speak of the
    // new helper and not of the killed one.
    ASSERT_EQ(ModemOpen(kPort, &handle_, 0), MODEM_OK);
    const std::vector<uint8_t> again = Pattern(3000, 6);
    ASSERT_EQ(ModemWrite(handle_, again.data(), static_cast<int32_t>(again.size()), 10000), MODEM_OK);
    EXPECT_TRUE(ReadModem(again.size()) == again);
}

TEST_F(ModemByteStreamTest, BlockLeftByACrashedEngineIsReplacedNotBusy) {
    // A block that still shows a serving engine, whose engine is gone, with indexes of a past
    // session (one out of range).
    uint32_t mapping = 0;
    MMFossilBlock* block = nullptr;
    ASSERT_EQ(ModemOpenFossilFile(kPort, 1, &mapping, &block), MODEM_OK);
    // The flags claim a serving engine although no process is attached. ModemOpen must not answer
    // "busy" from the flags alone, as it rightly does for a port whose helper is alive.
    block->flags = MM_FOSSIL_ENGINE_ATTACHED | MM_FOSSIL_ENGINE_READY;
    block->transmitWrite = 77;
    // 9000 lies beyond the 8192 bytes a ring can hold; an index like this must not be carried into
    // the new session.
    block->receiveWrite = 9000;
    ASSERT_EQ(ModemOpen(kPort, &handle_, 0), MODEM_OK);
    const std::vector<uint8_t> bytes = Pattern(500, 7);
    ASSERT_EQ(ModemWrite(handle_, bytes.data(), static_cast<int32_t>(bytes.size()), 10000), MODEM_OK);
    EXPECT_TRUE(ReadModem(bytes.size()) == bytes) << "nothing of the old session comes through";
    ModemCloseFossilFile(mapping);
}

TEST(ModemByteStream, MissingHandlesAreIgnored) {
    EXPECT_EQ(ModemClose(nullptr), 0);
    // Not null, yet never given out by ModemOpen. Each call must treat it like a missing handle.
    ModemHandle forged{};
    EXPECT_EQ(ModemClose(&forged), 0) << "a handle the library did not give is not followed";
    EXPECT_EQ(ModemGetStatus(nullptr, nullptr), 0);
    EXPECT_EQ(ModemGetStatus(&forged, nullptr), 0);
    uint8_t byte = 0;
    int32_t count = 0;
    EXPECT_EQ(ModemWrite(nullptr, &byte, 1, 0), MODEM_ERR_NOT_READY);
    EXPECT_EQ(ModemRead(&forged, &byte, 1, &count, 0), MODEM_ERR_NOT_READY);
}

// This test does without the fixture, whose SetUp would put a kxdrv32 link into the program
// folder.
TEST(ModemByteStream, EngineWithoutAProgramToServeCannotStart) {
    platform::testing::IsolatedObjects objects;
    platform::testing::TempFolder programs;
    ScopedEnv registry("KX_REGISTRY_FILE", programs / "registry.ini");
    std::ofstream(programs / "registry.ini") << "[SOFTWARE\\Movra\\MovraFax]\nPath=" << programs.path() << "\n";
    ModemHandle* handle = nullptr;
    EXPECT_EQ(ModemOpen(kPort, &handle, 0), MODEM_ERR_START_ENGINE) << "no kxdrv32 in the program folder";
    EXPECT_EQ(StartEngineForPort("/!o /#5", 0), 2);
}

}  // namespace
