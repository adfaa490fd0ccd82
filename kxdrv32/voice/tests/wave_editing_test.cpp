// Normalising a recording in place and appending one wave file to another, read back by sox.
#include "kxdrv32/voice/wave_editing.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "kxdrv32/voice/tests/voice_line_fixture.h"
#include "kxdrv32/voice/voice_playback.h"
#include "kxdrv32/voice/voice_recording.h"

namespace voice {
namespace {

namespace fs = std::filesystem;

class WaveEditing : public voice_test::VoiceLine {
protected:
    // A recording of our own layout made through the recording path.
    std::string Recorded(const std::string& name, const std::vector<int16_t>& samples, int32_t wavFormat,
                         int32_t recordFormat = 289) {
        VoiceRecording rec;
        EXPECT_EQ(CreateVoiceFile(ctx_, rec, dir_.path().string() + "/", name), 0);
        BeginRecordingFile(rec, wavFormat, recordFormat, 8000, 0);
        WriteWavHeaderPlaceholder(ctx_, rec);
        for (int16_t s : samples) StoreRecordedSample(ctx_, rec, s);
        WriteWavHeader(ctx_, rec, 0, false);
        return rec.fileName;
    }
};

int Peak(const std::vector<int16_t>& s) {
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(int{v}));
    return peak;
}

TEST_F(WaveEditing, OnlyPeaksFrom599To19000AreNormalised) {
    const auto tones = voice_test::Tones(16000, 8000, 3000);
    struct Case {
        int32_t peak;
        bool changed;
    };
    for (const Case c : {Case{598, false}, Case{599, true}, Case{19000, true}, Case{19001, false}}) {
        const std::string file = Recorded("n" + std::to_string(c.peak) + ".wav", tones, 1);
        const auto before = voice_test::ReadBytes(file);
        EXPECT_EQ(MaximizeWav(ctx_, file, c.peak), 0);
        EXPECT_EQ(voice_test::ReadBytes(file) != before, c.changed) << c.peak;
        EXPECT_EQ(fs::file_size(file), before.size());
    }
    EXPECT_TRUE(Logged("Maximize from 599"));
}

TEST_F(WaveEditing, APeakOf16500DoublesEverySampleAndClips) {
    std::vector<int16_t> samples;
    for (int i = 0; i < 16000; ++i) samples.push_back(static_cast<int16_t>(i % 100 == 0 ? 20000 : (i % 200) * 40 - 4000));
    for (int32_t format : {1, 0}) {  // 16-bit PCM; 8-bit PCM from an 8-bit modem format stays 8-bit
        const std::string file = Recorded("double" + std::to_string(format) + ".wav", samples, format, format ? 289 : 290);
        const auto before = voice_test::DecodeWithSox(file);
        ASSERT_EQ(MaximizeWav(ctx_, file, 16500), 0);
        const auto after = voice_test::DecodeWithSox(file);
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(voice_test::Soxi("-b", file), format ? "16" : "8");
        for (size_t i = 0; i < after.size(); ++i) {
            const int expected = std::clamp(before[i] * 2, -32768, 32767);
            ASSERT_NEAR(after[i], expected, format ? 0 : 256) << i;
        }
        EXPECT_EQ(Peak(after), format ? 32767 : 32512);
    }
}

TEST_F(WaveEditing, AdpcmRecordingsAreNormalisedInPlace) {
    const auto tones = voice_test::Tones(16000, 8000, 4000);
    for (int32_t format : {2, 17, 49}) {
        const std::string file = Recorded("adpcm" + std::to_string(format) + ".wav", tones, format);
        const auto size = fs::file_size(file);
        const int before = Peak(voice_test::DecodeWithSox(file));
        ASSERT_EQ(MaximizeWav(ctx_, file, before), 0);
        EXPECT_EQ(fs::file_size(file), size);
        // kxcore32's GSM encoder takes its input 6 dB down, so a GSM file comes back at half.
        EXPECT_NEAR(Peak(voice_test::DecodeWithSox(file)), format == 49 ? 16500 : 32767, 33000 * 0.15) << format;
    }
}

TEST_F(WaveEditing, An11025Hz8BitFileAppendsToAnMsAdpcmMessage) {
    const std::string target = Recorded("message.wav", voice_test::Tones(16000, 8000, 8000), 2);
    const fs::path source = dir_ / "added.wav";
    ASSERT_TRUE(voice_test::Run("sox -n -r 11025 -c 1 -b 8 -e unsigned " + source.string() + " synth 1.5 sine 600 vol 0.5"));
    const double before = std::stod(voice_test::Soxi("-D", target));
    ASSERT_EQ(AppendWavFile(ctx_, target, source.string(), 2), 0);
    EXPECT_TRUE(Logged("Append file " + source.string() + " to file " + target));
    EXPECT_EQ(voice_test::Soxi("-e", target), "MS ADPCM");
    EXPECT_EQ(voice_test::Soxi("-r", target), "8000");
    EXPECT_EQ((fs::file_size(target) - 90) % 256, 0u);
    EXPECT_NEAR(std::stod(voice_test::Soxi("-D", target)), before + 1.5, 500.0 / 8000 + 0.01);
    // The appended part is the source's tone at the target's rate.
    const auto decoded = voice_test::DecodeWithSox(target);
    const std::vector<int16_t> tail(decoded.begin() + 17000, decoded.begin() + 27000);
    std::vector<int16_t> sine;
    for (int i = 0; i < 10000; ++i) sine.push_back(static_cast<int16_t>(16384 * std::sin(2 * M_PI * 600 * i / 8000.0)));
    EXPECT_GE(voice_test::BestSnrDb(sine, tail, 14), 10.0);
}

TEST_F(WaveEditing, FailingAppendsNameTheFileAndLeaveTheTargetAlone) {
    const std::string target = Recorded("keep.wav", voice_test::Tones(8000, 8000, 8000), 17);
    const auto before = voice_test::ReadBytes(target);
    const std::string missing = (dir_ / "missing.wav").string();
    EXPECT_EQ(AppendWavFile(ctx_, target, missing, 17), kResultCannotOpen);
    EXPECT_TRUE(Logged("Not open file " + missing));
    // A target in another format or layout is refused untouched (its header would be rewritten).
    const fs::path canonical = dir_ / "canonical.wav";
    voice_test::WritePcmWave(canonical, voice_test::Tones(8000, 8000, 8000), 8000);
    const auto canonicalBefore = voice_test::ReadBytes(canonical);
    EXPECT_EQ(AppendWavFile(ctx_, canonical.string(), target, 1), kResultUnsupportedWave);
    EXPECT_EQ(voice_test::ReadBytes(canonical), canonicalBefore);
    EXPECT_EQ(AppendWavFile(ctx_, target, canonical.string(), 2), kResultUnsupportedWave);
    EXPECT_EQ(voice_test::ReadBytes(target), before);
}

}  // namespace
}  // namespace voice
