// The speech library against independent references: espeak-ng's own command line for the voice
// list and the length of speech, sox for reading the wave files it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numeric>
#include <sstream>
#include <thread>

#include "kxcore32/voice/tests/voice_fixtures.h"
#include "platform/binder/binder.h"
#include "platform/codepage/codepage.h"
#include "platform/process/run_command.h"
#include "platform/testing/test_env.h"
#include "speech/kxsapid/kxsapid.h"
#include "speech/kxsapid/text_file.h"

namespace {

// In both texts the first full stop ends a one-word greeting. A test below cuts there to get a
// much shorter text, so keep a short first sentence when changing them.
constexpr const char* kRussian = "Здравствуйте. Вам звонит факсимильный аппарат, оставьте сообщение после сигнала.";
constexpr const char* kEnglish = "Hello. You have reached the fax machine, please leave a message after the tone.";

// The record starts zeroed and the ranges stay 0, while the name goes in as code page 1251, the
// form in which the voice list gives it.
TtsVoiceRecord Voice(const char* name, int32_t volume = 0, int32_t rate = 0, int32_t pitch = 0,
                     int32_t generation = kTtsGenerationSapi5) {
    TtsVoiceRecord record{};
    record.generation = generation;
    SetTtsVoiceName(record, platform::Utf8ToCp1251(name));
    record.volume = volume;
    record.rate = rate;
    record.pitch = pitch;
    return record;
}

using voice_test::Rms;

// From the first to the last sample of speech. espeak-ng's own command line adds silence after
// the speech, and its timing varies by a few milliseconds from one call to the next.
double VoicedSeconds(const std::vector<int16_t>& samples) {
    // Starting with first past the end and last at 0 makes silence come out as 0 seconds, since
    // first < last then fails. Loud samples from index 2205 to 24255 give 22050 / 22050 = 1
    // second.
    size_t first = samples.size(), last = 0;
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::abs(samples[i]) > 500) {
            first = std::min(first, i);
            last = i;
        }
    return first < last ? static_cast<double>(last - first) / 22050 : 0;
}

// The loudness of each 200 ms of speech (about a syllable or two).
std::vector<double> Envelope(const std::vector<int16_t>& samples) {
    // At 22050 samples a second 4410 are 0.2 s. A tail shorter than a frame is left out: 10000
    // samples give two values and the last 1180 count for nothing.
    constexpr size_t kFrame = 4410;
    std::vector<double> envelope;
    for (size_t at = 0; at + kFrame <= samples.size(); at += kFrame)
        envelope.push_back(Rms(std::vector<int16_t>(samples.begin() + at, samples.begin() + at + kFrame)));
    return envelope;
}

// Compares the shape of two curves and not their height: {1, 2, 3} against {2, 4, 6} gives 4 /
// sqrt(2 * 8) = 1. A recording at half the loudness therefore still matches, which is why loudness
// has a check of its own.
double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
    // The longer curve's tail is ignored, so a difference in length has to be caught elsewhere.
    const size_t n = std::min(a.size(), b.size());
    double ma = 0, mb = 0;
    for (size_t i = 0; i < n; ++i) ma += a[i] / n, mb += b[i] / n;
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    // Empty or flat curves have no spread to divide by, and count as no match.
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// Two renderings of the same speech: espeak-ng never says a text twice quite alike.
void ExpectSameSpeech(const std::vector<int16_t>& a, const std::vector<int16_t>& b, const std::string& what) {
    // The second recording is the reference that sets the tolerances. For 5 s of speech 0.03 * 5 +
    // 0.01 allows 0.16 s; the fixed 10 ms matters for very short texts.
    EXPECT_NEAR(VoicedSeconds(a), VoicedSeconds(b), 0.03 * VoicedSeconds(b) + 0.01) << what;
    EXPECT_NEAR(Rms(a), Rms(b), 0.1 * Rms(b)) << what;
    EXPECT_GT(Correlation(Envelope(a), Envelope(b)), 0.8) << what;
}

// Googletest builds a new fixture for each test, so the folder and the file counter start afresh
// and tests share no files.
class SpeakTest : public ::testing::Test {
protected:
    struct Rendered {
        int32_t result;
        std::vector<int16_t> samples;  // as sox reads the file
    };

    Rendered Render(const TtsVoiceRecord& voice, const std::string& text, int32_t pieceSize = 0,
                    const int32_t* stop = nullptr) {
        // The counter gives each rendering its own file, so a test can hold several results
        // without one overwriting another. Reference draws on the same counter.
        const std::string path = folder_ / ("out" + std::to_string(++count_) + ".wav");
        // The library does not read the first and third arguments, so 3 and -1 have no effect on
        // the speech.
        const int32_t result = SpeakSAPITTSA(3, &voice, -1, text.c_str(), pieceSize, path.c_str(), stop);
        // The file is decoded whatever the result was, so callers check the result before relying
        // on the samples.
        return {result, voice_test::DecodeWithSox(path)};
    }
    // espeak-ng's own rendering of the text, read by sox.
    std::vector<int16_t> Reference(const std::string& voice, const std::string& text) {
        const std::string path = folder_ / ("reference" + std::to_string(++count_) + ".wav");
        EXPECT_EQ(platform::RunCommand({"espeak-ng", "-v", voice, "-w", path, text}), 0);
        return voice_test::DecodeWithSox(path);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        // The stream is a temporary that closes with this statement, so the file is complete when
        // its path is returned. Binary mode keeps line ends as they were passed in.
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
        return folder_ / name;
    }

    platform::testing::TempFolder folder_;
    int count_ = 0;
};

// Names are compared in the underscore form, "English_(Great_Britain)", because turning
// underscores back into blanks could alter a name that really contains one.
std::string BlanksAsUnderscores(std::string name) {
    for (char& c : name)
        if (c == ' ') c = '_';
    return name;
}

// The voice names of `espeak-ng --voices`, whose fourth column writes blanks as '_'.
std::vector<std::string> EspeakNgVoiceNames() {
    platform::CommandOutput output;
    EXPECT_EQ(platform::RunCommand({"espeak-ng", "--voices"}, &output), 0);
    std::istringstream in(output.out);
    std::vector<std::string> names;
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string priority, language, gender, name;
        // A line with fewer than four fields has no name to compare and is passed over.
        if (!(fields >> priority >> language >> gender >> name)) continue;
        names.push_back(name);
    }
    return names;
}

TEST_F(SpeakTest, VoiceListIsEspeakNgsVoicesWithTheFixedRanges) {
    const std::vector<std::string> expected = EspeakNgVoiceNames();
    // Guards against a listing that was not parsed: an empty list would let the loop below pass
    // without checking a voice.
    ASSERT_GT(expected.size(), 40u);
    // Ten spare records make the list end because the voices run out, not because the room does,
    // and leave a zeroed record behind the last voice to look at.
    std::vector<TtsVoiceRecord> records(expected.size() + 10);
    const int32_t result = GetSAPITTSDevicesA(3, records.data(), static_cast<int32_t>(records.size()));
    // The count sits in the upper 16 bits: 45 voices would give 45 * 65536 = 2949120. The lower
    // half stays 0.
    ASSERT_EQ(result, static_cast<int32_t>(expected.size()) << 16) << "voices x 65536, no older modes";
    for (size_t i = 0; i < expected.size(); ++i) {
        const TtsVoiceRecord& r = records[i];
        // Compared index by index, so the order of the voices has to agree as well as their names.
        EXPECT_EQ(BlanksAsUnderscores(r.name), platform::Utf8ToCp1251(expected[i])) << i;
        EXPECT_EQ(r.generation, 5);
        EXPECT_EQ((std::vector<int32_t>{r.volume, r.lowestVolume, r.highestVolume, r.rate, r.lowestRate, r.highestRate,
                                        r.pitch, r.lowestPitch, r.highestPitch}),
                  (std::vector<int32_t>{100, 0, 100, 0, -10, 10, 0, -10, 10}));
    }
    EXPECT_EQ(records[expected.size()].name[0], 0);
    EXPECT_NE(std::find(expected.begin(), expected.end(), "Russian"), expected.end());
}

TEST_F(SpeakTest, LibraryIsBoundByNameAsTheSettingsDialogBindsIt) {
    platform::SharedLibrary library;
    std::string error;
    ASSERT_TRUE(library.Load(platform::SharedLibraryFileName("kxsapid"), &error)) << error;
    auto* list = library.Bind<decltype(GetSAPITTSDevicesA)>("GetSAPITTSDevicesA", &error);
    ASSERT_NE(list, nullptr) << error;
    EXPECT_NE(library.Bind<decltype(SpeakSAPITTSA)>("SpeakSAPITTSA"), nullptr);
    EXPECT_NE(library.Bind<decltype(SpeakSAPITTSW)>("SpeakSAPITTSW"), nullptr);
    std::vector<TtsVoiceRecord> records(40);
    const int32_t result = list(3, records.data(), 40);
    // Error results have the top bit set and are negative, so this rules them out before the count
    // is shifted down.
    ASSERT_GT(result, 0);
    // With more than 40 voices the whole array is filled and no empty name follows, so the loop
    // needs the size check to stop.
    size_t names = 0;
    while (names < records.size() && records[names].name[0]) ++names;
    EXPECT_EQ(names, static_cast<size_t>(result >> 16));
}

TEST_F(SpeakTest, ListStopsAtTheRecordsGiven) {
    // One record more than the count passed in: the last must stay zeroed, which shows that
    // nothing is written past the limit.
    std::vector<TtsVoiceRecord> records(41);
    EXPECT_EQ(GetSAPITTSDevicesA(3, records.data(), 40), 40 << 16);
    EXPECT_NE(records[39].name[0], 0);
    EXPECT_EQ(records[40].name[0], 0);
    EXPECT_EQ(records[40].generation, 0);
}

TEST_F(SpeakTest, RussianAndEnglishAreSpokenIntoWaveFilesLikeEspeakNgSpeaksThem) {
    struct Case {
        const char* voice;
        const char* text;
    } cases[] = {{"Russian", kRussian}, {"English (Great Britain)", kEnglish}};
    for (const Case& c : cases) {
        const std::string path = folder_ / "voice.wav";
        const TtsVoiceRecord voice = Voice(c.voice);
        ASSERT_EQ(SpeakSAPITTSA(3, &voice, -1, c.text, 0, path.c_str(), nullptr), 0) << c.voice;
        EXPECT_EQ(voice_test::Soxi("-r", path), "22050");
        EXPECT_EQ(voice_test::Soxi("-b", path), "16");
        EXPECT_EQ(voice_test::Soxi("-c", path), "1");
        const std::vector<int16_t> samples = voice_test::DecodeWithSox(path);
        // Fails on a silent or nearly silent file before any comparison with the reference.
        EXPECT_GT(Rms(samples), 300) << c.voice;
        const std::vector<int16_t> reference = Reference(c.voice, c.text);
        ExpectSameSpeech(samples, reference, std::string(c.voice) + ": as espeak-ng's own rendering");

        // Keeps the text up to and including its first full stop, that is the greeting alone.
        const Rendered once = Render(voice, std::string(c.text).substr(0, std::string(c.text).find('.') + 1));
        const Rendered twice = Render(voice, std::string(c.text) + " " + c.text);
        ASSERT_EQ(once.result, 0);
        ASSERT_EQ(twice.result, 0);
        // The greeting has to take less than a third of the whole text's samples, and the doubled
        // text more than 1.9 times as many. Together they show that the length follows the text
        // and that nothing is cut off at the end.
        EXPECT_LT(once.samples.size() * 3, samples.size()) << c.voice;
        EXPECT_GT(twice.samples.size(), samples.size() * 19 / 10) << c.voice;
    }
}

TEST_F(SpeakTest, RateVolumeAndPitchChangeTheSpeech) {
    const Rendered normal = Render(Voice("Russian"), kRussian);
    const Rendered fast = Render(Voice("Russian", 0, 10), kRussian);
    const Rendered slow = Render(Voice("Russian", 0, -10), kRussian);
    const Rendered quiet = Render(Voice("Russian", 50), kRussian);
    const Rendered loudest = Render(Voice("Russian", 100), kRussian);
    const Rendered high = Render(Voice("Russian", 0, 0, 10), kRussian);
    // All results are checked first, so that the comparisons below don't measure the output of a
    // failed call.
    for (const Rendered* r : {&normal, &fast, &slow, &quiet, &loudest, &high}) ASSERT_EQ(r->result, 0);
    EXPECT_LT(fast.samples.size(), normal.samples.size() * 3 / 4);
    EXPECT_GT(slow.samples.size(), normal.samples.size() * 3 / 2);
    // Half the volume should give about half the amplitude; the band from 0.35 to 0.65 leaves room
    // for the variation between renderings.
    const double ratio = Rms(quiet.samples) / Rms(loudest.samples);
    EXPECT_GT(ratio, 0.35);
    EXPECT_LT(ratio, 0.65);
    ExpectSameSpeech(normal.samples, loudest.samples, "volume 0 keeps the engine's own volume, it never mutes");
    EXPECT_LT(Correlation(Envelope(high.samples), Envelope(normal.samples)), 0.95) << "a higher voice";
}

TEST_F(SpeakTest, UnknownVoiceNameSpeaksWithTheDefaultVoice) {
    // An empty name stands for the default voice here, and the unknown name must sound like it.
    const Rendered unnamed = Render(Voice(""), kEnglish);
    const Rendered unknown = Render(Voice("No Such Voice"), kEnglish);
    ASSERT_EQ(unnamed.result, 0);
    ASSERT_EQ(unknown.result, 0);
    ExpectSameSpeech(unknown.samples, unnamed.samples, "the default voice");
    ExpectSameSpeech(Render(Voice("rUSSIAN"), kRussian).samples, Render(Voice("Russian"), kRussian).samples,
                     "names match without regard to case");
}

TEST_F(SpeakTest, OlderGenerationVoicesAreMissingAndSayWhy) {
    const std::string path = folder_ / "none.wav";
    // Both records carry the older generation, which is refused before a session or a file is
    // opened. The name alone decides between the two codes.
    const TtsVoiceRecord named = Voice("Russian", 0, 0, 0, kTtsGenerationSapi4);
    const TtsVoiceRecord unnamed = Voice("", 0, 0, 0, kTtsGenerationSapi4);
    EXPECT_EQ(SpeakSAPITTSA(3, &named, -1, kRussian, 0, path.c_str(), nullptr), kTtsNoSapi4Modes);
    EXPECT_EQ(SpeakSAPITTSA(3, &unnamed, -1, kRussian, 0, path.c_str(), nullptr), kTtsSapi4FinderFoundNone);
    // The path was passed to both calls, so this shows that the refusal comes before the wave file
    // is created.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SpeakTest, TextFileIsSpokenPieceByPieceInOrder) {
    const std::string text =
        "Первый абзац сообщения. В нём два предложения.\n"
        "-----\n"
        "Second paragraph in English, spoken by the same voice, with a comma or two\n"
        "\n"
        "Третий абзац; он короче.\n";
    const std::string path = Write("text.txt", text);
    const TtsVoiceRecord voice = Voice("Russian");
    // With a piece size of 40 the second argument is the path of the text file, not words to
    // speak.
    const Rendered whole = Render(voice, path, 40);
    ASSERT_EQ(whole.result, 0);

    // The same pieces spoken one by one, in order, give the same samples.
    std::unique_ptr<kxsapid::TextFile> file = kxsapid::TextFile::Open(path);
    // Both strings live outside the loop because each call needs rest as the previous one left it;
    // a fresh one each time would lose text.
    std::u16string piece, rest;
    std::vector<std::vector<int16_t>> pieces;
    while (kxsapid::NextTextPiece(*file, piece, rest, 40)) {
        const Rendered one = Render(voice, platform::Utf16ToUtf8(piece));
        ASSERT_EQ(one.result, 0);
        pieces.push_back(one.samples);
    }
    // At least three pieces are needed for the file's order and its reverse to differ clearly; a
    // single piece would read the same both ways.
    ASSERT_GE(pieces.size(), 3u);
    ASSERT_LE(pieces.size(), 6u);
    // espeak-ng never says a text twice quite alike, so each piece is found by the loudness of its
    // speech at its place in the file's speech.
    auto matchesAtPlaces = [&](const std::vector<size_t>& order) {
        std::vector<double> matches;
        size_t at = 0;
        for (size_t i : order) {
            // Keeps the slice inside the recording. With 100000 samples, a piece of 8000 at 95000
            // is compared with the last 5000; for a piece starting at 103000 both ends become
            // 100000, the slice is empty and the match is 0.
            const size_t end = std::min(whole.samples.size(), at + pieces[i].size());
            const std::vector<int16_t> there(whole.samples.begin() + std::min(at, end), whole.samples.begin() + end);
            matches.push_back(Correlation(Envelope(there), Envelope(pieces[i])));
            // The place moves on by the length of the separate rendering, so small timing
            // differences add up towards the end of the file.
            at += pieces[i].size();
        }
        return matches;
    };
    std::vector<size_t> order(pieces.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    const std::vector<double> inOrder = matchesAtPlaces(order);
    std::reverse(order.begin(), order.end());
    const std::vector<double> reversed = matchesAtPlaces(order);
    auto mean = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / v.size(); };
    // A looser limit than the 0.8 for two whole renderings, as the places are only approximate.
    for (size_t i = 0; i < inOrder.size(); ++i) EXPECT_GT(inOrder[i], 0.4) << "piece " << i << " at its place";
    // A mean of 0.8 in order needs less than 0.3 in reverse. Without this, pieces that merely
    // resemble each other could pass in the wrong order.
    EXPECT_GT(mean(inOrder), mean(reversed) + 0.5) << "better in the file's order than in the opposite";
    std::vector<int16_t> joined;
    for (const std::vector<int16_t>& p : pieces) joined.insert(joined.end(), p.begin(), p.end());
    EXPECT_NEAR(VoicedSeconds(whole.samples), VoicedSeconds(joined), 0.03 * VoicedSeconds(joined));

    EXPECT_EQ(Render(voice, folder_ / "missing.txt", 40).result, kTtsTextFileNotOpened);
    // An empty file gives no piece, so the speaking loop never runs and its initial result,
    // success, is returned.
    EXPECT_EQ(Render(voice, Write("empty.txt", ""), 40).result, 0);
}

TEST_F(SpeakTest, WideCallSpeaksAsTheNarrowOne) {
    const std::string narrow = folder_ / "narrow.wav";
    // A Cyrillic file name makes the wide call convert its path as well as its text; a mistake in
    // either shows up when the file is decoded.
    const std::string wide = folder_ / "широкий.wav";
    const TtsVoiceRecord voice = Voice("Russian");
    ASSERT_EQ(SpeakSAPITTSA(3, &voice, -1, kRussian, 0, narrow.c_str(), nullptr), 0);
    ASSERT_EQ(SpeakSAPITTSW(3, &voice, -1, platform::Utf8ToUtf16(kRussian).c_str(), 0, platform::Utf8ToUtf16(wide).c_str(),
                            nullptr),
              0);
    ExpectSameSpeech(voice_test::DecodeWithSox(wide), voice_test::DecodeWithSox(narrow), "wide and narrow");
}

TEST_F(SpeakTest, WithoutAWaveFileTheSoundDeviceSpeaks) {
    const std::string device = folder_ / "device.wav";
    // Has to be set before the call, which opens its sound output anew. Here the output goes into
    // a file that can be compared.
    platform::testing::ScopedEnv output("KX_AUDIO_OUTPUT", "file:" + device);
    const TtsVoiceRecord voice = Voice("English (Great Britain)");
    // A null wave file name selects the sound device, and the call returns once all queued sound
    // has been played.
    ASSERT_EQ(SpeakSAPITTSA(3, &voice, -1, kEnglish, 0, nullptr, nullptr), 0);
    ExpectSameSpeech(voice_test::DecodeWithSox(device), Render(voice, kEnglish).samples, "device and file");
}

TEST_F(SpeakTest, RaisedStopFlagEndsSpeakingWithItsCode) {
    // Already raised before the call, so the stop does not depend on timing.
    int32_t stop = 1;
    const Rendered stopped = Render(Voice("Russian"), kRussian, 0, &stop);
    EXPECT_EQ(stopped.result, kTtsStopped);

    // Raised while the sound device plays (the null device plays at the pace of a card).
    platform::testing::ScopedEnv output("KX_AUDIO_OUTPUT", "null");
    std::string longText;
    for (int i = 0; i < 20; ++i) longText += std::string(kEnglish) + " ";
    stop = 0;
    const TtsVoiceRecord voice = Voice("English (Great Britain)");
    std::thread raiser([&] {
        // Gives the call time to get under way, so that the flag rises during the work and not
        // before it.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Stored atomically because the speaking thread reads the flag at the same time.
        __atomic_store_n(&stop, 1, __ATOMIC_RELEASE);
    });
    const auto start = std::chrono::steady_clock::now();
    // EXPECT and not ASSERT: a failed ASSERT would leave the test before the join, and destroying
    // a thread that is still joinable ends the whole program.
    EXPECT_EQ(SpeakSAPITTSA(3, &voice, -1, longText.c_str(), 0, nullptr, &stop), kTtsStopped);
    raiser.join();
    // Twenty sentences take over a minute to play; a stop ends the call long before.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(40));

    // A text file stops between pieces too.
    stop = 0;
    std::string paragraphs;
    for (int i = 0; i < 20; ++i) paragraphs += std::string(kEnglish) + "\n";
    // A paragraph to each line, spoken in pieces of 50, gives the loop many places between pieces
    // at which to see the flag.
    const std::string path = Write("long.txt", paragraphs);
    std::thread fileRaiser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        __atomic_store_n(&stop, 1, __ATOMIC_RELEASE);
    });
    EXPECT_EQ(SpeakSAPITTSA(3, &voice, -1, path.c_str(), 50, nullptr, &stop), kTtsStopped);
    fileRaiser.join();
}

TEST_F(SpeakTest, UnwritableWaveFileIsAnErrorAndLeavesNothing) {
    const TtsVoiceRecord voice = Voice("Russian");
    const std::string path = folder_ / "missing/out.wav";
    const int32_t result = SpeakSAPITTSA(3, &voice, -1, kRussian, 0, path.c_str(), nullptr);
    // The folder does not exist, and the system's error comes back in the Windows form: 0x80070000
    // with 2, file not found, in the low bits.
    EXPECT_EQ(static_cast<uint32_t>(result), 0x80070002u);
    EXPECT_FALSE(std::filesystem::exists(path));
    // A null voice is refused before the path is looked at, with a negative result.
    EXPECT_LT(SpeakSAPITTSA(3, nullptr, -1, kRussian, 0, path.c_str(), nullptr), 0);
}

TEST_F(SpeakTest, FullDiskIsAnError) {
    // This device accepts being opened but fails each write as if the disk were full; systems
    // without it skip the test.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const TtsVoiceRecord voice = Voice("Russian");
    // The low bits hold 0x70, which is 112, the Windows code for a full disk.
    EXPECT_EQ(static_cast<uint32_t>(SpeakSAPITTSA(3, &voice, -1, kRussian, 0, "/dev/full", nullptr)), 0x80070070u);
    // Cleaning up after a failure removes regular files only, which matters when the tests run
    // with rights to delete devices.
    EXPECT_TRUE(std::filesystem::exists("/dev/full")) << "only a file of its own is removed";
}

}  // namespace
