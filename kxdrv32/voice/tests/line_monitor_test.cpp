// Listening to the line on the sound card: the rate control, partial buffers, the line thread that
// never waits for a card that is behind, and the close that gives up on a card that never ends.
#include "kxdrv32/voice/line_monitor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/testing/test_env.h"

namespace voice {
namespace {

// A card that plays only when told to.
class HeldOutput : public platform::AudioOutput {
public:
    // Keeps the pointer and notes the size as it was when queued. A buffer that is filled and
    // queued again later appears once more in both lists.
    bool Queue(platform::AudioBuffer& buffer) override {
        queued.push_back(&buffer);
        bytes.push_back(buffer.bytes);
        return true;
    }
    bool Done(platform::AudioBuffer& buffer) override { return buffer.done.load(); }
    void Pause() override {}
    void Restart() override {}
    // Ends each queued buffer, as a card does on a reset, unless `stuck` is set. With `stuck` the
    // buffers stay unfinished and a close has to run out of rounds.
    void Reset() override {
        if (!stuck)
            for (auto* b : queued) b->done.store(true);
    }
    int64_t Position() override { return 0; }
    void PlayAll() {
        for (auto* b : queued) b->done.store(true);
    }

    std::vector<platform::AudioBuffer*> queued;
    std::vector<uint32_t> bytes;
    bool stuck = false;
};

class LineMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The monitor gets ownership of the output. `card` is only a borrowed pointer to the
        // latest one opened, so a test can play or block it.
        m.open = [this](const platform::AudioFormat& format) -> std::unique_ptr<platform::AudioOutput> {
            EXPECT_EQ(format.sampleRate, kMonitorRate);
            EXPECT_EQ(format.channels, 1);
            auto out = std::make_unique<HeldOutput>();
            card = out.get();
            return out;
        };
        // Ticks are counted instead of slept, so a close that waits its full number of rounds
        // takes no real time.
        m.sleepTick = [this] { ++sleeps; };
        m.log = [this](const char* text) { log.emplace_back(text); };
        ASSERT_EQ(AllocMonitorBuffers(m), 0);
    }
    // Sets `state` to 1 itself once the start has succeeded; the stop and close paths tested below
    // bring it back to 0.
    void Start(int rate, bool recording) {
        ASSERT_EQ(StartLineMonitoring(m, rate, recording), 0);
        m.state = 1;
    }

    LineMonitor m;
    HeldOutput* card = nullptr;
    int sleeps = 0;
    std::vector<std::string> log;
};

TEST_F(LineMonitorTest, ARecordingAt8000HzAssumesTheModemOnePercentSlow) {
    Start(8000, true);
    // 8000 less one percent is 8000 - 80 = 7920; without a recording the rate stays at 8000, as
    // checked below.
    EXPECT_EQ(m.assumedRate, 7920);
    EXPECT_EQ(log.back(), "StartMonitoring");
    StopLineMonitoring(m);
    ASSERT_EQ(StartLineMonitoring(m, 8000, false), -1);  // the buffers went with the stop
    EXPECT_EQ(log.back(), "StartMonitoring failed");
    ASSERT_EQ(AllocMonitorBuffers(m), 0);
    Start(8000, false);
    EXPECT_EQ(m.assumedRate, 8000);
}

TEST_F(LineMonitorTest, OneSecondAtTheModemsRateIsOneSecondOnTheCard) {
    Start(8000, false);
    // 32000 samples at 8000 Hz are four seconds, so about 4 * 11025 = 44100 samples must reach the
    // card. Playing everything after each sample keeps buffers free, which is why no drop is
    // accepted.
    for (int i = 0; i < 8000 * 4; ++i) {
        MonitorResample(m, (i % 40) * 100);
        card->PlayAll();
    }
    QueueMonitorBuffer(m);
    int64_t samples = 0;
    for (uint32_t b : card->bytes) samples += b / 2;
    EXPECT_NEAR(static_cast<double>(samples), 11025.0 * 4, 1024);
    EXPECT_EQ(m.dropped, 0);
}

TEST_F(LineMonitorTest, APartialLastBufferIsQueuedInQuarterSteps) {
    // Takes samples and returns bytes, rounded up to steps of 256 samples of two bytes. 300
    // samples need two steps, 512 samples or 1024 bytes; 256 fit one step exactly; 769 are one
    // over three steps and take four.
    EXPECT_EQ(PartialBufferBytes(300), 1024u);
    EXPECT_EQ(PartialBufferBytes(256), 512u);
    EXPECT_EQ(PartialBufferBytes(769), 2048u);
    Start(11025, false);
    for (int i = 0; i < 300; ++i) MonitorPutSample(m, 1);
    QueueMonitorBuffer(m);
    ASSERT_EQ(card->bytes.size(), 1u);
    EXPECT_EQ(card->bytes[0], 1024u);
}

TEST_F(LineMonitorTest, ACardThatIsBehindDropsSamplesAndNeverHoldsTheLine) {
    Start(11025, false);
    // Nothing is played, so all buffers fill and are queued, and the 5000 samples after them are
    // counted as dropped. No tick may be slept here, because the line thread delivers these
    // samples.
    for (int i = 0; i < kMonitorBuffers * kMonitorBufferSamples + 5000; ++i) MonitorPutSample(m, 1);
    EXPECT_EQ(card->queued.size(), static_cast<size_t>(kMonitorBuffers));
    EXPECT_EQ(m.dropped, 5000);
    EXPECT_EQ(sleeps, 0);
    // The reset no longer finishes the buffers, so the close sleeps one tick a round up to its
    // limit, then gives up and still leaves `state` at 0.
    card->stuck = true;
    CloseMonitorOutput(m);
    EXPECT_EQ(sleeps, kMonitorCloseRounds);
    EXPECT_EQ(log.back(), "StopMonitoring 54");
    EXPECT_EQ(m.state, 0);
}

TEST_F(LineMonitorTest, WhileRecordingTheRateFollowsTheBuffersTheCardHolds) {
    Start(8000, true);
    // The card holds everything: the modem seems faster, the assumed rate rises, at most 2.5 %.
    for (int i = 0; i < 8000 * 60; ++i) MonitorResample(m, 0);
    // The start assumed 7920. After a minute with nothing played the rate must have passed 8000
    // but stay within 8000 + 200, with 3 allowed on top.
    EXPECT_GT(m.assumedRate, 8000);
    EXPECT_LE(m.assumedRate, 8000 + 8000 / 40 + 3);
}

TEST_F(LineMonitorTest, ListeningSwitchedOffStopsAtTheNextSample) {
    bool wanted = true;
    m.wanted = [&] { return wanted; };
    Start(8000, true);
    MonitorPutSample(m, 1);
    // The next `MonitorPutSample` sees the change and does the whole stop itself, buffers
    // included, so a caller can't count on `m.buffers` after handing over a sample.
    wanted = false;
    MonitorPutSample(m, 1);
    EXPECT_EQ(m.state, 0);
    EXPECT_FALSE(m.buffers);
}

// `open`, `sleepTick` and `log` are left unset here, so the monitor has to work without them and
// open the output that the environment variable names.
TEST(LineMonitorFile, TheFileDeviceHearsTheLine) {
    platform::testing::TempFolder folder;
    const std::string path = folder.path() + "/listen.wav";
    platform::testing::ScopedEnv env("KX_AUDIO_OUTPUT", "file:" + path);
    LineMonitor m;
    ASSERT_EQ(AllocMonitorBuffers(m), 0);
    ASSERT_EQ(StartLineMonitoring(m, 8000, false), 0);
    m.state = 1;
    for (int i = 0; i < 8000; ++i) MonitorResample(m, (i / 8) % 2 ? 8000 : -8000);  // 500 Hz
    QueueMonitorBuffer(m);
    StopLineMonitoring(m);
    // sox reads what the card played: about a second of sound at 11025 Hz.
    std::string command = "sox --i -D " + path + " > " + folder.path() + "/length.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    double seconds = 0;
    FILE* f = std::fopen((folder.path() + "/length.txt").c_str(), "r");
    ASSERT_TRUE(f);
    ASSERT_EQ(std::fscanf(f, "%lf", &seconds), 1);
    std::fclose(f);
    // Rounding the last buffer up adds at most 255 samples, about 0.02 s at 11025 Hz, well inside
    // the tolerance.
    EXPECT_NEAR(seconds, 1.0, 0.15);
}

}  // namespace
}  // namespace voice
