// ScaleWav: loudness, time windows, the formats it writes, and rewriting a file in place.
#include "kxcore32/kxcore32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "kxcore32/voice/tests/voice_fixtures.h"

namespace {

using voice_test::TempFolder;

class ScaleWavTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(voice_test::Speech().empty()) << "espeak-ng and sox make the test speech";
        source_ = folder_ / "source.wav";
        scaled_ = folder_ / "scaled.wav";
    }

    // A file in one of our own layouts: the speech written by ScaleWav from a plain PCM file.
    std::filesystem::path OwnFile(int tag) {
        const auto plain = folder_ / "plain.wav";
        voice_test::WritePcmWave(plain, voice_test::Speech(8000), 8000);
        const auto path = folder_ / ("own-" + std::to_string(tag) + ".wav");
        if (tag == 1) {
            EXPECT_EQ(ScaleWav(path.c_str(), plain.c_str(), 100, 0, 0), 0);
        } else {
            const char* encoding = tag == 2 ? "ms-adpcm" : tag == 17 ? "ima-adpcm" : "gsm-full-rate";
            const auto sox = folder_ / "sox.wav";
            EXPECT_TRUE(voice_test::Run("sox " + plain.string() + " -e " + encoding + " " + sox.string()));
            EXPECT_EQ(ScaleWav(path.c_str(), sox.c_str(), 100, 0, 0), 0);
        }
        return path;
    }

    TempFolder folder_;
    std::filesystem::path source_;
    std::filesystem::path scaled_;
};

TEST_F(ScaleWavTest, PercentScalesEverySampleOfTheWholeData) {
    std::vector<int16_t> samples(6000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i * 97) % 40000 - 20000);
    voice_test::WritePcmWave(source_, samples, 8000);
    struct Case {
        int percent;
        int divisor;
    };
    for (const Case c : {Case{100, 32000}, Case{50, 64000}, Case{150, 21333}, Case{4000000, 1}}) {
        ASSERT_EQ(ScaleWav(scaled_.c_str(), source_.c_str(), c.percent, 0, 0), 0) << c.percent;
        const auto read = voice_test::ReadWithSndfile(scaled_);
        ASSERT_EQ(read.samples.size(), samples.size()) << c.percent;
        for (size_t i = 0; i < samples.size(); ++i)
            ASSERT_EQ(read.samples[i], std::clamp(samples[i] * 32000 / c.divisor, -32768, 32767))
                << "percent " << c.percent << " sample " << i;
        EXPECT_EQ(std::filesystem::file_size(scaled_), 56u + 2 * samples.size()) << "our own 56-byte layout";
    }
}

TEST_F(ScaleWavTest, ZeroOrNegativePercentDoesNothing) {
    voice_test::WritePcmWave(source_, std::vector<int16_t>(100, 7), 8000);
    EXPECT_EQ(ScaleWav(scaled_.c_str(), source_.c_str(), 0, 0, 0), 0);
    EXPECT_EQ(ScaleWav(scaled_.c_str(), source_.c_str(), -5, 0, 0), 0);
    EXPECT_FALSE(std::filesystem::exists(scaled_));
}

TEST_F(ScaleWavTest, TimesSelectWholeBlocksOfTheData) {
    std::vector<int16_t> samples(8000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i);
    voice_test::WritePcmWave(source_, samples, 8000);
    // 16000 bytes a second in blocks of 2: 250 ms starts at sample 2000, 500 ms ends at 4000.
    ASSERT_EQ(ScaleWav(scaled_.c_str(), source_.c_str(), 100, 250, 500), 0);
    auto read = voice_test::ReadWithSndfile(scaled_);
    ASSERT_EQ(read.samples.size(), 2000u);
    EXPECT_EQ(read.samples.front(), 2000);
    EXPECT_EQ(read.samples.back(), 3999);
    // An end not after the start means the rest of the data.
    ASSERT_EQ(ScaleWav(scaled_.c_str(), source_.c_str(), 100, 750, 100), 0);
    read = voice_test::ReadWithSndfile(scaled_);
    ASSERT_EQ(read.samples.size(), 2000u);
    EXPECT_EQ(read.samples.front(), 6000);
}

TEST_F(ScaleWavTest, EightBitSoundIsWrittenAsSixteenBit) {
    std::vector<int16_t> samples(1000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((static_cast<int>(i % 256) - 128) * 256);
    voice_test::WritePcmWave(folder_ / "wide.wav", samples, 8000);
    ASSERT_TRUE(voice_test::Run("sox " + (folder_ / "wide.wav").string() + " -D -b 8 -e unsigned " + source_.string()));
    ASSERT_EQ(ScaleWav(scaled_.c_str(), source_.c_str(), 100, 0, 0), 0);
    EXPECT_EQ(voice_test::Soxi("-b", scaled_), "16");
    const auto read = voice_test::ReadWithSndfile(scaled_);
    ASSERT_EQ(read.samples.size(), samples.size());
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), read.samples.begin()));
}

TEST_F(ScaleWavTest, EachOwnLayoutIsRewrittenInPlaceAndStillReads) {
    struct Format {
        int tag;
        const char* soxEncoding;
    };
    for (const Format f : {Format{1, "Signed Integer PCM"}, Format{17, "IMA ADPCM"}, Format{2, "MS ADPCM"},
                           Format{49, "GSM"}}) {
        const auto path = OwnFile(f.tag);
        const auto before = voice_test::DecodeWithSox(path);
        const auto size = std::filesystem::file_size(path);
        ASSERT_EQ(ScaleWav(path.c_str(), path.c_str(), 50, 0, 0), 0) << f.tag;
        EXPECT_EQ(std::filesystem::file_size(path), size) << f.tag;
        EXPECT_EQ(voice_test::Soxi("-e", path), f.soxEncoding) << f.tag;
        const auto after = voice_test::DecodeWithSox(path);
        ASSERT_EQ(after.size(), before.size()) << f.tag;
        std::vector<int16_t> halved(before);
        for (auto& s : halved) s = static_cast<int16_t>(s / 2);
        // Re-encoding costs a little for the lossy formats; PCM is exact.
        if (f.tag == 1)
            EXPECT_EQ(after, halved);
        else
            EXPECT_GT(voice_test::BestSnrDb(halved, after, 2), f.tag == 49 ? 3.0 : 12.0) << f.tag;
    }
}

TEST_F(ScaleWavTest, InPlaceRefusesAHeaderOfAnotherLayoutAndLeavesTheFile) {
    // sox writes 16-bit PCM with a 44-byte header: its data do not start where ours would.
    voice_test::WritePcmWave(source_, voice_test::Speech(8000), 8000);
    const auto bytes = voice_test::ReadBytes(source_);
    EXPECT_EQ(ScaleWav(source_.c_str(), source_.c_str(), 50, 0, 0), -63);
    EXPECT_EQ(voice_test::ReadBytes(source_), bytes);
    // Into another file the same source is fine.
    EXPECT_EQ(ScaleWav(scaled_.c_str(), source_.c_str(), 50, 0, 0), 0);
}

TEST_F(ScaleWavTest, BadSourcesCostTheDestinationNothing) {
    voice_test::WriteBytes(scaled_, {1, 2, 3});
    voice_test::WriteBytes(source_, std::vector<uint8_t>(200, 'x'));
    EXPECT_EQ(ScaleWav(scaled_.c_str(), source_.c_str(), 100, 0, 0), -62);
    EXPECT_EQ(ScaleWav(scaled_.c_str(), (folder_ / "missing.wav").c_str(), 100, 0, 0), -61);
    EXPECT_EQ(voice_test::ReadBytes(scaled_), (std::vector<uint8_t>{1, 2, 3}));
    voice_test::WritePcmWave(source_, std::vector<int16_t>(10, 1), 8000);
    EXPECT_EQ(ScaleWav((folder_ / "no-such-folder" / "x.wav").c_str(), source_.c_str(), 100, 0, 0), -60);
}

}  // namespace
