#include "kxdrv32/core/ring_sound.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "kxcore32/kxcore32.h"

namespace {

constexpr int32_t kLevelIntervalMs = 50;

struct RingPlayer {
  std::mutex lock;  // one caller at a time starts or stops the sound
  std::thread thread;
  WavParams params{};
};

RingPlayer& Player() {
  static RingPlayer player;
  return player;
}

void StopLocked(RingPlayer& player) {
  if (!player.thread.joinable()) return;
  std::atomic_ref<uint32_t>(player.params.Flags).fetch_or(kWavStopRequest);
  player.thread.join();
}

}  // namespace

void PlayRingSound(const std::string& file) {
  RingPlayer& player = Player();
  std::lock_guard lock(player.lock);
  StopLocked(player);
  player.params = WavParams{};
  player.params.LevelIntervalMs = kLevelIntervalMs;
  // A file that cannot be played leaves the ring silent; the ring itself is logged by its caller.
  player.thread = std::thread([file, params = &player.params] { PlayingWav(file.c_str(), params); });
}

void StopRingSound() {
  RingPlayer& player = Player();
  std::lock_guard lock(player.lock);
  StopLocked(player);
}
