/*
 * Runs the playing, recording, speech and event sound code on real files. Sox makes the input,
 * environment variables put files in place of the sound card, and soxi reads back what arrived.
 * The work goes on in the background, so a test sets the environment first, starts the work, waits
 * for its flag to clear and only then reads the result. The calls go through the WaveExports
 * table, which has to be bound beforehand; tests that blank an entry put the table back.
 */
#include "client/common/wave_threads.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "client/common/event_sounds.h"
#include "client/common/ini_file.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "shared_records/line_record.h"
#include "platform/process/command_line.h"
#include "platform/process/run_command.h"
#include "platform/shm/shared_memory.h"
#include "client/common/tests/script_output.h"
#include "platform/testing/test_env.h"
#include "speech/kxsapi/speaker.h"

namespace kx {
namespace {

using platform::testing::ScopedEnv;
using platform::testing::TempFolder;

// As a global it is constructed before main, and so before a test creates shared memory.
platform::testing::IsolatedObjects gObjects;

// The flag is tested before the clock, so a flag that is already clear gives true at once. A
// thread that hangs gives false after the timeout instead of blocking the whole run.
bool WaitUntilClear(const std::atomic<bool>& flag, int timeoutMs = 20000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (flag) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A failed command gives a text that cannot equal an expected output, so its error message appears
// in the failed check.
std::string Tool(const std::vector<std::string>& argv) {
  platform::CommandOutput output;
  return platform::RunCommand(argv, &output) == 0 ? output.out : "<failed: " + output.err + ">";
}

// A sine of `seconds` made by sox, 8000 Hz 16-bit mono.
std::string MakeTone(const TempFolder& folder, const std::string& name, const std::string& seconds) {
  const std::string file = folder / name;
  Tool({"sox", "-n", "-r", "8000", "-b", "16", "-c", "1", file, "synth", seconds, "sine", "440", "vol", "0.5"});
  return file;
}

// Binds the exports once for the suite. TearDown stops the threads before folder_ is destroyed, so
// none is left using a file in a deleted folder.
class WaveThreadsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(BindWaveExports()); }
  void TearDown() override { StopWaveThreads(10000); }
  TempFolder folder_;
};

TEST_F(WaveThreadsTest, PlayingASoxFileThroughTheFileDevicePlaysItsWholeLength) {
  const std::string tone = MakeTone(folder_, "tone.wav", "1.5");
  const std::string played = folder_ / "played.wav";
  ScopedEnv output("KX_AUDIO_OUTPUT", "file:" + played);
  PlayWavFile(tone, 0);
  // The flag must already be set when PlayWavFile returns, or the wait below could end before
  // playing had begun.
  EXPECT_TRUE(IsPlaying);
  ASSERT_TRUE(WaitUntilClear(IsPlaying));
  EXPECT_EQ(WavResult.load(), 0);
  EXPECT_EQ(WaveLengthMs(), 1500);
  // The card takes mono sound at 11025 Hz or more; sox reads back what it got: the file's length,
  // give or take the last buffer's padding (one level interval).
  EXPECT_EQ(Tool({"soxi", "-r", played}), "11025\n");
  const double seconds = std::stod(Tool({"soxi", "-D", played}));
  EXPECT_GE(seconds, 1.5);
  EXPECT_LT(seconds, 1.5 + kWavLevelIntervalMs / 1000.0);
  EXPECT_GE(WavePositionMs(), 1500);
  EXPECT_LT(WavePositionMs(), 1500 + kWavLevelIntervalMs);
}

TEST_F(WaveThreadsTest, AMissingFileStartsNothing) {
  // 123 is a marker: finding it unchanged shows that no thread ran and wrote a result.
  WavResult = 123;
  PlayWavFile(folder_ / "none.wav", 0);
  EXPECT_FALSE(IsPlaying);
  EXPECT_EQ(WavResult.load(), 123);
}

TEST_F(WaveThreadsTest, WithoutTheExportTheThreadEndsAtOnceWithMinusOne) {
  const std::string tone = MakeTone(folder_, "tone.wav", "0.2");
  const TWaveExports bound = WaveExports;
  WaveExports.PlayingWav = nullptr;
  PlayWavFile(tone, 0);
  // The thread has to end before the table is put back, or it might find the restored export and
  // play after all.
  ASSERT_TRUE(WaitUntilClear(IsPlaying));
  EXPECT_EQ(WavResult.load(), -1);
  WaveExports = bound;
}

TEST_F(WaveThreadsTest, RecordingEndsAtItsLimitWithTheCardsSamples) {
  const std::string source = MakeTone(folder_, "line.wav", "0.5");
  const std::string recorded = folder_ / "recorded.wav";
  ScopedEnv input("KX_AUDIO_INPUT", "file:" + source);
  RecordWavFile(recorded, 1, 1, 8000);
  EXPECT_TRUE(IsRecording);
  ASSERT_TRUE(WaitUntilClear(IsRecording));
  EXPECT_EQ(WavResult.load(), 0);
  // The source's 0.5 s at 8000 samples a second makes 4000 samples.
  EXPECT_EQ(Tool({"soxi", "-s", recorded}), "4000\n");
  EXPECT_EQ(Tool({"soxi", "-r", recorded}), "8000\n");
}

TEST_F(WaveThreadsTest, AStopEndsARecordingLongBeforeItsLimit) {
  const std::string source = MakeTone(folder_, "line.wav", "0.5");
  ScopedEnv input("KX_AUDIO_INPUT", "file:" + source);
  const auto started = std::chrono::steady_clock::now();
  RecordWavFile(folder_ / "recorded.wav", 1, 60, 8000);
  StopWave();
  ASSERT_TRUE(WaitUntilClear(IsRecording, 30000));
  // The recording was allowed 60 s, so ending within 30 s can only come from the stop.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}

TEST(SpeechCommand, TimeLimitAndFileModeFollowTheTextOrTextFile) {
  TempFolder folder;
  // The capitals in the extension show that a text file is recognised whatever the case of its
  // name.
  const std::string textFile = folder / "say.TXT";
  std::ofstream(textFile) << "0123456789";
  // The limit is 600 ms a character: 5 give 3000, 6 Cyrillic letters 3600, and the ten in the text
  // file 6000. A text file also sets the file mode to 500, which is passed on as /c:500. The last
  // case is a text that looks like a switch and must remain text. The voice switches /n, /v, /o,
  // /r and /p appear only when a voice is named.
  struct Case {
    std::string text, voice;
    uint32_t limitMs;
    int fileMode;
    std::vector<std::string> tail;  // the arguments after the program
  } cases[] = {
      {"Hello", "", 3000, 0, {"\"Hello\"", "/c:0", "/#:2"}},
      {"Привет", "", 3600, 0, {"\"Привет\"", "/c:0", "/#:2"}},  // characters, not bytes
      {textFile, "", 6000, 500, {"\"" + textFile + "\"", "/c:500", "/#:2"}},
      {"/o:50", "Anna \"RU\"", 3000, 0, {"\"/o:50\"", "/c:0", "/#:2", "/n:\"Anna \"RU\"\"", "/v:4", "/o:80", "/r:-2", "/p:5"}},
  };
  for (const Case& c : cases) {
    const TSpeechCommand command = SpeechCommand(c.text, "/opt/movrafax/", 2, c.voice, 80, -2, 5, 4);
    EXPECT_EQ(command.limitMs, c.limitMs) << c.text;
    EXPECT_EQ(command.fileMode, c.fileMode) << c.text;
    std::vector<std::string> expected{"/opt/movrafax/kxsapi"};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(command.argv, expected);
    // The command line kxcore32 starts splits back into exactly these arguments, and kxsapi reads
    // the text, line and voice from them.
    const std::vector<std::string> argv = platform::SplitCommandLine(SpeechCommandLine(command));
    EXPECT_EQ(argv, expected);
    // The parser takes the arguments alone, so the program's path is dropped first.
    const kxsapi::SpeakerCommand spoken = kxsapi::ParseSpeakerCommand({argv.begin() + 1, argv.end()});
    EXPECT_EQ(spoken.text, c.text);
    EXPECT_EQ(spoken.lineNumber, 2);
    EXPECT_EQ(spoken.pieceSize, c.fileMode);
    EXPECT_EQ(spoken.voiceName, c.voice);
    // Without a voice no /o switch is passed, so the volume of 80 given above never arrives and
    // reads as 0.
    EXPECT_EQ(spoken.volume, c.voice.empty() ? 0 : 80);
  }
}

TEST(SpeakText, TheSpeechProgramGetsTheTextAsOneArgumentAndTheStopFlagEndsIt) {
  ASSERT_TRUE(BindWaveExports());
  TempFolder folder;
  const std::string program = folder / "kxsapi";
  // The script stands in for the speech program: it writes each argument in brackets, so the
  // output shows where one ends and the next begins. With exec the sleep takes over the shell's
  // process, so the process that was started is also the one that has to be stopped.
  std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$0.out\"\nexec sleep 20\n";
  // A file written through a stream is not executable until its mode is changed.
  chmod(program.c_str(), 0755);
  std::atomic<int32_t> stop{0};
  const std::string text = "a \" /e b";  // a quote in the text must not end the argument
  const auto started = std::chrono::steady_clock::now();
  SpeakText(text, folder.path(), &stop, 1);
  EXPECT_TRUE(IsSpeaking);
  // The shell creates the output file empty before it writes the first argument, so the wait is
  // for text and not just for the file.
  const std::string got = testing::WaitForOutput(program + ".out", [](const std::string& text) { return !text.empty(); });
  EXPECT_EQ(got, "[\"a \" /e b\"][/c:0][/#:1]");
  // The flag is raised only after the output was read; sooner, it could end the script before it
  // wrote its arguments.
  stop = kSpeechStopRequest;
  ASSERT_TRUE(WaitForSpeech(10000));
  EXPECT_FALSE(IsSpeaking);
  // Ended by the flag, well before the program's own end or the 4.8 s limit.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
}

TEST(SpeakText, WithoutKxcore32NothingIsSpoken) {
  const TWaveExports bound = WaveExports;
  WaveExports.CreateProcessAndWaitStoppedIt = nullptr;
  std::atomic<int32_t> stop{0};
  SpeakText("Hello", "/nowhere/", &stop, 1);
  EXPECT_FALSE(IsSpeaking);
  WaveExports = bound;
}

// --- Event sounds ------------------------------------------------------------------------------

TEST(EventSounds, NamesAndFilesFollowTheTableAndTheSettings) {
  struct Case {
    int n;
    // Names are defined for 1 to 26, and several numbers share one. The numbers just outside, 0
    // and 27, give an empty name.
    std::string_view name;
  } cases[] = {{1, "start"}, {3, "error"}, {5, "tick"}, {22, "zvon"}, {23, "tick"}, {24, "telephon"}, {26, "telephon"},
               {0, ""}, {27, ""}};
  for (const Case& c : cases) EXPECT_EQ(EventSoundName(c.n), c.name) << c.n;

  TempFolder folder;
  // DataPath needs its closing slash, as file names are appended to it directly.
  DataPath = folder.path() + "/";
  MainIni = std::make_unique<TIniFile>(folder / "movrafax.ini");
  const std::string own = folder / "own.wav";
  // The content is no sound at all: a file named in the settings is accepted because it exists.
  std::ofstream(own) << "x";
  MainIni->WriteString("Sounds", "Sound2", own);
  MainIni->WriteString("Sounds", "Sound3", folder / "gone.wav");
  EXPECT_EQ(GetEventSoundFile(2), own);
  EXPECT_EQ(GetEventSoundFile(3), DataPath + "Sounds/error.wav");  // the named file is missing
  EXPECT_EQ(GetEventSoundFile(24), DataPath + "Sounds/telephon.wav");
  // MainIni is global and would outlive this test's folder, so it is released here.
  MainIni.reset();
}

class EventSoundGate : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(BindWaveExports());
    DataPath = folder_.path() + "/";
    std::filesystem::create_directories(folder_ / "Sounds");
    Tool({"sox", "-n", "-r", "8000", "-b", "16", "-c", "1", folder_ / "Sounds/ok.wav", "synth", "0.1", "sine", "300"});
    ASSERT_TRUE(mapping_.Create(LineRecordName(1, false), sizeof(LineRecord)));
    CurrentLineNumber = 1;
    CurrentLineBlock = {};
  }
  void TearDown() override {
    EventSoundMask = 0;
    StopSoundFile();
  }
  // Whether sound 7 ("ok") reached the sound card.
  bool Plays() {
    // The file of an earlier call is removed first, so its presence afterwards speaks for this
    // call alone.
    std::filesystem::remove(played_);
    PlayEventSound(7);
    StopSoundFile();  // waits for the player
    return std::filesystem::exists(played_);
  }
  TempFolder folder_;
  // Members are initialised in the order they are declared: folder_ first, then this path, then
  // the environment variable built from it. Reordering them would use a member before it exists.
  std::string played_ = folder_ / "card.wav";
  ScopedEnv output_{"KX_AUDIO_OUTPUT", "file:" + played_};
  platform::SharedMemory mapping_;
};

TEST_F(EventSoundGate, ASoundPlaysOnlyWhenTheMaskTheLineAndItsStateLetIt) {
  EventSoundMask = 0;
  EXPECT_FALSE(Plays());
  // Sound n has bit n - 1 in the mask, so sound 7 needs bit 6.
  EventSoundMask = 1u << 6;
  EXPECT_TRUE(Plays());
  static_cast<LineRecord*>(mapping_.data())->lineState = kLineStateMemoryModem;
  EXPECT_FALSE(Plays());
  // The line's state is put back first, so that the eventSounds setting is the only thing left to
  // silence the sound.
  static_cast<LineRecord*>(mapping_.data())->lineState = kLineStateWaiting;
  CurrentLineBlock.eventSounds = false;
  EXPECT_FALSE(Plays());
}

TEST_F(EventSoundGate, MinusOneStopsAPlayingSoundEvenWithTheMaskOff) {
  // The null device plays in real time: a long sound is still playing when the stop comes.
  ScopedEnv realTime("KX_AUDIO_OUTPUT", "null");
  const std::string longSound = folder_ / "long.wav";
  Tool({"sox", "-n", "-r", "8000", "-b", "16", "-c", "1", longSound, "synth", "60", "sine", "300"});
  // With the mask at 0 an ordinary event sound is refused, so the stop request must take effect
  // regardless of the mask.
  EventSoundMask = 0;
  const auto started = std::chrono::steady_clock::now();
  PlaySoundFile(longSound);
  PlayEventSound(kEventSoundStop);  // returns once the player has stopped
  // The sound lasts 60 s, so returning within 30 s shows it was cut short.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}

}  // namespace
}  // namespace kx
