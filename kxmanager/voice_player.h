// The voice message player's model: the sound-card player thread over kxcore32's PlayingWav, the
// play state the 55 ms tick follows for a play through the modem (the engine plays a file into
// the line, the handset or the headset when asked through the line record), the voice settings of
// a line, and the texts the panel shows (format names, times). Tests drive it without a window.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kxcore32/voice/wav_params.h"

struct LineRecord;

namespace kxmanager {

// The play devices (the tags of the device buttons); any other value counts as the sound card.
enum TPlayDevice : int32_t { pdLine = 0, pdPhone = 1, pdHeadPhone = 2, pdCard = 10 };
inline bool IsModemDevice(int32_t device) { return device >= pdLine && device <= pdHeadPhone; }

// Line status codes that matter to a play through the modem.
inline constexpr int32_t kStatusPlayingVoice = 110;
inline bool IsIdleLineStatus(int32_t status) { return (status >= 0 && status <= 15) || (status >= 128 && status <= 143); }
// Event codes that end a play without a message.
inline bool IsQuietPlayEnd(int32_t eventCode) { return eventCode == 0 || eventCode == 8; }

// "<format name>/<rate> Hz"; "Unknown" for a code the table does not know.
std::string VoiceFormatName(int32_t code, int32_t rate);
// Minutes and seconds with two digits, the milliseconds div 10 with a "0" before it below 100,
// joined by ":".
std::string FormatPlayTime(int32_t minutes, int32_t seconds, int32_t milliseconds);
// A time in milliseconds in that format (hours not counted).
std::string PlayTimeOfMs(int64_t ms);
// The idle display of a length in tenths of a second.
std::string IdlePlayTime(int32_t tenths);
// The engine's play command for a voice file: " /s:" and the file as one argument.
std::string PlayCommand(const std::string& path);

// One item of the voice format box.
struct TVoiceFormatItem {
  std::string text;
  int32_t formatCode = 0;
};
// The formats of a chip's profile ("* " before the default when there are several); the
// default's index, -1 when the chip has no profile (the list is then empty).
using GetChipParamFn = int(int chipCode, void* buffer);
int FillVoiceFormats(std::vector<TVoiceFormatItem>& list, int32_t chip, GetChipParamFn* getChipParam);

// The voice settings of a line, section "Voice<n>".
struct TVoiceSettings {
  int32_t PlayDevice = pdLine;  // VoicePlayDirect
  int32_t Level = 50;           // RLevel
  int32_t Quality = -1;         // RQuality; -1 when absent
  int32_t ChipCode = 0;         // ModemChip
  int32_t ChipFeatures = 119;   // ModemChipF
  bool UseVoiceFunctions = true;  // UseKXFunctions
};
TVoiceSettings ReadVoiceSettings(int32_t line);
// Writes VoicePlayDirect, RLevel and RQuality of the line.
void WriteVoiceSettings(int32_t line, int32_t playDevice, int32_t level, int32_t quality);

using PlayingWavFn = int(const char* path, WavParams* params);

// The sound-card player: plays its files in order through PlayingWav on a thread of its own,
// made suspended. The window writes the control word, start and position of Params; the thread's
// end is seen by the window as Finished.
class TPlayerWavThread {
 public:
  TPlayerWavThread(std::vector<std::string> files, PlayingWavFn* playingWav);
  ~TPlayerWavThread();
  TPlayerWavThread(const TPlayerWavThread&) = delete;
  TPlayerWavThread& operator=(const TPlayerWavThread&) = delete;

  void Resume();
  // Stops the file in play and the files after it; waits for the thread.
  void Stop();
  void SetControl(uint32_t flags);
  int32_t Read(const int32_t& field) const;
  bool Finished() const { return finished_.load(std::memory_order_acquire); }

  WavParams Params{};
  std::atomic<int32_t> PlayedMs{0};

 private:
  void Execute();
  std::vector<std::string> files_;
  PlayingWavFn* playingWav_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

// What the tick asks the window to do.
enum class TVoiceTickResult { None, Close, Stopped, Error };

// The play state of the manager's window: one play at a time, on the sound card or
// through the modem of the current line.
class TVoicePlayer {
 public:
  ~TVoicePlayer() { StopCardPlayback(); }

  // The document to play (the viewer's playlist and length in tenths).
  std::vector<std::string> Playlist;
  int32_t VoiceLength = 0;
  int32_t PlayDevice = pdCard;
  PlayingWavFn* PlayingWav = nullptr;
  // Sends an engine command text; false when it could not be handed over.
  std::function<bool(const std::string& command)> PostEngineCommand;

  bool PlayRequested = false;
  bool LinePlaying = false;
  bool Paused = false;
  bool PlayFinished = false;
  bool CloseAfterPlay = false;
  bool PlayOnStart = false;
  bool PausedBySlider = false;
  int32_t LastLineStatus = -1;
  int64_t RequestTimeMs = 0;    // when a modem play was requested
  int64_t ModemPlayStartMs = 0;  // when the engine began to play
  // A play the engine has not begun after this long gives the buttons back.
  static constexpr int64_t kPlayStartTimeoutMs = 20000;

  bool CardChosen() const { return !IsModemDevice(PlayDevice); }
  TPlayerWavThread* PlayerThread() const { return player_.get(); }

  // Sound card.
  void StartCardPlayback(bool suspended = false);
  void StopCardPlayback();
  void PauseCardPlayback();
  void ResumeCardPlayback();
  void SeekCardPlayback(double fraction);
  // Modem: clears the line's event code and asks the engine to play; `nowMs` starts the wait.
  bool StartModemPlayback(LineRecord* record, int64_t nowMs);
  // Stop while a play runs or is requested: the card player stops, the engine is told " /b".
  void Stop();

  // One tick: follows the line's status for a modem play, the card thread's end. `errorCode`
  // receives the event code of a play that ended with an error (result Error).
  TVoiceTickResult Tick(const LineRecord* record, int64_t nowMs, int32_t& errorCode);
  // The slider position (tenths) the tick shows while playing; -1 when it stays.
  int32_t SliderPosition(int64_t nowMs) const;
  // The remaining time in ms while playing; <= 0 when there is nothing to show.
  int64_t RemainingMs(int64_t nowMs) const;
  // The remaining time while the slider is moved to position/maximum.
  int64_t RemainingAtSlider(int32_t position, int32_t maximum) const;

 private:
  // A play through the modem: asked for, begun by the engine (status 110), or stopped by the user
  // while the engine's end is still awaited.
  enum class TModemPlay { None, Requested, Playing, Stopping };
  TModemPlay modem_ = TModemPlay::None;
  bool stoppedStarted_ = false;
  std::unique_ptr<TPlayerWavThread> player_;
};

}  // namespace kxmanager
