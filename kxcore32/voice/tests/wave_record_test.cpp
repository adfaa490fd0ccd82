// RecindingWav through the file device (which delivers its file at once and then waits, so the
// recording holds exactly the file) and the null device (real time, silence).
#include "kxcore32/kxcore32.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "kxcore32/voice/tests/voice_fixtures.h"

namespace {

using voice_test::TempFolder;

// Records into a file in the test's own folder from a device named by an environment variable.
// SetUp only resets the parameters and the path and leaves the variable alone, so tests with
// several cases call it again between recordings.
class RecindingWavTest : public ::testing::Test {
protected:
    void SetUp() override {
        params_ = WavParams{};
        params_.Flags = 258;
        params_.LevelIntervalMs = 50;
        params_.LengthMs = 300;  // the file device delivers at once; this ends the wait after it
        recording_ = folder_ / "recording.wav";
    }
    void TearDown() override { unsetenv("KX_AUDIO_INPUT"); }

    // Must come before RecindingWav, which gets its input device from this variable. Each call
    // overwrites the same source file.
    void Microphone(const std::vector<int16_t>& samples, int rate) {
        const auto source = folder_ / "microphone.wav";
        voice_test::WritePcmWave(source, samples, rate);
        setenv("KX_AUDIO_INPUT", ("file:" + source.string()).c_str(), 1);
    }

    // The test speech, loud enough (peak 30000) that the recording is not normalised.
    static std::vector<int16_t> LoudSpeech() {
        std::vector<int16_t> speech = voice_test::Speech(8000);
        // Starting at 1 avoids a division by zero for silent speech. The product below is computed
        // as int, and 32768 x 30000 still fits in 32 bits.
        int peak = 1;
        for (int16_t s : speech) peak = std::max(peak, std::abs(int{s}));
        for (auto& s : speech) s = static_cast<int16_t>(s * 30000 / peak);
        return speech;
    }

    TempFolder folder_;
    std::filesystem::path recording_;
    WavParams params_;
};

TEST_F(RecindingWavTest, EachFormatMakesAFileSoxAndLibsndfileRead) {
    // The sizes describe one coded block; PCM counts each sample as a block of 2 bytes. The
    // minimum SNR is not used for PCM, which has to match exactly.
    struct Format {
        int tag;
        const char* soxEncoding;
        int sndfileSubtype;
        int blockBytes;
        int blockSamples;
        double minimumSnr;
    };
    const Format formats[] = {
        {1, "Signed Integer PCM", SF_FORMAT_PCM_16, 2, 1, 99},
        {17, "IMA ADPCM", SF_FORMAT_IMA_ADPCM, 256, 505, 18},
        {2, "MS ADPCM", SF_FORMAT_MS_ADPCM, 256, 500, 14},
        {49, "GSM", SF_FORMAT_GSM610, 65, 320, 5},
    };
    const auto speech = LoudSpeech();
    ASSERT_GT(speech.size(), 8000u);
    Microphone(speech, 8000);
    for (const Format& f : formats) {
        // Called by hand to give each format fresh parameters, because RecindingWav writes its
        // results into them. The recording of the format before is overwritten.
        SetUp();
        params_.FormatTag = f.tag;
        params_.SampleRate = 8000;
        ASSERT_EQ(RecindingWav(recording_.c_str(), &params_), 0) << f.tag;
        const auto fileSize = std::filesystem::file_size(recording_);
        EXPECT_EQ(params_.FileBytes, static_cast<int32_t>(fileSize)) << f.tag;
        // The length counts what was recorded, including samples at the end that did not fill a
        // block and are not in the file.
        EXPECT_EQ(params_.LengthMs, static_cast<int32_t>(speech.size() * 1000 / 8000)) << f.tag;
        EXPECT_EQ(params_.PositionMs, params_.LengthMs) << f.tag;

        // ADPCM blocks start with a sample of silence; unfinished blocks are not written.
        const size_t leading = (f.tag == 2 || f.tag == 17) ? 1 : 0;
        // For 10000 recorded samples IMA gives 10001 / 505 = 19 whole blocks. That is 9595 samples
        // in the file and 60 + 19 x 256 = 4924 bytes.
        const size_t blocks = (speech.size() + leading) / f.blockSamples;
        const size_t samples = blocks * f.blockSamples;
        const size_t header = f.tag == 1 ? 56 : f.tag == 2 ? 90 : 60;
        EXPECT_EQ(fileSize, header + blocks * f.blockBytes) << f.tag;

        EXPECT_EQ(voice_test::Soxi("-r", recording_), "8000") << f.tag;
        EXPECT_EQ(voice_test::Soxi("-e", recording_), f.soxEncoding) << f.tag;
        EXPECT_EQ(voice_test::Soxi("-s", recording_), std::to_string(samples)) << f.tag;
        const auto read = voice_test::ReadWithSndfile(recording_);
        ASSERT_TRUE(read.opened) << f.tag;
        EXPECT_EQ(read.format & SF_FORMAT_SUBMASK, f.sndfileSubtype) << f.tag;
        EXPECT_EQ(read.sampleRate, 8000) << f.tag;
        // libsndfile counts a GSM data chunk of odd length one block long.
        const bool odd = (blocks * f.blockBytes) % 2 == 1;
        // With 10000 samples GSM has 31 blocks, 2015 bytes, which is odd. libsndfile then reports
        // 32 x 320 = 10240 frames where sox counts 9920.
        EXPECT_EQ(read.frames, static_cast<int64_t>(samples + (f.tag == 49 && odd ? f.blockSamples : 0))) << f.tag;

        auto decoded = voice_test::DecodeWithSox(recording_);
        ASSERT_EQ(decoded.size(), samples) << f.tag;
        // Removes the leading silent sample, so that decoded[0] belongs to speech[0] again.
        decoded.erase(decoded.begin(), decoded.begin() + static_cast<long>(leading));
        // The GSM coder takes its input 6 dB down and gives it back at that level.
        if (f.tag == 49)
            for (auto& s : decoded) s = static_cast<int16_t>(std::clamp(s * 2, -32768, 32767));
        // PCM loses nothing and is compared sample by sample. The other formats are lossy, so the
        // best SNR over shifts of up to two samples has to exceed the format's minimum.
        if (f.tag == 1)
            EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), speech.begin()));
        else
            EXPECT_GT(voice_test::BestSnrDb(speech, decoded, 2), f.minimumSnr) << f.tag;
    }
}

TEST_F(RecindingWavTest, RecordingsOfModeratePeakAreBroughtUpToFullLoudness) {
    struct Case {
        int peak;
        int factorTimes1000;  // expected sample = recorded x factor / 1000
    };
    // The cases sit on both sides of each limit. Peaks from 40 to 22000 are raised to 32000, while
    // 39 and 22001 stay as they are.
    const Case cases[] = {{16000, 2000}, {39, 1000}, {40, 800000}, {22000, 1454}, {22001, 1000}};
    for (const Case& c : cases) {
        std::vector<int16_t> square(4000);
        // The lower half of the wave is only half as deep, so the positive side sets the peak.
        for (size_t i = 0; i < square.size(); ++i) square[i] = static_cast<int16_t>(i % 10 < 5 ? c.peak : -c.peak / 2);
        Microphone(square, 8000);
        SetUp();
        params_.SampleRate = 8000;
        ASSERT_EQ(RecindingWav(recording_.c_str(), &params_), 0) << c.peak;
        const auto read = voice_test::ReadWithSndfile(recording_);
        ASSERT_EQ(read.samples.size(), square.size()) << c.peak;
        // With peak 22000 the low value -11000 becomes -11000 x 32000 / 22000 = -16000. The check
        // is exact, so the recorder must multiply before it divides and round towards zero as this
        // does. A factor of 1000 means unchanged, and the division by 32000 then cancels out.
        for (size_t i = 0; i < square.size(); ++i)
            ASSERT_EQ(read.samples[i], square[i] * 32000 / (c.factorTimes1000 == 1000 ? 32000 : c.peak))
                << "peak " << c.peak << " sample " << i;
    }
}

TEST_F(RecindingWavTest, RateZeroMeansElevenKilohertz) {
    // A steady 25000 lies above the range that is made louder, and the source already has the rate
    // that the recording should get.
    Microphone(std::vector<int16_t>(3000, 25000), 11025);
    params_.SampleRate = 0;
    ASSERT_EQ(RecindingWav(recording_.c_str(), &params_), 0);
    // The rate really used is written back in place of the 0.
    EXPECT_EQ(params_.SampleRate, 11025);
    EXPECT_EQ(voice_test::Soxi("-r", recording_), "11025");
}

TEST_F(RecindingWavTest, StoppedWithinTheFirstBufferStillGivesAFinishedFile) {
    setenv("KX_AUDIO_INPUT", "null", 1);
    params_.Flags = 258 | 1;
    params_.FormatTag = 17;
    params_.SampleRate = 8000;
    // A whole minute, so it is the stop bit and not the time limit that ends the call.
    params_.LengthMs = 60000;
    ASSERT_EQ(RecindingWav(recording_.c_str(), &params_), 0);
    EXPECT_EQ(params_.Flags & 1, 0u);
    const auto bytes = voice_test::ReadBytes(recording_);
    // The header alone: the few samples there may be do not fill an IMA block, and unfinished
    // blocks are not written.
    ASSERT_EQ(bytes.size(), 60u);
    EXPECT_EQ(bytes[4] | bytes[5] << 8, 60) << "RIFF length is the whole file";
    EXPECT_EQ(bytes[24] | bytes[25] << 8, 8000) << "the final rate, not the placeholder's";
    EXPECT_EQ(voice_test::Soxi("-s", recording_), "0");
}

TEST_F(RecindingWavTest, TimeLimitEndsARealTimeRecording) {
    setenv("KX_AUDIO_INPUT", "null", 1);
    params_.SampleRate = 8000;
    params_.LengthMs = 400;
    ASSERT_EQ(RecindingWav(recording_.c_str(), &params_), 0);
    // On return LengthMs no longer holds the limit but the length recorded. The range is wide
    // because buffers are taken whole and the timing depends on the machine.
    EXPECT_GE(params_.LengthMs, 250);
    EXPECT_LE(params_.LengthMs, 3000);
    // No format tag was set, so this is PCM with a 56-byte header and 2 bytes a sample. The
    // reported length has to agree with the file to the millisecond.
    const auto samples = (std::filesystem::file_size(recording_) - 56) / 2;
    EXPECT_EQ(params_.LengthMs, static_cast<int32_t>(samples * 1000 / 8000));
}

TEST_F(RecindingWavTest, FailuresToCreateOrToOpenTheDevice) {
    // The folder does not exist, so creating the file fails, which has a different code from the
    // device failure below.
    EXPECT_EQ(RecindingWav((folder_ / "no-such-folder" / "x.wav").c_str(), &params_), -60);
    setenv("KX_AUDIO_INPUT", "alsa:no-such-device-here", 1);
    params_.FormatTag = 2;
    params_.SampleRate = 8000;
    EXPECT_EQ(RecindingWav(recording_.c_str(), &params_), -90);
    // What was recorded (nothing but the leading sample) still has its final header.
    const auto bytes = voice_test::ReadBytes(recording_);
    // The file is created before the device is opened, so it remains after the failure. The MS
    // ADPCM placeholder says 4800 Hz, so finding 8000 here proves that the header was written
    // again at the end.
    ASSERT_EQ(bytes.size(), 90u);
    EXPECT_EQ(bytes[24] | bytes[25] << 8, 8000);
    EXPECT_EQ(voice_test::Soxi("-e", recording_), "MS ADPCM");
}

}  // namespace
