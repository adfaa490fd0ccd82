/*
 * Drives the audio devices through OpenAudioOutput and OpenAudioInput, with the backend picked by
 * an environment variable set before the open: a wave file, the null device or ALSA's null device.
 * The tests own both the samples and the AudioBuffer descriptors, queue them, and then ask Done,
 * at once for a file and by polling for devices that take time. Positions count frames while
 * buffer lengths count bytes, so a mono buffer of 2048 bytes moves the position by 1024.
 */
#include "platform/audio/audio_device.h"

#include "platform/testing/test_env.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

namespace platform {
namespace {

using namespace std::chrono_literals;

// Each test gets a fresh fixture, which starts with neither device variable set and with a folder
// of its own. Tests then call setenv directly over the cleared values.
class AudioDeviceTest : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return folder_ / name; }

    static std::vector<uint8_t> Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // A 16-bit mono wave file holding 0, 1, 2, ... count - 1.
    void WriteRamp(const std::string& path, int count, int rate) {
        // The output variable still names this file after the helper returns, so a test that opens
        // an output later must set it again.
        setenv("KX_AUDIO_OUTPUT", ("file:" + path).c_str(), 1);
        auto out = OpenAudioOutput({1, rate});
        ASSERT_TRUE(out);
        std::vector<int16_t> samples(count);
        for (int i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(i);
        AudioBuffer buffer;
        buffer.data = samples.data();
        buffer.bytes = static_cast<uint32_t>(count * 2);
        out->Queue(buffer);
        // An unpaused file device is done with a buffer as soon as it is queued, so no waiting is
        // needed. The device is closed when the helper returns, which completes the file before a
        // test reads it.
        ASSERT_TRUE(out->Done(buffer));
    }

    // Polling is part of the work here, not just watching: the null device has no thread and moves
    // on only when it is called. The limit is an upper bound against a hang, so a slow machine
    // does not fail the test.
    template <class Device>
    static bool WaitDone(Device& device, AudioBuffer& buffer, std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!device.Done(buffer)) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    testing::TempFolder folder_;
    testing::ScopedEnv output_{"KX_AUDIO_OUTPUT", std::nullopt};
    testing::ScopedEnv input_{"KX_AUDIO_INPUT", std::nullopt};
};

TEST_F(AudioDeviceTest, FileOutputHoldsBuffersWhilePausedAndWritesAWaveFile) {
    const std::string path = Path("out.wav");
    setenv("KX_AUDIO_OUTPUT", ("file:" + path).c_str(), 1);
    {
        // The inner block ends the device's life before the file is read back, so that the header
        // holds the final length.
        auto out = OpenAudioOutput({1, 11025});
        ASSERT_TRUE(out);
        out->Pause();
        std::vector<int16_t> a(1024, 100), b(512, -100);
        AudioBuffer first, second;
        first.data = a.data();
        first.bytes = 2048;
        second.data = b.data();
        second.bytes = 1024;
        out->Queue(first);
        out->Queue(second);
        EXPECT_FALSE(out->Done(first));
        EXPECT_EQ(out->Position(), 0);
        out->Restart();
        EXPECT_TRUE(out->Done(first));
        EXPECT_TRUE(out->Done(second));
        EXPECT_EQ(out->Position(), 1536);
        out->Reset();
        EXPECT_EQ(out->Position(), 0);
    }
    const auto bytes = Bytes(path);
    // 1024 and 512 mono frames make 1536 frames, or 3072 bytes, after the 44-byte header. The
    // Reset above took the position back to 0 but removed nothing from the file.
    ASSERT_EQ(bytes.size(), 44u + 3072u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    // Numbers in the header are little-endian. Two bytes are enough for the rate at offset 24 and
    // the data length at offset 40, as both values are below 65536.
    EXPECT_EQ(bytes[24] | bytes[25] << 8, 11025);
    EXPECT_EQ(bytes[40] | bytes[41] << 8, 3072);
    EXPECT_EQ(static_cast<int16_t>(bytes[44] | bytes[45] << 8), 100);
    EXPECT_EQ(static_cast<int16_t>(bytes[44 + 2048] | bytes[45 + 2048] << 8), -100);
}

TEST_F(AudioDeviceTest, FileInputDeliversTheFileThenWaitsUntilStopped) {
    const std::string path = Path("in.wav");
    WriteRamp(path, 2500, 8000);
    setenv("KX_AUDIO_INPUT", ("file:" + path).c_str(), 1);
    auto in = OpenAudioInput({1, 8000});
    ASSERT_TRUE(in);
    // Room for 3072 samples against a file of 2500: two buffers fill with 1024 each and the third
    // gets the remaining 452.
    std::vector<int16_t> memory(3 * 1024);
    AudioBuffer buffers[3];
    for (int i = 0; i < 3; ++i) {
        buffers[i].data = &memory[i * 1024];
        buffers[i].bytes = 2048;
        in->Queue(buffers[i]);
    }
    EXPECT_FALSE(in->Done(buffers[0])) << "nothing is recorded before the start";
    in->Start();
    EXPECT_TRUE(in->Done(buffers[0]));
    EXPECT_TRUE(in->Done(buffers[1]));
    EXPECT_FALSE(in->Done(buffers[2]));
    EXPECT_EQ(in->Position(), 2500);
    // The end of the file does not hand back a partly filled buffer; Stop does, with recordedBytes
    // telling how much of it counts, here 904.
    in->Stop();
    ASSERT_TRUE(in->Done(buffers[2]));
    EXPECT_EQ(buffers[2].recordedBytes, (2500u - 2048u) * 2);
    for (int i = 0; i < 2500; ++i) ASSERT_EQ(memory[i], i);
}

TEST_F(AudioDeviceTest, FileInputRefusesAFileOfAnotherRate) {
    const std::string path = Path("in.wav");
    WriteRamp(path, 100, 11025);
    setenv("KX_AUDIO_INPUT", ("file:" + path).c_str(), 1);
    std::string error;
    EXPECT_FALSE(OpenAudioInput({1, 8000}, &error));
    // The message has to name the rate that was asked for.
    EXPECT_NE(error.find("8000 Hz"), std::string::npos) << error;
}

TEST_F(AudioDeviceTest, NullOutputPlaysAtTheCardsPace) {
    setenv("KX_AUDIO_OUTPUT", "null", 1);
    auto out = OpenAudioOutput({1, 8000});
    ASSERT_TRUE(out);
    // At 8000 Hz these last 1 second and 0.1 second. The short one is queued first, so the whole
    // run takes about 1.1 seconds and ends at frame 8800.
    std::vector<int16_t> second(8000), tenth(800);
    AudioBuffer oneSecond, short1;
    oneSecond.data = second.data();
    oneSecond.bytes = 16000;
    short1.data = tenth.data();
    short1.bytes = 1600;
    out->Queue(short1);
    out->Queue(oneSecond);
    EXPECT_FALSE(out->Done(oneSecond)) << "a second of sound cannot be over at once";
    ASSERT_TRUE(WaitDone(*out, short1, 10s));
    ASSERT_TRUE(WaitDone(*out, oneSecond, 20s));
    EXPECT_EQ(out->Position(), 8800);
}

TEST_F(AudioDeviceTest, NullOutputResetReturnsEveryBufferAndRestartsThePosition) {
    setenv("KX_AUDIO_OUTPUT", "null", 1);
    auto out = OpenAudioOutput({2, 8000});
    ASSERT_TRUE(out);
    out->Pause();
    // In stereo, 16000 samples are 8000 frames, one second of sound. The 20 ms sleep below would
    // move a running clock by 160 frames.
    std::vector<int16_t> samples(16000);
    AudioBuffer buffer;
    buffer.data = samples.data();
    buffer.bytes = 32000;
    out->Queue(buffer);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(out->Position(), 0) << "a paused device does not play";
    out->Reset();
    EXPECT_TRUE(out->Done(buffer));
    EXPECT_EQ(out->Position(), 0);
}

TEST_F(AudioDeviceTest, NullInputRecordsSilenceInRealTime) {
    setenv("KX_AUDIO_INPUT", "null", 1);
    auto in = OpenAudioInput({1, 8000});
    ASSERT_TRUE(in);
    // Filled with a value other than zero, so that the zeros found later must have been written by
    // the device.
    std::vector<int16_t> memory(800, 1234);
    AudioBuffer buffer;
    buffer.data = memory.data();
    buffer.bytes = 1600;
    in->Queue(buffer);
    in->Start();
    ASSERT_TRUE(WaitDone(*in, buffer, 10s));
    EXPECT_EQ(buffer.recordedBytes, 1600u);
    for (int16_t s : memory) ASSERT_EQ(s, 0);
    EXPECT_GE(in->Position(), 800);
}

TEST_F(AudioDeviceTest, AlsaNullDevicePlaysAndRecords) {
    setenv("KX_AUDIO_OUTPUT", "alsa:null", 1);
    setenv("KX_AUDIO_INPUT", "alsa:null", 1);
    std::string error;
    auto out = OpenAudioOutput({1, 11025}, &error);
    // Only a failed output open skips the test; once ALSA's null device has opened for playing, a
    // failure to record counts as an error.
    if (!out) GTEST_SKIP() << "no ALSA null device: " << error;
    std::vector<int16_t> samples(4 * 1024, 500);
    AudioBuffer buffers[4];
    out->Pause();
    for (int i = 0; i < 4; ++i) {
        buffers[i].data = &samples[i * 1024];
        buffers[i].bytes = 2048;
        out->Queue(buffers[i]);
    }
    out->Restart();
    for (auto& b : buffers) ASSERT_TRUE(WaitDone(*out, b, 20s));
    EXPECT_EQ(out->Position(), 4096);

    auto in = OpenAudioInput({1, 8000}, &error);
    ASSERT_TRUE(in) << error;
    AudioBuffer record;
    std::vector<int16_t> memory(512);
    record.data = memory.data();
    record.bytes = 1024;
    in->Queue(record);
    in->Start();
    ASSERT_TRUE(WaitDone(*in, record, 20s));
    EXPECT_EQ(record.recordedBytes, 1024u);
}

TEST_F(AudioDeviceTest, UnknownAlsaDeviceAndImpossibleFormatAreRefused) {
    setenv("KX_AUDIO_OUTPUT", "alsa:no-such-device-here", 1);
    std::string error;
    EXPECT_FALSE(OpenAudioOutput({1, 8000}, &error));
    EXPECT_NE(error.find("no-such-device-here"), std::string::npos) << error;
    // The null device itself takes any format, so a refusal here comes from a check made before
    // the backend is opened.
    setenv("KX_AUDIO_OUTPUT", "null", 1);
    EXPECT_FALSE(OpenAudioOutput({3, 8000}));
    EXPECT_FALSE(OpenAudioOutput({1, 0}));
}

}  // namespace
}  // namespace platform
