/*
 * Runs kxcore32's play, record and process calls on three workers, one of each kind. A start takes
 * StartLock, deals with the earlier run, sets its flag and launches the thread, which clears the
 * flag as its last act. WaitUntilClear polls that flag and then joins. Play and record are steered
 * through WavParams, which is put back to defaults before each start, so a start's own values have
 * to be written after the reset. BindWaveExports has to run first, since the starts use whatever
 * pointers WaveExports holds.
 */
#include "client/common/wave_threads.h"

#include <chrono>
#include <mutex>

#include "client/common/file_kinds.h"
#include "client/common/paths.h"
#include "platform/binder/binder.h"
#include "platform/codepage/codepage.h"
#include "platform/process/command_line.h"

namespace kx {

TWaveExports WaveExports;
::WavParams WavParams{};
std::atomic<int32_t> WavResult{-1};
std::atomic<bool> IsPlaying{false}, IsRecording{false}, IsSpeaking{false};

namespace {

constexpr uint32_t kMsPerCharacter = 600;
constexpr int kTextFileMode = 500;
constexpr size_t kMaxTextChars = 255;

// WavParams is a plain structure handed to the library by pointer; atomic_ref gives atomic access
// to its fields without changing their types or layout.
std::atomic_ref<uint32_t> Flags() { return std::atomic_ref<uint32_t>(WavParams.Flags); }
std::atomic_ref<int32_t> Field(int32_t& field) { return std::atomic_ref<int32_t>(field); }

// A worker thread that ends by itself; the next start or the shutdown collects it.
class TWorker {
 public:
  // At program exit a play or record still running is asked to end; nothing is left running
  // against freed objects.
  ~TWorker() {
    if (thread_.joinable()) StopWave();
    Join();
  }
  template <class Body>
  void Start(Body body) {
    // Assigning to a std::thread that is still joinable ends the program through std::terminate,
    // so a finished but uncollected thread is joined first.
    Join();
    thread_ = std::thread(std::move(body));
  }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  // The flag is tested before the deadline, so an idle worker gives true even with a timeout of 0.
  // After a timeout the thread stays uncollected, and a later Start or the destructor joins it.
  bool WaitUntilClear(const std::atomic<bool>& running, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (running.load()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Join();
    return true;
  }

 private:
  std::thread thread_;
};

// Thread objects live as long as the program; the last of each kind is collected at the next
// start of its kind or at shutdown.
TWorker& PlayingThread() {
  static TWorker worker;
  return worker;
}
TWorker& RecordingThread() {
  static TWorker worker;
  return worker;
}
TWorker& SpeakingThread() {
  static TWorker worker;
  return worker;
}
std::mutex& StartLock() {
  static std::mutex lock;
  return lock;
}

// Cuts in Windows-1251, where a character is one byte, so no UTF-8 sequence is split: 300 Russian
// letters (600 bytes of UTF-8) come back as the first 255 letters (510 bytes).
std::string Cut(const std::string& text, size_t characters) {
  return platform::Cp1251ToUtf8(platform::Utf8ToCp1251(text).substr(0, characters));
}

size_t CharacterCount(const std::string& utf8) {
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "Да" is D0 94 D0 B0 and
  // counts as 2.
  size_t count = 0;
  for (unsigned char c : utf8) count += (c & 0xC0) != 0x80;
  return count;
}

// The control record is reset only while neither thread can be using it.
void ResetControlRecord() {
  StopWaveThreads(10000);
  // Drops the stop request and positions of the last run. The level interval is set afterwards
  // because this assignment overwrites it.
  WavParams = ::WavParams{};
  Field(WavParams.LevelIntervalMs).store(kWavLevelIntervalMs);
}

template <class Export>
void RunWave(Export* call, const std::string& file, std::atomic<bool>& running) {
  // The result is stored before the flag is cleared, so whoever sees the flag go false finds this
  // run's result.
  WavResult = call ? call(file.c_str(), &WavParams) : -1;
  running = false;
}

}  // namespace

// The static library object keeps kxcore32 loaded; a later call skips the loading and only binds
// again. True means that the library was loaded, not that each export was found, so the pointers
// are still tested before use.
bool BindWaveExports() {
  static platform::SharedLibrary library;
  if (!library.loaded()) {
    const std::string folder = ProgramPath.empty() ? platform::ProgramFolder() + "/" : IncludeTrailingBackslash(ProgramPath);
    if (!library.Load(folder + platform::SharedLibraryFileName("kxcore32"))) return false;
  }
  WaveExports.PlayingWav = library.Bind<PlayingWavFn>("PlayingWav");
  WaveExports.RecindingWav = library.Bind<RecindingWavFn>("RecindingWav");
  WaveExports.CreateProcessAndWaitStoppedIt =
      library.Bind<CreateProcessAndWaitStoppedItFn>("CreateProcessAndWaitStoppedIt");
  return true;
}

void StopWave() { Flags().fetch_or(kWavStopRequest); }

void JumpWave(int32_t positionMs) {
  // The position goes in before the flag: a reader that sees the restart request must already find
  // the new position.
  Field(WavParams.StartMs).store(positionMs);
  Flags().fetch_or(kWavRestart);
}

int32_t WaveLengthMs() { return Field(WavParams.LengthMs).load(); }
int32_t WavePositionMs() { return Field(WavParams.PositionMs).load(); }

bool StopWaveThreads(int timeoutMs) {
  if (IsPlaying || IsRecording) StopWave();
  // Both waits are made before the results are combined, so a timeout of the play does not skip
  // the record. Each has the full timeoutMs.
  const bool played = PlayingThread().WaitUntilClear(IsPlaying, timeoutMs);
  const bool recorded = RecordingThread().WaitUntilClear(IsRecording, timeoutMs);
  return played && recorded;
}

void PlayWavFile(const std::string& file, int32_t startMs) {
  std::lock_guard lock(StartLock());
  const std::string name = Cut(file, kMaxTextChars);
  // Comes before the file test, so a running play or record is stopped even when the new file does
  // not exist.
  ResetControlRecord();
  if (!FileExists(name)) return;
  Field(WavParams.StartMs).store(startMs);
  // Set before the thread starts; otherwise a WaitUntilClear right after this call could see false
  // and block in the join for the whole play.
  IsPlaying = true;
  PlayingThread().Start([name] { RunWave(WaveExports.PlayingWav, name, IsPlaying); });
}

void RecordWavFile(const std::string& file, int32_t formatTag, int32_t limitSeconds, int32_t sampleRate) {
  std::lock_guard lock(StartLock());
  const std::string name = Cut(file, kMaxTextChars);
  ResetControlRecord();
  Field(WavParams.FormatTag).store(formatTag);
  Field(WavParams.SampleRate).store(sampleRate);
  // LengthMs carries the limit in and the recorded time out. A limit of 60 seconds is stored as
  // 60000; up to 2147483 seconds fit the field.
  Field(WavParams.LengthMs).store(limitSeconds * 1000);
  IsRecording = true;
  RecordingThread().Start([name] { RunWave(WaveExports.RecindingWav, name, IsRecording); });
}

TSpeechCommand SpeechCommand(const std::string& text, const std::string& programFolder, int32_t lineNumber,
                             const std::string& voiceName, int32_t volume, int32_t rate, int32_t pitch,
                             int32_t voiceKind) {
  TSpeechCommand command;
  if (IsTextFile(text)) {
    command.fileMode = kTextFileMode;
    command.limitMs = static_cast<uint32_t>(GetFileSizeByName(text)) * kMsPerCharacter;
  } else {
    // A text of 20 characters may take 12000 ms. The text file branch counts bytes instead, so
    // 2000 bytes give 1200000 ms, which is 20 minutes.
    command.limitMs = static_cast<uint32_t>(CharacterCount(text)) * kMsPerCharacter;
  }
  // The text in quotes: kxsapi takes a quoted item as the text whatever it looks like ("/o:50"
  // is spoken, not a volume).
  command.argv = {IncludeTrailingBackslash(programFolder) + "kxsapi", "\"" + text + "\"",
                  "/c:" + std::to_string(command.fileMode), "/#:" + std::to_string(lineNumber)};
  if (!voiceName.empty()) {
    for (std::string item : {"/n:\"" + voiceName + "\"", "/v:" + std::to_string(voiceKind), "/o:" + std::to_string(volume),
                             "/r:" + std::to_string(rate), "/p:" + std::to_string(pitch)})
      command.argv.push_back(std::move(item));
  }
  return command;
}

std::string SpeechCommandLine(const TSpeechCommand& command) {
  std::string line;
  for (const std::string& argument : command.argv) {
    if (!line.empty()) line += ' ';
    // The quotes SpeechCommand puts round the text belong to the argument itself, so this quoting
    // comes on top of them and has to carry them through to kxsapi.
    line += platform::QuoteArgument(argument);
  }
  return line;
}

void SpeakText(const std::string& text, const std::string& programFolder, std::atomic<int32_t>* stopFlag,
               int32_t lineNumber, const std::string& voiceName, int32_t volume, int32_t rate, int32_t pitch,
               int32_t voiceKind) {
  // The stop flag is passed to the export as a plain int32_t pointer, which works only if the
  // atomic is the bare integer with no lock beside it.
  static_assert(sizeof(std::atomic<int32_t>) == sizeof(int32_t) && std::atomic<int32_t>::is_always_lock_free);
  std::lock_guard lock(StartLock());
  SpeakingThread().WaitUntilClear(IsSpeaking, 60000);
  auto* run = WaveExports.CreateProcessAndWaitStoppedIt;
  if (!run) return;
  const TSpeechCommand command = SpeechCommand(Cut(text, kMaxTextChars), Cut(programFolder, kMaxTextChars),
                                               lineNumber, Cut(voiceName, kMaxTextChars), volume, rate, pitch, voiceKind);
  IsSpeaking = true;
  SpeakingThread().Start([run, command, stopFlag] {
    constexpr int32_t kHidden = 0;
    uint32_t exitCode = 0;
    run(SpeechCommandLine(command).c_str(), kHidden, command.limitMs, &exitCode,
        reinterpret_cast<const int32_t*>(stopFlag));
    IsSpeaking = false;
  });
}

bool WaitForSpeech(int timeoutMs) { return SpeakingThread().WaitUntilClear(IsSpeaking, timeoutMs); }

}  // namespace kx
