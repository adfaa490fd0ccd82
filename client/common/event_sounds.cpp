/*
 * Plays the numbered event sounds on one shared player, so that a new sound ends the one before
 * it. PlayEventSound checks the line's state, its sound switch and the mask, GetEventSoundFile
 * picks the file, and PlaySoundFile starts a thread for it. The player's lock is held while a
 * thread is stopped, joined and replaced.
 */
#include "client/common/event_sounds.h"

#include <mutex>
#include <thread>

#include "client/common/engine_command.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/wave_threads.h"
#include "shared_records/line_record.h"
#include "platform/paths/data_folders.h"

namespace kx {

// Starts at 0, so numbered sounds stay silent until the mask is set.
std::atomic<uint32_t> EventSoundMask{0};
TCurrentLineBlock CurrentLineBlock;
int CurrentLineNumber = 1;

namespace {

// Sound n stands at index n - 1. Numbers 5 and 23 share a default file, as do 24 to 26, yet each
// number has its own setting.
constexpr std::string_view kSoundNames[kEventSoundCount] = {
    "start",  "finish",   "error",  "hour",     "tick",     "alarm",    "ok",      "cancel",  "init",
    "dialing", "waitfax", "isfax",  "speed",    "sendpage", "endpage",  "break",   "answer",  "recpage",
    "nextpage", "okabout", "happyend", "zvon",  "tick",     "telephon", "telephon", "telephon"};

// The system's simple sound call: one sound at a time, with a control record of its own so that it
// never meets the play and record threads.
struct TSoundPlayer {
  std::mutex lock;
  std::thread thread;
  ::WavParams params{};

  void StopLocked() {
    if (!thread.joinable()) return;
    // Atomic because the playing thread uses the same control record. The request must precede the
    // join, which would otherwise wait for the sound's natural end.
    std::atomic_ref<uint32_t>(params.Flags).fetch_or(kWavStopRequest);
    thread.join();
  }
  // Destroying a std::thread that is still joinable ends the program, so the sound is stopped
  // first.
  ~TSoundPlayer() {
    std::lock_guard guard(lock);
    StopLocked();
  }
};

TSoundPlayer& Player() {
  static TSoundPlayer player;
  return player;
}

}  // namespace

std::string_view EventSoundName(int n) { return n >= 1 && n <= kEventSoundCount ? kSoundNames[n - 1] : ""; }

std::string GetEventSoundFile(int n) {
  const std::string chosen = ReadIniString("Sounds", "Sound" + std::to_string(n), "");
  if (!chosen.empty() && FileExists(chosen)) return chosen;
  return ResolvePathNoCase(platform::SubfolderPath(DataPath, platform::kSoundsFolderName),
                           std::string(EventSoundName(n)) + ".wav");
}

void PlaySoundFile(const std::string& file) {
  if (file.empty()) return;
  const std::string name = file.substr(0, 255);
  TSoundPlayer& player = Player();
  std::lock_guard guard(player.lock);
  player.StopLocked();
  // Reset only after the join above, since the old thread worked on this record through a pointer.
  player.params = ::WavParams{};
  player.params.LevelIntervalMs = kWavLevelIntervalMs;
  auto* play = WaveExports.PlayingWav;
  // Tested after the stop, so a missing file still silences the previous sound.
  if (!play || !FileExists(name)) return;
  player.thread = std::thread([play, name, params = &player.params] { play(name.c_str(), params); });
}

void StopSoundFile() {
  TSoundPlayer& player = Player();
  std::lock_guard guard(player.lock);
  player.StopLocked();
}

void PlayEventSound(int n) {
  // Comes before the stop request too: with the line's sounds off, -1 does nothing.
  if (EngineLineState(CurrentLineNumber) == kLineStateMemoryModem || !CurrentLineBlock.eventSounds) return;
  if (n == kEventSoundStop) {
    StopSoundFile();
    return;
  }
  // The range test comes first and keeps the shift within 0 to 25; sound 3 tests bit value 4.
  if (n < 1 || n > kEventSoundCount || !(EventSoundMask.load() & (1u << (n - 1)))) return;
  PlaySoundFile(GetEventSoundFile(n));
}

}  // namespace kx
