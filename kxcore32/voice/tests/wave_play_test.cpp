// PlayingWav through the file device (which takes the sound as fast as it comes) and the null
// device (which plays in real time, for the steering by another thread).
#include "kxcore32/kxcore32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "kxcore32/voice/tests/voice_fixtures.h"

namespace {

using namespace std::chrono_literals;
using voice_test::TempFolder;

// Sends the output of PlayingWav to a wave file in the test's own folder and reads it back with
// libsndfile. The environment variable picks the device, so it has to be set before PlayingWav is
// called.
class PlayingWavTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes googletest skip the test body, so the tests may rely on
        // there being speech.
        ASSERT_FALSE(voice_test::Speech().empty()) << "espeak-ng and sox make the test speech";
        played_ = folder_ / "played.wav";
        setenv("KX_AUDIO_OUTPUT", ("file:" + played_.string()).c_str(), 1);
        params_ = WavParams{};
        params_.Flags = 2;
        params_.LevelIntervalMs = 50;
    }
    // Runs even after a failed SetUp, so the chosen device does not leak into the next test of the
    // process.
    void TearDown() override { unsetenv("KX_AUDIO_OUTPUT"); }

    // A file made by sox from the test speech.
    std::filesystem::path SoxFile(const std::string& name, int rate, const std::string& options) {
        // The source is mono 16-bit speech at 8000 Hz, and sox does both the resampling and the
        // encoding. A failing sox is reported, but the path is returned all the same, and the test
        // goes on until its own checks stop it.
        const auto source = folder_ / "speech-source.wav";
        voice_test::WritePcmWave(source, voice_test::Speech(8000), 8000);
        const auto path = folder_ / name;
        EXPECT_TRUE(voice_test::Run("sox " + source.string() + " -r " + std::to_string(rate) + " " + options + " " +
                                    path.string()))
            << options;
        return path;
    }

    // What reached the device, and its format.
    voice_test::SndfileRead Played() { return voice_test::ReadWithSndfile(played_); }

    TempFolder folder_;
    std::filesystem::path played_;
    WavParams params_;
};

TEST_F(PlayingWavTest, DecodesEachFormatExactlyAsSoxDoes) {
    struct Format {
        const char* name;
        const char* soxOptions;
        int tag;
    };
    const Format formats[] = {
        {"pcm16.wav", "-c 1 -b 16 -e signed", 1},   {"pcm8.wav", "-c 1 -b 8 -e unsigned", 1},
        {"ima.wav", "-c 1 -e ima-adpcm", 17},        {"ms.wav", "-c 1 -e ms-adpcm", 2},
        {"gsm.wav", "-c 1 -e gsm-full-rate", 49},
    };
    for (const Format& f : formats) {
        const auto path = SoxFile(f.name, 11025, f.soxOptions);
        const auto expected = voice_test::DecodeWithSox(path);
        // DecodeWithSox returns nothing when sox fails. Without this check the sample loop below
        // would have nothing to compare, and expected[0] would not exist.
        ASSERT_GT(expected.size(), 10000u) << f.name;
        // Fresh parameters for each format, so the tag and rate checked below were written by this
        // call and not left over from the one before.
        params_ = WavParams{};
        ASSERT_EQ(PlayingWav(path.c_str(), &params_), 0) << f.name;
        EXPECT_EQ(params_.FormatTag, f.tag) << f.name;
        EXPECT_EQ(params_.SampleRate, 11025) << f.name;
        const auto played = Played();
        ASSERT_TRUE(played.opened) << f.name;
        EXPECT_EQ(played.sampleRate, 11025) << f.name;
        EXPECT_EQ(played.channels, 1) << f.name;
        // At the device's own rate the converter passes the samples through one sample late.
        ASSERT_GE(played.samples.size(), expected.size()) << f.name;
        // The first sample comes out twice: played[0] and played[1] both equal expected[0], and
        // from there on played[i + 1] belongs to expected[i]. The loop stops one short of the end,
        // because played is only known to be as long as expected.
        EXPECT_EQ(played.samples[0], expected[0]) << f.name;
        for (size_t i = 0; i + 1 < expected.size(); ++i)
            ASSERT_EQ(played.samples[i + 1], expected[i]) << f.name << " sample " << i;
        // Some filling after the end of the sound is allowed, but fewer than 1024 samples of it.
        EXPECT_LT(played.samples.size(), expected.size() + 1024) << f.name;
        // The length, in steps of 100 ms, from the RIFF length and the byte rate.
        EXPECT_NEAR(params_.LengthMs, expected.size() * 1000.0 / 11025, 150) << f.name;
    }
}

TEST_F(PlayingWavTest, EightKilohertzPlaysThroughAnElevenKilohertzDeviceByInterpolation) {
    std::vector<int16_t> source(8000);
    // Climbs by 35 or 38 a sample and falls back by about 20000 roughly every 540 samples. The
    // values stay between -10000 and 10001. Neighbours always differ, so an output taken from the
    // wrong place falls outside its interval.
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<int16_t>((i * 37) % 20000 - 10000 + i % 3);
    const auto path = folder_ / "ramp.wav";
    voice_test::WritePcmWave(path, source, 8000);
    ASSERT_EQ(PlayingWav(path.c_str(), &params_), 0);
    const auto played = Played();
    ASSERT_EQ(played.sampleRate, 11025);
    EXPECT_EQ(played.samples[0], source[0]);
    // 8000 x 11025 / 8000 = 11025 output samples. The multiplication comes first, so that the
    // division does not lose the fraction.
    const size_t converted = source.size() * 11025 / 8000;
    ASSERT_GE(played.samples.size(), converted - 2);
    // Each later sample lies between the two source samples around its own time.
    for (size_t k = 1; k + 2 < converted; ++k) {
        // Output 1000 belongs to source time 725.6, so j is 725 and the intervals starting at 723,
        // 724 and 725 are tried. The two earlier ones leave room for the converter's delay. The
        // loop bound keeps k inside the shortest output accepted above, and i + 1 inside the
        // source.
        const size_t j = k * 8000 / 11025;
        bool between = false;
        for (size_t i = j >= 2 ? j - 2 : 0; i <= j; ++i)
            between |= played.samples[k] >= std::min(source[i], source[i + 1]) &&
                       played.samples[k] <= std::max(source[i], source[i + 1]);
        ASSERT_TRUE(between) << "output " << k << " = " << played.samples[k];
    }
}

TEST_F(PlayingWavTest, StartPositionSeeksWholeBlocks) {
    const auto path = SoxFile("ima.wav", 11025, "-c 1 -e ima-adpcm");
    const auto expected = voice_test::DecodeWithSox(path);
    // 500 ms at 5588 bytes/s: 256 x ((50 x 5588 / 256) / 100) = 2560 bytes, ten blocks.
    params_.StartMs = 500;
    ASSERT_EQ(PlayingWav(path.c_str(), &params_), 0);
    const auto played = Played();
    ASSERT_GT(played.samples.size(), 1000u);
    // Ten blocks of 505 samples are skipped, so the sound starts at sample 5050 of the full
    // decoding, again one sample late. This works because an IMA block carries its own starting
    // state and can be decoded without those before it.
    for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(played.samples[i + 1], expected[10 * 505 + i]) << i;
}

TEST_F(PlayingWavTest, StartBeyondTheEndPlaysOneSilentBuffer) {
    const auto path = SoxFile("pcm16.wav", 8000, "-c 1 -b 16 -e signed");
    // An hour, far past the end of the few seconds of speech. Such a start is not an error: the
    // call returns 0 after one buffer of zeros.
    params_.StartMs = 3600000;
    ASSERT_EQ(PlayingWav(path.c_str(), &params_), 0);
    const auto played = Played();
    ASSERT_EQ(played.samples.size(), 256u);
    for (int16_t s : played.samples) EXPECT_EQ(s, 0);
}

TEST_F(PlayingWavTest, StopRequestEndsAtOnceWithoutError) {
    const auto path = SoxFile("pcm16.wav", 8000, "-c 1 -b 16 -e signed");
    // The stop bit is already set when the call begins, so nothing may reach the device.
    params_.Flags = 2 | 1;
    ASSERT_EQ(PlayingWav(path.c_str(), &params_), 0);
    EXPECT_EQ(params_.Flags, 0u) << "the stop bit is cleared when acted on, the play bit at the start";
    EXPECT_TRUE(Played().samples.empty());
}

TEST_F(PlayingWavTest, TwoChannelSoundGoesOutUnchangedAtItsOwnRate) {
    std::vector<int16_t> stereo(2 * 4096);
    // The left channel holds 0, 2, 4 and so on, the right one -1, -3, -5. Swapped, mixed or
    // dropped channels would therefore show at once.
    for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = static_cast<int16_t>(i % 2 ? -static_cast<int>(i) : i);
    const auto path = folder_ / "stereo.wav";
    voice_test::WritePcmWave(path, stereo, 8000, 2);
    ASSERT_EQ(PlayingWav(path.c_str(), &params_), 0);
    const auto played = Played();
    ASSERT_EQ(played.channels, 2);
    EXPECT_EQ(played.sampleRate, 8000);
    // Two-channel sound is not converted to 11025 Hz as mono is, so it has no sample of delay and
    // is compared from the very first value.
    ASSERT_GE(played.samples.size(), stereo.size());
    EXPECT_TRUE(std::equal(stereo.begin(), stereo.end(), played.samples.begin()));
}

TEST_F(PlayingWavTest, LevelHistoryEndsWithTheNewestMaximumAndMinimum) {
    // The wave repeats after 8 samples, so each level point of 400 samples covers 50 periods and
    // sees both extremes.
    std::vector<int16_t> square(8000);
    for (size_t i = 0; i < square.size(); ++i) square[i] = static_cast<int16_t>(i % 8 < 4 ? 9000 : -7000);
    const auto path = folder_ / "square.wav";
    voice_test::WritePcmWave(path, square, 8000);
    ASSERT_EQ(PlayingWav(path.c_str(), &params_), 0);
    // 400 samples a point: 20 points, the newest at the end of the area.
    EXPECT_EQ(params_.Levels[254], 9000);
    EXPECT_EQ(params_.Levels[255], -7000);
    // A point is a pair, maximum then minimum, and the newest pair is at 254 and 255. Going back
    // 19 pairs reaches index 216, the first of the 20 points; index 214 was never filled.
    EXPECT_EQ(params_.Levels[254 - 2 * 19], 9000);
    EXPECT_EQ(params_.Levels[254 - 2 * 20], 0) << "no point before the first";
}

TEST_F(PlayingWavTest, ShortLevelPointsKeepTheRawSamples) {
    // Sample number n, counted from 1, has the value (n - 1) x 10, so a level entry tells which
    // sample it came from.
    std::vector<int16_t> ramp(300);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i * 10);
    const auto path = folder_ / "ramp.wav";
    voice_test::WritePcmWave(path, ramp, 8000);
    params_.LevelIntervalMs = -1;  // fewer than two samples a point
    ASSERT_EQ(PlayingWav(path.c_str(), &params_), 0);
    // Samples are counted from 1; the current area holds counts 256..300 from its value 0 on.
    for (int i = 0; i < 45; ++i) EXPECT_EQ(params_.Levels[128 + i], (256 + i - 1) * 10) << i;
    EXPECT_EQ(params_.Levels[128 + 45], 0);
    for (int i = 0; i < 128; ++i) EXPECT_EQ(params_.Levels[i], (128 + i - 1) * 10) << i;
}

TEST_F(PlayingWavTest, RefusesWhatItCannotPlay) {
    std::vector<uint8_t> floatWave(44 + 400);
    FillWavFileHeader(1, 16, 8000, 400, floatWave.data());
    // The low byte of the format tag. The rest of the header stays valid, so the tag alone causes
    // the refusal.
    floatWave[20] = 3;  // IEEE float
    std::vector<uint8_t> noRate(floatWave);
    // Puts the PCM tag back into the copy, so that the rate of 0 is the only thing wrong with it.
    noRate[20] = 1;
    noRate[24] = noRate[25] = noRate[26] = noRate[27] = 0;
    std::vector<uint8_t> gsmStereo(60 + 65);
    FillWavFileHeader(49, 16, 8000, 65, gsmStereo.data());
    // The low byte of the channel count. Behind the 60 header bytes there is room for one whole
    // GSM block.
    gsmStereo[22] = 2;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int expected;
    };
    const Case cases[] = {
        {"float samples", floatWave, -63},
        {"sample rate 0", noRate, -62},
        {"two-channel GSM", gsmStereo, -63},
        {"not a wave file", std::vector<uint8_t>(300, 'x'), -62},
    };
    // -62 stands for a header that makes no sense, -63 for a proper one whose format is not
    // supported, and -61 below for a file that cannot be opened.
    for (const Case& c : cases) {
        const auto path = folder_ / "bad.wav";
        voice_test::WriteBytes(path, c.bytes);
        EXPECT_EQ(PlayingWav(path.c_str(), &params_), c.expected) << c.what;
    }
    EXPECT_EQ(PlayingWav((folder_ / "missing.wav").c_str(), &params_), -61);
}

TEST_F(PlayingWavTest, ADeviceThatCannotBeOpenedGivesMinus90) {
    const auto path = SoxFile("pcm16.wav", 8000, "-c 1 -b 16 -e signed");
    // Replaces the file device chosen in SetUp. The sound file itself is good, so the error can
    // only come from opening the device.
    setenv("KX_AUDIO_OUTPUT", "alsa:no-such-device-here", 1);
    EXPECT_EQ(PlayingWav(path.c_str(), &params_), -90);
}

// Steering from another thread, on the null device that plays in real time. The positions are
// counted in sample frames played, so the checks do not depend on how fast the machine is.
class SteeredPlayingTest : public PlayingWavTest {
protected:
    // An assertion that fails in the base SetUp returns only from there, and the lines below still
    // run; the test body is then skipped. The variable must be set after the base call, which
    // selects the file device.
    void SetUp() override {
        PlayingWavTest::SetUp();
        setenv("KX_AUDIO_OUTPUT", "null", 1);
        std::vector<int16_t> tone(3 * 8000);  // three seconds
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(i % 40 < 20 ? 5000 : -5000);
        path_ = folder_ / "three-seconds.wav";
        voice_test::WritePcmWave(path_, tone, 8000);
    }

    // PlayingWav runs on its own thread while steer runs on the test's. Until the join both
    // threads use params_, so steer has to go through atomic_ref; after the join the tests may
    // read the fields plainly. The result starts as 1, which none of the tests accept.
    template <class Steer>
    int PlaySteered(Steer steer) {
        int result = 1;
        std::thread player([&] { result = PlayingWav(path_.c_str(), &params_); });
        steer();
        player.join();
        return result;
    }

    // Gives up quietly after 20 seconds, so a player that makes no progress leads to a failed
    // check later instead of a loop without end.
    void WaitForPosition(int ms) {
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (std::atomic_ref<int32_t>(params_.PositionMs).load() < ms && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(10ms);
    }

    std::filesystem::path path_;
};

TEST_F(SteeredPlayingTest, RestartFromANewPositionPlaysOnFromThere) {
    const int result = PlaySteered([&] {
        WaitForPosition(200);
        // The new start must be stored before the play bit is set, or the player could see the
        // request and still read the old position. fetch_or changes only its own bit and keeps
        // what the player does to the others.
        std::atomic_ref<int32_t>(params_.StartMs).store(2500);
        std::atomic_ref<uint32_t>(params_.Flags).fetch_or(2);
    });
    ASSERT_EQ(result, 0);
    EXPECT_EQ(params_.Flags & 2, 0u);
    // The length is that of the whole sound, not of the part played after the restart.
    EXPECT_EQ(params_.LengthMs, 3000);
    // 2500 ms, then the last half second and the rounding of the final buffer.
    EXPECT_GE(params_.PositionMs, 3000);
    EXPECT_LE(params_.PositionMs, 3100);
}

TEST_F(SteeredPlayingTest, PauseKeepsThePositionAndResumesFromIt) {
    int pausedAt = 0;
    const int result = PlaySteered([&] {
        WaitForPosition(300);
        std::atomic_ref<uint32_t>(params_.Flags).fetch_or(4);
        // Gives the player time to notice the pause bit and to leave its position in StartMs.
        // Reading StartMs at once could still give the value from before the pause.
        std::this_thread::sleep_for(300ms);
        pausedAt = std::atomic_ref<int32_t>(params_.StartMs).load();
        // Clearing the bit is all it takes to resume; StartMs is left as the player set it.
        std::atomic_ref<uint32_t>(params_.Flags).fetch_and(~4u);
    });
    ASSERT_EQ(result, 0);
    EXPECT_GE(pausedAt, 300);
    EXPECT_LT(pausedAt, 3000);
    // Resumed from the paused position: it ends at the end of the sound.
    EXPECT_GE(params_.PositionMs, 3000);
    EXPECT_LE(params_.PositionMs, 3100);
}

TEST_F(SteeredPlayingTest, StopWhilePausedEndsTheCall) {
    const int result = PlaySteered([&] {
        WaitForPosition(200);
        std::atomic_ref<uint32_t>(params_.Flags).fetch_or(4);
        std::this_thread::sleep_for(100ms);
        // The pause bit is still set here, so the player must look for a stop request while it
        // waits. If it did not, the join in PlaySteered would never return.
        std::atomic_ref<uint32_t>(params_.Flags).fetch_or(1);
    });
    ASSERT_EQ(result, 0);
    EXPECT_EQ(params_.Flags & 1, 0u);
    // Less than the full three seconds shows that the stop ended the call and not the end of the
    // sound.
    EXPECT_LT(params_.PositionMs, 3000);
}

}  // namespace
