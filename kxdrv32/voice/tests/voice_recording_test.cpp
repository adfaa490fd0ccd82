// The file side of recording: files that sox reads with the right format, rate and length, the
// pre-record ring, tails cut per event, short files deleted, names kept in their folder, appends,
// and a full disk that leaves a valid, shorter file.
#include "kxdrv32/voice/voice_recording.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/voice/tests/voice_data_fixtures.h"
#include "kxdrv32/voice/tests/voice_line_fixture.h"

namespace voice {
namespace {

namespace fs = std::filesystem;
using voice_test::Soxi;

class Recording : public voice_test::VoiceLine {
protected:
    // Records `samples` at `rowRate` into a new file of the receive folder.
    std::string Record(const std::vector<int16_t>& samples, int32_t wavFormat, int32_t recordFormat, int32_t rowRate,
                       int32_t mask = 0, VoiceRecording* keep = nullptr) {
        VoiceRecording local;
        VoiceRecording& rec = keep ? *keep : local;
        EXPECT_EQ(CreateVoiceFile(ctx_, rec, ctx_->settings.recPath, ""), 0);
        BeginRecordingFile(rec, wavFormat, recordFormat, rowRate, mask);
        WriteWavHeaderPlaceholder(ctx_, rec);
        for (int16_t s : samples) EXPECT_EQ(StoreRecordedSample(ctx_, rec, s), 0);
        WriteWavHeader(ctx_, rec, 0, false);
        return rec.fileName;
    }
};

TEST_F(Recording, SoxReadsEveryRecordedFormatWithItsRateAndLength) {
    const auto& speech = voice_test::Speech();
    ASSERT_FALSE(speech.empty());
    const std::vector<int16_t> input(speech.begin(), speech.begin() + 8000 * 3);
    struct Case {
        int32_t wavFormat, recordFormat, rowRate;
        const char* encoding;
        uint32_t fileRate;
        int headerBytes;
    };
    const Case cases[] = {
        {2, 289, 8000, "MS ADPCM", 8000, 90},
        {17, 289, 8000, "IMA ADPCM", 8000, 60},
        {49, 289, 8000, "GSM", 8000, 60},
        {1, 289, 8000, "Signed Integer PCM", 8000, 56},
        {0, 290, 8000, "Unsigned Integer PCM", 8000, 56},  // 8-bit modem data records 8-bit PCM
        {17, 272, 7200, "IMA ADPCM", 8000, 60},
        {1, 289, 9600, "Signed Integer PCM", 11025, 56},
        {2, 289, 16000, "MS ADPCM", 16000, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.wavFormat) + "/" + std::to_string(c.rowRate));
        const std::string file = Record(input, c.wavFormat, c.recordFormat, c.rowRate);
        EXPECT_EQ(Soxi("-r", file), std::to_string(c.fileRate));
        EXPECT_EQ(Soxi("-e", file), c.encoding);
        const auto bytes = voice_test::ReadBytes(file);
        ASSERT_GT(bytes.size(), static_cast<size_t>(c.headerBytes));
        const uint32_t data = static_cast<uint32_t>(bytes.size()) - c.headerBytes;
        EXPECT_EQ(wave::Le32(bytes.data() + 4), data + c.headerBytes);  // the whole file, as the system writes it
        EXPECT_EQ(wave::Le32(bytes.data() + c.headerBytes - 4), data);
        // The length: the input's duration at the file rate, less the unfinished last block.
        const double seconds = static_cast<double>(input.size()) / c.rowRate;
        const int64_t soxSamples = std::stoll(Soxi("-s", file));
        const int blockSamples = c.wavFormat == 2 ? 500 : c.wavFormat == 17 ? 505 : c.wavFormat == 49 ? 320 : 1;
        EXPECT_NEAR(soxSamples, seconds * c.fileRate, blockSamples + 2);
        if (c.rowRate == 8000 && c.recordFormat == 289) {
            // What sox decodes is the speech (IMA/MS ADPCM and PCM are close; GSM is 6 dB down).
            const auto decoded = voice_test::DecodeWithSox(file);
            std::vector<int16_t> reference(input);
            if (c.wavFormat == 49)
                for (auto& s : reference) s = static_cast<int16_t>(s / 2);
            const double snr = voice_test::BestSnrDb(reference, decoded, 3);
            EXPECT_GE(snr, c.wavFormat == 1 ? 60.0 : 9.0) << snr;
        }
    }
}

// The whole record path without a modem: the modem's bytes in its format, decoded, resampled and
// written; sox finds the speech at the file's rate and length.
TEST_F(Recording, ModemDataInEachFamilyBecomesAFileSoxReads) {
    struct Case {
        int32_t modemFormat;
        int32_t rowRate;
        int32_t wavFormat;
        double minSnrDb;  // against the speech at the file's rate (sox's resampling), 0: length only
    };
    const Case cases[] = {
        {kVoiceMuLaw, 8000, 17, 14}, {kVoiceG721, 8000, 2, 12},   {kVoiceRockwell4, 7200, 17, 0},
        {kVoiceKelto4, 8000, 1, 10}, {kVoiceGsmUsrFramed, 8000, 49, 4}, {kVoiceSigned16, 11025, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modemFormat);
        const auto& speech = voice_test::Speech(c.rowRate);
        ASSERT_FALSE(speech.empty());
        const auto modemBytes = voice_test::EncodeStream(c.modemFormat, speech);
        VoiceRecording rec;
        ASSERT_EQ(CreateVoiceFile(ctx_, rec, ctx_->settings.recPath, ""), 0);
        BeginRecordingFile(rec, c.wavFormat, c.modemFormat, c.rowRate, 0);
        WriteWavHeaderPlaceholder(ctx_, rec);
        ModemVoiceCodec codec;
        ASSERT_TRUE(InitModemVoiceCodec(&codec, c.modemFormat));
        int16_t samples[kMaxSamplesPerVoiceByte];
        for (uint8_t b : modemBytes) {
            const int n = DecodeModemVoiceByte(&codec, b, samples);
            for (int i = 0; i < n; ++i) ASSERT_EQ(StoreRecordedSample(ctx_, rec, samples[i]), 0);
        }
        WriteWavHeader(ctx_, rec, 0, false);
        const uint32_t fileRate = WavFileSampleRate(c.rowRate);
        EXPECT_EQ(Soxi("-r", rec.fileName), std::to_string(fileRate));
        EXPECT_NEAR(std::stod(Soxi("-D", rec.fileName)), double(speech.size()) / c.rowRate, 0.1);
        if (c.minSnrDb > 0) {
            std::vector<int16_t> reference(voice_test::Speech(8000));
            if (c.wavFormat == 49 || c.modemFormat == kVoiceGsmUsrFramed)
                for (auto& s : reference) s = static_cast<int16_t>(s / (c.wavFormat == 49 ? 4 : 2));
            const double snr = voice_test::BestSnrDb(reference, voice_test::DecodeWithSox(rec.fileName), 3);
            std::printf("modem format %d recorded as wave format %d: SNR %.1f dB\n", c.modemFormat, c.wavFormat, snr);
            EXPECT_GE(snr, c.minSnrDb);
        }
    }
}

TEST_F(Recording, ImaBlocksAreWholeAndAnUnfinishedBlockIsNotWritten) {
    VoiceRecording rec;
    // 505 x 3 + 200 samples at the file rate; the placeholder's zero sample and the resampler's
    // first output take two of them.
    const std::string file = Record(std::vector<int16_t>(505 * 3 + 200, 1000), 17, 289, 8000, 0, &rec);
    EXPECT_EQ(fs::file_size(file), 60u + 3 * 256);
}

TEST_F(Recording, PreRecordWritesTheRingOldestFirstWhenTheVoiceStarts) {
    VoiceRecording rec;
    ASSERT_EQ(CreateVoiceFile(ctx_, rec, ctx_->settings.recPath, ""), 0);
    BeginRecordingFile(rec, 1, 289, 8000, kRecordFlagPreRecord);
    WriteWavHeaderPlaceholder(ctx_, rec);
    for (int i = 0; i < 10000; ++i) StoreRecordedSample(ctx_, rec, static_cast<int16_t>(i));
    rec.voiceStarted = true;
    for (int i = 10000; i < 12000; ++i) StoreRecordedSample(ctx_, rec, static_cast<int16_t>(i));
    WriteWavHeader(ctx_, rec, 0, false);
    EXPECT_TRUE(Logged("Record is started"));
    const auto samples = voice_test::DecodeWithSox(rec.fileName);
    ASSERT_EQ(samples.size(), 4096u + 2000);
    // The ring held the last 4096 samples before the voice start, in their order (the resampler
    // delays by one sample).
    for (size_t i = 0; i < samples.size(); ++i) ASSERT_EQ(samples[i], static_cast<int16_t>(10000 - 4096 - 1 + i)) << i;
}

TEST_F(Recording, TailCutPerEndingEvent) {
    VoiceRecording rec;
    rec.recordFlags = 0x400;
    RecordingTail tail;
    tail.analysisRate = 8000;
    tail.blocksNow = 1000;
    struct Case {
        int event;
        RecordingTail tail;
        int32_t tenths;
    };
    auto with = [&](auto change) {
        RecordingTail t = tail;
        change(t);
        return t;
    };
    const Case cases[] = {
        {8, tail, 10},
        {11, tail, 10},
        {12, tail, 10},
        {15, with([](RecordingTail& t) { t.tenthsSinceKey = 30; }), 35},
        {15, with([](RecordingTail& t) { t.tenthsSinceKey = 151; }), 15},
        {15, tail, 15},  // no key time
        {16, with([](RecordingTail& t) { t.silenceLength = 5; }), 45},
        {16, with([](RecordingTail& t) { t.silenceLength = 0; }), 0},
        {-16, tail, 20},  // no tone start noted
        {-16, with([](RecordingTail& t) { t.toneStartBlock = 1000 - 188; }), 37},   // 30 + 7
        {-16, with([](RecordingTail& t) { t.toneStartBlock = 1000 - 500; }), 50},   // 80 + 7, at most 50
        {-16, with([](RecordingTail& t) { t.toneStartBlock = 1000 - 700; }), 20},   // 112 + 7: out of 20..100
        {17, with([](RecordingTail& t) { t.toneCount = 2, t.lastToneBlock = 1000 - 63; }), 14},  // 10 + 4
        {17, with([](RecordingTail& t) { t.toneCount = 2, t.lastToneBlock = 0; }), 40},          // clamped
        {17, with([](RecordingTail& t) { t.runBlocks = 125, t.runLimit = 30; }), 20},
        {17, with([](RecordingTail& t) { t.runBlocks = 20, t.runLimit = 30; }), 0},
        {0, with([](RecordingTail& t) { t.runBlocks = 125, t.runLimit = 30; }), 20},  // flags set: as 17
        {69, tail, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(TailTenthsToCut(rec, c.event, c.tail), c.tenths) << c.event;
    rec.recordFlags = kRecordFlagPlaceholder;
    EXPECT_EQ(TailTenthsToCut(rec, 0, cases[16].tail), 0);

    // Bytes: whole blocks of the format, at least one block left.
    rec.formatTag = kWavTagImaAdpcm;
    rec.fileRate = 8000;
    EXPECT_EQ(CutWavTail(ctx_, rec, 8, tail, 256 * 100), 256u * (100 - 15));  // 1 s = 4055 bytes = 15 blocks
    EXPECT_EQ(CutWavTail(ctx_, rec, 8, tail, 256 * 10), 256u);
    EXPECT_TRUE(Logged("Wav-file is cut off for 1.0s"));
}

TEST_F(Recording, SilenceEndedRecordingLosesItsTailAndShortOnesAreDeleted) {
    const std::vector<int16_t> fiveSeconds(8000 * 5 + 1, 3000);  // the resampler holds back one sample
    VoiceRecording rec;
    ASSERT_EQ(CreateVoiceFile(ctx_, rec, ctx_->settings.recPath, ""), 0);
    BeginRecordingFile(rec, 1, 289, 8000, 0x400);
    WriteWavHeaderPlaceholder(ctx_, rec);
    for (int16_t s : fiveSeconds) StoreRecordedSample(ctx_, rec, s);
    RecordingTail tail;
    tail.silenceLength = 2;
    WriteWavHeader(ctx_, rec, 16, true, tail);
    EXPECT_EQ(rec.lengthTenths, 50 - 15);
    EXPECT_EQ(Soxi("-D", rec.fileName), "3.500000");
    const std::string shortFile = rec.fileName;
    EXPECT_EQ(DeleteShortWav(ctx_, rec, 4), 1);
    EXPECT_FALSE(fs::exists(shortFile));
    EXPECT_TRUE(rec.fileName.empty());
    EXPECT_TRUE(Logged("Wav-file < 4s - deleted"));

    VoiceRecording kept;
    const std::string file = Record(fiveSeconds, 17, 289, 8000, 0, &kept);
    EXPECT_EQ(DeleteShortWav(ctx_, kept, 4), 0);
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(Recording, NamesStayInTheirFolder) {
    const std::string folder = ctx_->settings.recPath;
    for (const char* refused : {"../escape.wav", "sub/x.wav", "..\\x.wav", "a\\b.wav", "/etc/x.wav", "../notes.txt"}) {
        VoiceRecording rec;
        EXPECT_EQ(CreateVoiceFile(ctx_, rec, folder, refused), -1) << refused;
        EXPECT_EQ(rec.file, nullptr);
    }
    EXPECT_TRUE(Logged("Recording name refused"));
    EXPECT_FALSE(fs::exists(dir_ / "escape.wav"));

    VoiceRecording named;
    ASSERT_EQ(CreateVoiceFile(ctx_, named, folder, "he<l>lo?.wav"), 0);
    EXPECT_EQ(named.fileName, folder + "he-l-lo-.wav");
    EXPECT_EQ(ctx_->messageFilePath, named.fileName);
    std::fclose(named.file);

    // No name, or a name that is not a voice message: the next free numbered name.
    for (const char* name : {"", "notes.txt"}) {
        VoiceRecording next;
        ASSERT_EQ(CreateVoiceFile(ctx_, next, folder, name), 0);
        EXPECT_EQ(fs::path(next.fileName).parent_path(), fs::path(folder).parent_path());
        EXPECT_EQ(fs::path(next.fileName).filename().string().size(), 12u);
        EXPECT_EQ(fs::path(next.fileName).filename().string()[0], 'v');
        std::fclose(next.file);
    }
    // With a message name rule, its name (here the line and the caller's digits).
    gEngine.settings.inpFileNameFormat = 0x20 | 0x08;
    ctx_->callerId.number = "555-12";
    VoiceRecording ruled;
    ASSERT_EQ(CreateVoiceFile(ctx_, ruled, folder, ""), 0);
    EXPECT_NE(fs::path(ruled.fileName).filename().string().find("[55512]"), std::string::npos) << ruled.fileName;
    EXPECT_EQ(fs::path(ruled.fileName).extension(), ".wav");
    std::fclose(ruled.file);
}

TEST_F(Recording, AppendingAddsToTheDataTheHeaderCounts) {
    const std::vector<int16_t> twoSeconds(16000, 2000);
    VoiceRecording first;
    const std::string file = Record(twoSeconds, 2, 289, 8000, 0, &first);
    // A stray byte after the data must not end up inside the appended data.
    {
        std::FILE* f = std::fopen(file.c_str(), "ab");
        std::fputc(0x55, f);
        std::fclose(f);
    }
    VoiceRecording more;
    ASSERT_EQ(OpenVoiceFileToAppend(ctx_, more, file, 2), 0);
    EXPECT_EQ(more.lengthTenths, first.lengthTenths);
    BeginRecordingFile(more, 2, 289, 8000, 0);
    for (int16_t s : twoSeconds) StoreRecordedSample(ctx_, more, s);
    WriteWavHeader(ctx_, more, 0, false);
    EXPECT_EQ((fs::file_size(file) - 90) % 256, 0u);
    EXPECT_NEAR(std::stod(Soxi("-D", file)), 4.0, 0.15);

    VoiceRecording bad;
    voice_test::WriteBytes(dir_ / "bad.wav", std::vector<uint8_t>(200, 7));
    EXPECT_EQ(OpenVoiceFileToAppend(ctx_, bad, (dir_ / "bad.wav").string(), 2), kResultNotWave);
    EXPECT_EQ(OpenVoiceFileToAppend(ctx_, bad, (dir_ / "none.wav").string(), 2), kResultCannotAppend);
}

// A file size limit stands in for a full disk: writes beyond it fail as on a full file system.
TEST_F(Recording, AFullDiskEndsTheRecordingWithAValidShorterFile) {
    const auto& speech = voice_test::Speech();
    ASSERT_FALSE(speech.empty());
    for (int32_t format : {1, 2, 17, 49}) {
        SCOPED_TRACE(format);
        const std::string file = (dir_ / ("full-" + std::to_string(format) + ".wav")).string();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{10000, 10000};
            setrlimit(RLIMIT_FSIZE, &limit);
            VoiceRecording rec;
            if (CreateVoiceFile(ctx_, rec, dir_.path().string() + "/", fs::path(file).filename().string()) != 0) _exit(2);
            BeginRecordingFile(rec, format, 289, 8000, 0);
            WriteWavHeaderPlaceholder(ctx_, rec);
            int result = 0;
            for (size_t i = 0; i < speech.size() && result == 0; ++i) result = StoreRecordedSample(ctx_, rec, speech[i]);
            WriteWavHeader(ctx_, rec, 0, false);
            const bool logged = [&] {
                for (const std::string& line : LogRingLines(ctx_))
                    if (line.find("Wav-file write failed") != std::string::npos) return true;
                return false;
            }();
            _exit(result == kRecordWriteFailed && logged ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        const auto size = fs::file_size(file);
        EXPECT_LE(size, 10000u);
        EXPECT_GT(size, 10000u - 90 - 256);
        // sox reads the whole of it: the header's counts agree with the data on the disk.
        const auto bytes = voice_test::ReadBytes(file);
        EXPECT_EQ(wave::Le32(bytes.data() + 4), bytes.size());
        EXPECT_FALSE(voice_test::DecodeWithSox(file).empty());
        EXPECT_EQ(voice_test::Capture("sox -V2 " + file + " -n 2>&1 >/dev/null | grep -i -c -E 'premature|warn' || true"),
                  "0\n");
    }
}

TEST(InputGain, FixedLevelsMultiplyAndAutomaticGainLiftsQuietSpeechBehindItsDelay) {
    InputGain gain;
    ResetInputGain(gain, 8000);
    EXPECT_EQ(ApplyInputGain(gain, 2, 100, 8000, 1000), 2000);
    EXPECT_EQ(ApplyInputGain(gain, 2, 100, 8000, 20000), 32766);
    EXPECT_EQ(ApplyInputGain(gain, 0, 100, 8000, 1000), 0);

    // A quiet tone (mean magnitude ~ 630) comes out near the mean of 3000 the gain aims at.
    ResetInputGain(gain, 8000);
    std::vector<int16_t> out;
    for (int i = 0; i < 8000 * 8; ++i)
        out.push_back(ApplyInputGain(gain, -1, 100, 8000, static_cast<int16_t>(1000 * std::sin(i * 2 * M_PI * 440 / 8000))));
    double mean = 0;
    for (size_t i = out.size() - 8000; i < out.size(); ++i) mean += std::abs(out[i]);
    EXPECT_NEAR(mean / 8000, 3000, 300);
    // The first 64 samples are the delay line's zeros.
    ResetInputGain(gain, 8000);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(ApplyInputGain(gain, -1, 100, 8000, 5000), 0);
    EXPECT_NE(ApplyInputGain(gain, -1, 100, 8000, 5000), 0);
    // Silence below the threshold is not lifted beyond the threshold's gain; a threshold of 0 is safe.
    ResetInputGain(gain, 8000);
    for (int i = 0; i < 8000 * 8; ++i) ApplyInputGain(gain, -1, 0, 8000, 0);
    EXPECT_EQ(ApplyInputGain(gain, -1, 0, 8000, 10), 0);
}

}  // namespace
}  // namespace voice
