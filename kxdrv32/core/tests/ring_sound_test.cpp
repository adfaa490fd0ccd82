/*
 * Sends ring sounds to a file in place of a sound device and judges the playback by that file's
 * size. The fixture points the audio output at a file in the test's own folder; AnnounceRing or
 * PlayRingSound starts a sound that goes on after the call returns, and StopRingSound ends it
 * before the final size is read.
 */
#include "kxdrv32/core/ring_sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "shared_records/line_record.h"
#include "kxdrv32/core/settings/message_names.h"
#include "kxdrv32/core/tests/shell_test_support.h"

namespace {

// A mono 16-bit 8 kHz wave file of a 425 Hz tone.
void WriteTone(const std::string& path, int seconds) {
  const uint32_t samples = 8000u * static_cast<uint32_t>(seconds);
  std::vector<int16_t> data(samples);
  for (uint32_t i = 0; i < samples; ++i) data[i] = static_cast<int16_t>(8000 * std::sin(i * 2 * M_PI * 425 / 8000));
  auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
  std::ofstream out(path, std::ios::binary);
  out.write("RIFF", 4);
  // The RIFF size leaves out the first 8 bytes of the file: for 30 s, 240000 samples give 36 +
  // 480000 = 480036.
  u32(out, 36 + samples * 2);
  out.write("WAVEfmt ", 8);
  u32(out, 16);
  u16(out, 1);
  u16(out, 1);
  u32(out, 8000);
  u32(out, 16000);
  u16(out, 2);
  u16(out, 16);
  out.write("data", 4);
  u32(out, samples * 2);
  out.write(reinterpret_cast<const char*>(data.data()), samples * 2);
}

class RingSoundTest : public kxtest::ShellTest {
 protected:
  // The test's own folder exists only after the fixture's set-up; a path taken earlier would be
  // shared by every test process running at the same time.
  void SetUp() override {
    kxtest::ShellTest::SetUp();
    played_ = Path("played.wav");
    device_.emplace("KX_AUDIO_OUTPUT", "file:" + played_);
  }
  void TearDown() override {
    // Playback is ended first, while its output setting and the test folder are still in place.
    StopRingSound();
    device_.reset();
    kxtest::ShellTest::TearDown();
  }
  std::string played_;
  std::optional<platform::testing::ScopedEnv> device_;
};

TEST_F(RingSoundTest, RingAnnouncementPlaysTheSoundUntilTheNextRingStopsIt) {
  WriteTone(Path("ring.wav"), 30);
  // 8388608 is 1 << 23, the 24th bit, which goes with the entry Sound24.
  WriteIni("[Sounds]\nSound24=" + Path("ring.wav") + "\n[History]\nSoundMask=8388608\n[Send1]\nBeepAfterSend=1\n");
  LineContext* ctx = OneLine();
  CreateLineContexts(ctx);
  LineRecord record;
  std::memset(&record, 0, sizeof record);
  AnnounceRing(ctx, &record, 1);
  EXPECT_EQ(record.statusCode, kStatusNoRing + 1);
  ASSERT_TRUE([&] {
    for (int i = 0; i < 1000; ++i) {
      std::error_code ec;
      // On an error file_size returns the largest value, which is also above 44, so ec has to be
      // checked as well. 44 bytes are the wave header alone.
      if (std::filesystem::file_size(played_, ec) > 44 && !ec) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }());
  // The next ring stops the first sound (a 30 s tone) and starts it again.
  AnnounceRing(ctx, &record, 2);
  StopRingSound();
  // The whole tone would make 480044 bytes, so a smaller file shows that it was cut short.
  EXPECT_LT(std::filesystem::file_size(played_), 44u + 30u * 16000u);
}

TEST_F(RingSoundTest, SoundThatCannotBePlayedLeavesTheRingSilent) {
  PlayRingSound(Path("missing.wav"));
  StopRingSound();
  // A second stop, with nothing left to end, must be harmless.
  StopRingSound();
  EXPECT_FALSE(std::filesystem::exists(played_) && std::filesystem::file_size(played_) > 44);
}

}  // namespace
