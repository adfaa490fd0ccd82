// The play sources decoded as sox decodes them, the seek to whole blocks, tones and
// multi-frequency sequences, and the encoding to the modem's format at its rate.
#include "kxdrv32/voice/voice_playback.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kxdrv32/voice/tests/voice_data_fixtures.h"

namespace voice {
namespace {

namespace fs = std::filesystem;

std::vector<int16_t> ReadAll(PlaySource& src) {
    std::vector<int16_t> all;
    std::vector<int16_t> chunk(1000);
    for (size_t n; (n = ReadPlaySamples(src, chunk.data(), chunk.size())) > 0;) all.insert(all.end(), chunk.begin(), chunk.begin() + n);
    return all;
}

// The power of one frequency in a stretch of samples (Goertzel), relative to the stretch's power.
double ToneShare(const std::vector<int16_t>& s, size_t from, size_t count, double frequency, double rate) {
    const double k = 2 * std::cos(2 * M_PI * frequency / rate);
    double s1 = 0, s2 = 0, energy = 0;
    for (size_t i = from; i < from + count; ++i) {
        const double s0 = s[i] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
        energy += double(s[i]) * s[i];
    }
    return (s1 * s1 + s2 * s2 - k * s1 * s2) / (energy * count / 2);
}

class Playback : public ::testing::Test {
protected:
    fs::path Sox(const std::string& name, const std::string& options, int rate = 8000, int channels = 1) {
        const fs::path source = dir_ / "source.wav", out = dir_ / name;
        if (!fs::exists(source)) voice_test::WritePcmWave(source, voice_test::Speech(), 8000);
        EXPECT_TRUE(voice_test::Run("sox " + source.string() + " -r " + std::to_string(rate) + " -c " +
                                    std::to_string(channels) + " " + options + " " + out.string()));
        return out;
    }
    voice_test::TempFolder dir_;
};

TEST_F(Playback, WaveFilesDecodeAsSoxDecodesThem) {
    ASSERT_FALSE(voice_test::Speech().empty());
    struct Case {
        const char* name;
        const char* options;
    };
    const Case cases[] = {
        {"pcm16.wav", "-e signed -b 16"}, {"pcm8.wav", "-e unsigned -b 8"}, {"ima.wav", "-e ima-adpcm"},
        {"ms.wav", "-e ms-adpcm"},        {"gsm.wav", "-e gsm-full-rate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = Sox(c.name, c.options);
        PlaySource src;
        ASSERT_EQ(OpenPlaySource(src, file.string(), 0), 0);
        EXPECT_EQ(src.sampleRate, 8000u);
        const auto ours = ReadAll(src);
        const auto theirs = voice_test::DecodeWithSox(file);
        ASSERT_FALSE(theirs.empty());
        // sox leaves a last ADPCM block's padding out; every sample it gives is ours.
        ASSERT_GE(ours.size(), theirs.size());
        EXPECT_LE(ours.size() - theirs.size(), 505u);
        EXPECT_EQ(std::vector<int16_t>(ours.begin(), ours.begin() + theirs.size()), theirs);
    }
}

TEST_F(Playback, AStereoFilePlaysItsLeftChannel) {
    const auto& speech = voice_test::Speech();
    std::vector<int16_t> stereo;
    for (size_t i = 0; i < 8000; ++i) {
        stereo.push_back(speech[i]);
        stereo.push_back(static_cast<int16_t>(-1000));
    }
    const fs::path file = dir_ / "stereo.wav";
    voice_test::WritePcmWave(file, stereo, 8000, 2);
    PlaySource src;
    ASSERT_EQ(OpenPlaySource(src, file.string(), 0), 0);
    EXPECT_EQ(ReadAll(src), std::vector<int16_t>(speech.begin(), speech.begin() + 8000));
}

TEST_F(Playback, AStartOffsetSeeksWholeBlocks) {
    const fs::path file = Sox("seek.wav", "-e ima-adpcm");
    PlaySource whole, seeked;
    ASSERT_EQ(OpenPlaySource(whole, file.string(), 0), 0);
    ASSERT_EQ(OpenPlaySource(seeked, file.string(), 1500), 0);
    // 1500 ms at 4055 bytes a second: 23 blocks of 256 bytes, 5888 bytes, 23 x 505 samples.
    EXPECT_EQ(whole.info.bytesPerSecond, 4055u);
    EXPECT_EQ(whole.dataLeft - seeked.dataLeft, 5888u);
    const auto all = ReadAll(whole), rest = ReadAll(seeked);
    ASSERT_EQ(all.size() - rest.size(), 23u * 505);
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), all.begin() + 23 * 505));
}

TEST_F(Playback, BadSourcesGiveTheirResultCodes) {
    voice_test::WriteBytes(dir_ / "junk.wav", std::vector<uint8_t>(300, 1));
    const fs::path floatWave = Sox("float.wav", "-e floating-point -b 32");
    PlaySource src;
    EXPECT_EQ(OpenPlaySource(src, (dir_ / "none.wav").string(), 0), kResultCannotOpen);
    EXPECT_EQ(OpenPlaySource(src, (dir_ / "junk.wav").string(), 0), kResultNotPlayableWave);
    EXPECT_EQ(OpenPlaySource(src, floatWave.string(), 0), kResultUnsupportedWave);
    EXPECT_EQ(OpenPlaySource(src, "-440x", 0), 0);
    EXPECT_EQ(OpenPlaySource(src, "--5", 0), kResultCannotOpen);
    EXPECT_TRUE(IsStopSource("-0"));
    ASSERT_EQ(OpenPlaySource(src, "-0", 0), 0);
    int16_t out[400];
    EXPECT_EQ(ReadPlaySamples(src, out, 400), 0u);
}

TEST_F(Playback, TonesHaveTheirRateLeadInAndFrequency) {
    ToneSettings tone{100, 500, 200, false};
    struct Case {
        int32_t frequency;
        uint32_t rate;
    };
    for (const Case c : {Case{425, 4000}, Case{901, 4000}, Case{902, 9600}, Case{1900, 9600}}) {
        SCOPED_TRACE(c.frequency);
        PlaySource src;
        ASSERT_EQ(OpenPlaySource(src, "-" + std::to_string(c.frequency), 0, tone), 0);
        EXPECT_EQ(src.sampleRate, c.rate);
        const auto s = ReadAll(src);
        ASSERT_EQ(s.size(), c.rate * 600 / 1000);
        for (size_t i = 0; i < c.rate / 10; ++i) ASSERT_EQ(s[i], 0) << i;  // lead-in: the 8-bit middle
        EXPECT_GT(ToneShare(s, c.rate / 10, c.rate / 4, c.frequency, c.rate), 0.9);
    }
    // At most 24000 samples, whatever the times.
    EXPECT_EQ(MakeToneSamples(1000, 9600, ToneSettings{0, 60000, 256, false}).size(), 24000u);
    const auto square = MakeToneSamples(500, 4000, ToneSettings{0, 100, 256, true});
    for (size_t i = 0; i + 1 < square.size(); ++i) ASSERT_TRUE(square[i] == 0 || square[i] == 255);
}

TEST_F(Playback, SequencesPlayTheirPairsInACycle) {
    const auto one = MakeSequenceSamples("1");
    // 254 characters at most, or until more than 24000 samples: 98 x 245 = 24010.
    EXPECT_EQ(one.size(), 98u * 245);
    EXPECT_EQ(MakeSequenceSamples("1xxxx").size(), 51u * 245);  // 'x' makes nothing but counts
    EXPECT_TRUE(MakeSequenceSamples("xyz").empty());
    PlaySource src;
    ASSERT_EQ(OpenPlaySource(src, "~5=", 0), 0);
    EXPECT_EQ(src.sampleRate, 6144u);
    const auto s = ReadAll(src);
    // '5' is 900 + 1300 Hz, '=' 1300 + 1700 Hz.
    EXPECT_GT(ToneShare(s, 0, 245, 900, 6144), 0.35);
    EXPECT_GT(ToneShare(s, 0, 245, 1300, 6144), 0.35);
    EXPECT_LT(ToneShare(s, 0, 245, 1700, 6144), 0.05);
    EXPECT_GT(ToneShare(s, 245, 245, 1700, 6144), 0.35);
}

TEST_F(Playback, AFileIsResampledAndEncodedToTheModemFormat) {
    const fs::path file = Sox("11k.wav", "-e signed -b 16", 11025);
    const fs::path reference = Sox("8k.wav", "-e signed -b 16", 8000);
    for (int32_t format : {289, 17, 257, 272}) {
        SCOPED_TRACE(format);
        PlaySource src;
        ASSERT_EQ(OpenPlaySource(src, file.string(), 0), 0);
        PlayEncoder enc;
        InitPlayEncoder(enc, format, 8000);
        SetPlaySourceRate(enc, src.sampleRate, 8000);
        std::vector<uint8_t> sent;
        std::vector<int16_t> chunk(2048);
        for (size_t n; (n = ReadPlaySamples(src, chunk.data(), chunk.size())) > 0;)
            for (size_t i = 0; i < n; ++i)
                ASSERT_EQ(EncodePlaySample(enc, chunk[i], [&](const uint8_t* b, int count) {
                              sent.insert(sent.end(), b, b + count);
                              return 0;
                          }),
                          0);
        if (format == 289) {
            EXPECT_EQ(std::count(sent.begin(), sent.end(), 0x10), 0);
        }
        const auto played = voice_test::DecodeStream(format, sent);
        const auto expected = voice_test::ReadWithSndfile(reference).samples;
        EXPECT_NEAR(static_cast<double>(played.size()), static_cast<double>(expected.size()), 30);
        // Per second, each with its own best alignment: the 2^-28 steps of the resampler drift by
        // about a sample over the file against sox's exact rate.
        double sum = 0;
        int seconds = 0;
        for (size_t at = 0; at + 8000 <= std::min(played.size(), expected.size()); at += 8000, ++seconds)
            sum += voice_test::BestSnrDb(std::vector<int16_t>(expected.begin() + at, expected.begin() + at + 8000),
                                         std::vector<int16_t>(played.begin() + at, played.begin() + at + 8000), 4);
        const double snr = sum / seconds;
        std::printf("11025 Hz file played as format %d at 8000 Hz: mean SNR %.1f dB against sox's resampling\n", format,
                    snr);
        EXPECT_GE(snr, format == 289 ? 12.0 : 10.0);
    }
    // A port result ends the encoding at once.
    PlayEncoder enc;
    InitPlayEncoder(enc, 257, 8000);
    EncodePlaySample(enc, 100, [](const uint8_t*, int) { return -2; });  // the resampler's first input
    EXPECT_EQ(EncodePlaySample(enc, 100, [](const uint8_t*, int) { return -2; }), -2);
}

}  // namespace
}  // namespace voice
