// The speakers as their callers run them: real kxsapi and kxsapiw processes on a data folder of
// the test's own, their wave files read by sox.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "kxcore32/voice/tests/voice_fixtures.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"
#include "platform/process/process.h"
#include "platform/testing/test_env.h"
#include "speech/kxsapi/speaker.h"
#include "speech/kxsapi/speaker_result.h"

namespace kxsapi {
namespace {

namespace fs = std::filesystem;

// Cyrillic takes two bytes a letter in UTF-8, so this text also exercises the code page
// conversions on the way. It has 80 characters, which the piece size and length limits below rely
// on.
constexpr const char* kText = "Здравствуйте. Вам звонит факсимильный аппарат, оставьте сообщение после сигнала.";

// Each case gives the argument items and the complete command they should produce. Fields a case
// does not mention are expected to keep their defaults, so an option that leaks into another field
// is noticed too.
TEST(SpeakerCommandLine, ItemsBecomeTheTextAndTheOptions) {
    struct Case {
        std::vector<std::string> items;
        SpeakerCommand expected;
    };
    // Builds an expected command from a fresh one with the text "hello", so that a case states
    // only what differs from it.
    auto with = [](auto change) {
        SpeakerCommand c;
        c.hasText = true;
        c.text = "hello";
        change(c);
        return c;
    };
    // In the case with "/nRussian" and "/fout.wav" neither has a colon or digit after its letter,
    // so both are taken as text and then replaced by the later "hello". "/x:5" and "/q" have the
    // form of options and are skipped.
    const Case cases[] = {
        {{"hello"}, with([](SpeakerCommand&) {})},
        {{"first", "hello"}, with([](SpeakerCommand&) {})},
        {{"/#:40", "hello"}, with([](SpeakerCommand& c) { c.lineNumber = 40; })},
        {{"/n:\"Russian\"", "/o:50", "hello"}, with([](SpeakerCommand& c) {
             c.voiceNamed = true;
             c.voiceName = "Russian";
             c.volume = 50;
         })},
        {{"/N:English (America)", "hello"}, with([](SpeakerCommand& c) {
             c.voiceNamed = true;
             c.voiceName = "English (America)";
         })},
        {{"/O50", "/r-3", "/P:7", "/v4", "/d:2", "/c:100", "hello"}, with([](SpeakerCommand& c) {
             c.volume = 50;
             c.rate = -3;
             c.pitch = 7;
             c.generation = 4;
             c.soundDevice = 2;
             c.pieceSize = 100;
         })},
        {{"hello", "/f:\"out.wav\""}, with([](SpeakerCommand& c) {
             c.hasWaveFile = true;
             c.waveFile = "out.wav";
         })},
        {{"/x:5", "/q", "/nRussian", "/fout.wav", "hello"}, with([](SpeakerCommand& c) { c.text = "hello"; })},
        {{"hello", "\"/o:50\""}, with([](SpeakerCommand& c) { c.text = "/o:50"; })},
        {{"/c:80", "/home/user/message.txt"}, with([](SpeakerCommand& c) {
             // The path begins with a slash, but its third character is 'o', so it is text and not
             // an option.
             c.text = "/home/user/message.txt";
             c.pieceSize = 80;
         })},
        {{}, SpeakerCommand{}},
        {{"/o:50", "/n:Russian"}, [] {
             // Options without text are still recorded while hasText stays false, which is what
             // RunSpeaker tests.
             SpeakerCommand c;
             c.volume = 50;
             c.voiceNamed = true;
             c.voiceName = "Russian";
             return c;
         }()},
    };
    for (const Case& c : cases) {
        const SpeakerCommand got = ParseSpeakerCommand(c.items);
        const SpeakerCommand& e = c.expected;
        // Shows the items of a failing case in each message, since the loop alone would not tell
        // which case it was.
        std::string items;
        for (const std::string& i : c.items) items += "[" + i + "]";
        EXPECT_EQ(got.hasText, e.hasText) << items;
        EXPECT_EQ(got.text, e.text) << items;
        EXPECT_EQ(got.lineNumber, e.lineNumber) << items;
        EXPECT_EQ(got.voiceNamed, e.voiceNamed) << items;
        EXPECT_EQ(got.voiceName, e.voiceName) << items;
        EXPECT_EQ((std::vector<int>{got.generation, got.volume, got.pitch, got.rate, got.soundDevice, got.pieceSize}),
                  (std::vector<int>{e.generation, e.volume, e.pitch, e.rate, e.soundDevice, e.pieceSize}))
            << items;
        EXPECT_EQ(got.hasWaveFile, e.hasWaveFile) << items;
        EXPECT_EQ(got.waveFile, e.waveFile) << items;
    }
    // 2000 letters are 4000 bytes in UTF-8 but 2000 units in UTF-16. Counting units shows that the
    // limit applies to characters: a cut at 1559 bytes would leave fewer than 800 letters.
    std::string longText;
    for (int i = 0; i < 2000; ++i) longText += "ж";
    EXPECT_EQ(platform::Utf8ToUtf16(ParseSpeakerCommand({longText}).text).size(), kSpeakerTextChars);
}

// Masking imitates the exit status: -499 & 0xFF is 13, and 13 must lead back to -499. This works
// only while no two known codes share their low 8 bits, so a new code has to keep that true.
TEST(SpeakerCommandLine, ExitStatusGivesBackTheResult) {
    for (int32_t code : {0, -1, -2, -11, -401, -403, -404, -409, -411, -416, -442, -499})
        EXPECT_EQ(SpeakerResultOfExitStatus(code & 0xFF), code) << code;
    // The low byte is 2, which belongs to no known code, so the result is -254.
    EXPECT_EQ(SpeakerResultOfExitStatus(0x80070002 & 0xFF), 2 - 256);
}

using voice_test::Rms;

// Runs every test once for each of the two programs, with the program's name as the parameter.
// Each test gets a temporary folder with its own registry file, data folder and settings file, so
// tests can delete or add files without disturbing one another.
class Speakers : public ::testing::TestWithParam<const char*> {
protected:
    Speakers() : registry_("KX_REGISTRY_FILE", folder_ / "registry.ini"), output_("KX_AUDIO_OUTPUT", "null") {
        data_ = folder_ / "data";
        fs::create_directories(data_ + "/Temp");
        platform::IniFile(folder_ / "registry.ini").WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", data_);
        // TTS1 has only a name, so its rate and volume read as 0, the normal setting. TTS2 differs
        // in both, which lets a test hear which section was used: rate -10 would be 58 words a
        // minute and is raised to espeak-ng's lowest, 80.
        platform::IniFile settings(data_ + "/movrafax.ini");
        settings.WriteString("TTS1", "Name", "Russian");
        settings.WriteString("TTS2", "Name", "Russian");
        settings.WriteString("TTS2", "Rate", "-10");
        settings.WriteString("TTS2", "Volume", "50");
    }

    std::string Program() const { return std::string(KX_PROGRAM_DIR) + "/" + GetParam(); }
    bool wide() const { return std::string(GetParam()) == "kxsapiw"; }

    // Runs the speaker to its end; its result.
    int32_t Run(std::vector<std::string> arguments) {
        // RunSpeaker skips the first item as the program's path, so it has to be there.
        arguments.insert(arguments.begin(), Program());
        platform::Process process;
        EXPECT_EQ(process.Start(arguments), 0);
        int status = -1;
        // Allows two minutes, as the time depends on the synthesis. The status is turned back into
        // the signed result, so tests compare with the codes themselves.
        EXPECT_TRUE(process.Wait(120000, &status));
        return SpeakerResultOfExitStatus(status);
    }
    std::vector<int16_t> Temp(const std::string& name) { return voice_test::DecodeWithSox(data_ + "/Temp/" + name); }

    // Must stay the first member: members are built in the order of declaration, and registry_
    // takes its path from this folder.
    platform::testing::TempFolder folder_;
    std::string data_;
    platform::testing::ScopedEnv registry_;
    platform::testing::ScopedEnv output_;
};

// Covers the shortest useful command, then the choice of a line. The quoted file name without a
// folder must arrive in Temp without its quotes.
TEST_P(Speakers, TextAloneSpeaksWithTheFirstLinesSettingsIntoTemp) {
    ASSERT_EQ(Run({kText, "/f:\"one.wav\""}), 0);
    const std::string path = data_ + "/Temp/one.wav";
    EXPECT_EQ(voice_test::Soxi("-r", path), "22050");
    EXPECT_EQ(voice_test::Soxi("-b", path), "16");
    EXPECT_EQ(voice_test::Soxi("-c", path), "1");
    // A level above 300 tells speech from a file of silence.
    const std::vector<int16_t> one = Temp("one.wav");
    EXPECT_GT(Rms(one), 300);

    // Line 2 speaks slower and more quietly; line 40 does not exist and is line 1.
    ASSERT_EQ(Run({"/#:2", kText, "/f:two.wav"}), 0);
    ASSERT_EQ(Run({"/#:40", kText, "/f:forty.wav"}), 0);
    const std::vector<int16_t> two = Temp("two.wav"), forty = Temp("forty.wav");
    EXPECT_GT(two.size(), one.size() * 3 / 2);
    EXPECT_LT(Rms(two), Rms(one) * 0.7);
    EXPECT_NEAR(static_cast<double>(forty.size()), static_cast<double>(one.size()), 0.03 * one.size());
    EXPECT_NEAR(Rms(forty), Rms(one), 0.1 * Rms(one));
}

// The first run names no voice, so its "/o:50" has no effect and section TTS2 holds. The second
// names one, so only the command's values count and the rate, not given, is normal in spite of
// "/#:2".
TEST_P(Speakers, NamedVoiceTakesTheCommandLinesValuesAndNotTheSettings) {
    ASSERT_EQ(Run({"/#:2", "/o:50", kText, "/f:settings.wav"}), 0);
    ASSERT_EQ(Run({"/#:2", "/n:\"Russian\"", "/o:50", kText, "/f:named.wav"}), 0);
    ASSERT_EQ(Run({"/n:Russian", kText, "/f:loud.wav"}), 0);
    const std::vector<int16_t> settings = Temp("settings.wav"), named = Temp("named.wav"), loud = Temp("loud.wav");
    EXPECT_GT(settings.size(), named.size() * 3 / 2) << "without a voice name line 2's rate holds";
    // `loud` gives no volume, which means 100, so volume 50 should come out at about half its
    // level.
    EXPECT_NEAR(Rms(named) / Rms(loud), 0.5, 0.15) << "volume 50 of the command line";
    // Generation 4 asks for the older kind of voice, of which none exists, so even a known name
    // fails.
    EXPECT_EQ(Run({"/n:\"Russian\"", "/v:4", kText, "/f:old.wav"}), kTtsNoSapi4Modes);
}

// The first two runs have the settings file in place, so the missing text alone causes their
// result. It is deleted only afterwards, for the last run.
TEST_P(Speakers, MissingTextOrSettingsEndWithTheirCodes) {
    EXPECT_EQ(Run({}), kSpeakerNoText);
    EXPECT_EQ(Run({"/o:50", "/n:Russian"}), kSpeakerNoText);
    fs::remove(data_ + "/movrafax.ini");
    EXPECT_EQ(Run({kText}), kSpeakerNoSettings);
}

// The file is written in Windows-1251, so its lines are not valid UTF-8 and take the library's
// fallback. Each line has 80 characters, more than the piece size of 60. The wave path has a
// folder and so is used as it stands, Cyrillic name included.
TEST_P(Speakers, TextFileIsSpokenInPiecesIntoAnyFolder) {
    std::string text;
    for (int i = 0; i < 6; ++i) text += std::string(kText) + "\n";
    std::ofstream(folder_ / "message.txt", std::ios::binary) << platform::Utf8ToCp1251(text);
    const std::string wave = folder_ / "сообщение.wav";
    ASSERT_EQ(Run({"/c:60", folder_ / "message.txt", "/f:" + wave}), 0);
    ASSERT_EQ(Run({kText, "/f:once.wav"}), 0);
    const std::vector<int16_t> pieces = voice_test::DecodeWithSox(wave);
    // Six lines should last as long as six single readings, within a tenth; a piece lost or spoken
    // twice would show here.
    EXPECT_NEAR(static_cast<double>(pieces.size()), 6.0 * Temp("once.wav").size(), 0.1 * 6 * Temp("once.wav").size());
    EXPECT_EQ(Run({"/c:60", folder_ / "missing.txt", "/f:x.wav"}), kTtsTextFileNotOpened);
}

// Starts the speaker on a long text for the null device, which plays at the pace of a card.
platform::Process StartSpeaking(const std::string& program) {
    // Ten copies with their spaces are 810 characters, below kSpeakerTextChars, so nothing is cut
    // off.
    std::string longText;
    for (int i = 0; i < 10; ++i) longText += std::string(kText) + " ";
    platform::Process process;
    EXPECT_EQ(process.Start({program, longText}), 0);
    // Gives the process time to start and begin speaking before a test sends its signal. The check
    // after it makes sure that the text has not already ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(process.Running());
    return process;
}

// SIGTERM must lead to an orderly end with the library's stopped result, not to death by the
// signal.
TEST_P(Speakers, EndedSpeakerStopsWithTheStoppedResult) {
    platform::Process process = StartSpeaking(Program());
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(process.pid(), SIGTERM), 0);
    int status = -1;
    ASSERT_TRUE(process.Wait(30000, &status));
    EXPECT_EQ(SpeakerResultOfExitStatus(status), kTtsStopped);
    // The text has 90 words, about half a minute at the normal 175 a minute, so an end within 20
    // seconds cannot be the text's own.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << "long before the text's end";
}

// The signal sent from outside stands in for a real fault. The speaker has to write its log entry
// and still end with kSpeakerCrashed, which arrives as status 245.
TEST_P(Speakers, CrashIsLoggedAndEndsWithItsCode) {
    platform::Process process = StartSpeaking(Program());
    ASSERT_EQ(kill(process.pid(), SIGSEGV), 0);
    int status = -1;
    ASSERT_TRUE(process.Wait(30000, &status));
    EXPECT_EQ(SpeakerResultOfExitStatus(status), kSpeakerCrashed);
    std::ifstream in(data_ + (wide() ? "/LOG_TTSW.TXT" : "/LOG_TTS.TXT"), std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    std::string log = bytes;
    if (wide()) {
        // The wide log starts with the UTF-16 byte order mark, so decoding begins at index 2 and
        // joins the bytes low one first. The unsigned casts keep bytes from 80 up from spreading
        // their sign into the other half.
        ASSERT_EQ(bytes.substr(0, 2), "\xFF\xFE");
        std::u16string units;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
        log = platform::Utf16ToUtf8(units);
    } else {
        log = platform::Cp1251ToUtf8(bytes);
    }
    // The text has spaces and is expected in quotes, the program's path without them. No closing
    // quote is compared because kText is only the first of ten copies. The two logs differ in the
    // space after "CMD:".
    const std::string head = std::string(wide() ? "CMD: " : "CMD:") + Program() + " \"" + kText;
    EXPECT_EQ(log.substr(0, head.size()), head);
    EXPECT_NE(log.find("\r\n"), std::string::npos);
    EXPECT_NE(log.find("  Exception=C0000005  Addr="), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, Speakers, ::testing::Values("kxsapi", "kxsapiw"));

}  // namespace
}  // namespace kxsapi
