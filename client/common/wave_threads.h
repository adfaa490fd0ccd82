// Playing and recording wave files on the sound card and speaking texts, each on a worker thread
// of its own so that the interface keeps running. The work itself is kxcore32's (PlayingWav,
// RecindingWav) and the speech program kxsapi's. One play, one record and one speech at a time:
// each flag tells the interface whether its work runs; the interface steers and watches play and
// record through the one shared control record, whose fields both sides read and write whole and
// atomically (the helpers below).
#pragma once

#include <stdint.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "kxcore32/voice/wav_params.h"

namespace kx {

// kxcore32's exports this unit calls; null while not bound (the work then ends at once).
using PlayingWavFn = int(const char* path, ::WavParams* params);
using RecindingWavFn = int(const char* path, ::WavParams* params);
using CreateProcessAndWaitStoppedItFn = int32_t(const char* commandLine, int32_t show, uint32_t limitMs,
                                                uint32_t* exitCode, const int32_t* cancel);
struct TWaveExports {
  PlayingWavFn* PlayingWav = nullptr;
  RecindingWavFn* RecindingWav = nullptr;
  CreateProcessAndWaitStoppedItFn* CreateProcessAndWaitStoppedIt = nullptr;
};
extern TWaveExports WaveExports;
// Loads kxcore32 from the program folder (kept loaded) and binds the exports; false when the
// library is missing (what is missing stays null).
bool BindWaveExports();

// The control record shared by the play and record threads and the interface.
extern ::WavParams WavParams;
// The result of the last PlayingWav or RecindingWav; -1 when the export was not bound.
extern std::atomic<int32_t> WavResult;
extern std::atomic<bool> IsPlaying, IsRecording, IsSpeaking;

inline constexpr int32_t kWavLevelIntervalMs = 50;

// Plays the file from `startMs` unless it does not exist (nothing starts then). A play or record
// still running is stopped first: two threads never share the control record.
void PlayWavFile(const std::string& file, int32_t startMs);
// Records into the file (made by kxcore32) in `formatTag` at `sampleRate` for at most
// `limitSeconds`.
void RecordWavFile(const std::string& file, int32_t formatTag, int32_t limitSeconds, int32_t sampleRate);

// The interface's side of the control record.
void StopWave();                   // a running play or record ends soon after
void JumpWave(int32_t positionMs);  // playing goes on from there
int32_t WaveLengthMs();            // the length (playing) or time recorded (recording)
int32_t WavePositionMs();
// Stops play and record and waits at most `timeoutMs` for their threads; true when both ended.
bool StopWaveThreads(int timeoutMs);

// What the speech thread starts: kxsapi's arguments, its time limit and the file mode it is given.
struct TSpeechCommand {
  std::vector<std::string> argv;  // the program first
  uint32_t limitMs = 0;           // 600 ms per character of a text or byte of a text file
  int fileMode = 0;               // 500 for a text file, 0 for a text
};
// `text` is a text, or the name of a .txt file; the voice switches follow only with a voice name.
TSpeechCommand SpeechCommand(const std::string& text, const std::string& programFolder, int32_t lineNumber,
                             const std::string& voiceName, int32_t volume, int32_t rate, int32_t pitch,
                             int32_t voiceKind);
// The command line kxcore32 starts: every argument quoted so that it comes back whole.
std::string SpeechCommandLine(const TSpeechCommand& command);

// The value of the caller's stop variable that ends the speech (the settings dialog's stop button).
inline constexpr int32_t kSpeechStopRequest = 2;

// Speaks `text` (cut to 255 characters, as are the folder and voice name) on a thread of its own;
// storing kSpeechStopRequest into `stopFlag` (which outlives the speech) ends it early. A speech
// still running is waited for first. Returns without speaking when kxcore32's process call is not
// bound.
void SpeakText(const std::string& text, const std::string& programFolder, std::atomic<int32_t>* stopFlag,
               int32_t lineNumber, const std::string& voiceName = {}, int32_t volume = 0, int32_t rate = 0,
               int32_t pitch = 0, int32_t voiceKind = 0);
// Waits at most `timeoutMs` for the speech thread; true when it has ended.
bool WaitForSpeech(int timeoutMs);

}  // namespace kx
