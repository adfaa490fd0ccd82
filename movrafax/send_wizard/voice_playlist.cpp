/*
 * Plays a single wave file or walks a list of them through the wave play thread. Opening a list
 * fills the shared state and puts the index before the first item; each tick then starts one more
 * file if the thread is idle, so the ticks must go on until the list closes itself. Closing resets
 * the whole state.
 */
#include "movrafax/send_wizard/voice_playlist.h"

#include <fstream>

#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "client/common/wave_threads.h"
#include "movrafax/library_binding.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/data_folders.h"

namespace movrafax {

bool PlaylistActive = false;
int32_t VoiceTotalTime = 0;

namespace {

std::vector<std::string> Playlist;
// The item started last; -1 before the first, because the tick moves the index on before using it.
int PlaylistIndex = -1;
// Without this flag the tick would start the closing sound again each time it ended, and the list
// would not close.
bool ClosingSoundStarted = false;

constexpr int32_t kGapTenths = 9;

bool EndsWithWav(std::string_view name) {
  return name.size() >= 4 && kx::SameText(name.substr(name.size() - 4), ".wav");
}

int32_t FileTime(const std::string& file) {
  if (!Core.VoiceFileTime) return 0;
  const int time = Core.VoiceFileTime(file.c_str());
  return time > 0 ? time : 0;
}

// Two existing files of 30 and 45 tenths give 30 + 9 + 45 + 9 = 93.
int32_t ListTime(const std::vector<std::string>& files) {
  int32_t total = 0;
  for (const std::string& file : files)
    if (kx::FileExists(file)) total += FileTime(file) + kGapTenths;
  return total;
}

}  // namespace

bool IsPlaylistName(std::string_view file) { return kx::LowerAscii(file).find(".mix") != std::string::npos; }

std::vector<std::string> ReadPlaylistFiles(const std::string& file) {
  std::vector<std::string> files;
  // Binary mode can leave a carriage return at the line's end; it is cut below, or "a.wav" would
  // fail the ending test.
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (EndsWithWav(line)) files.push_back(platform::Cp1251ToUtf8(line));
  }
  return files;
}

void WT_ClosePlaylist() {
  Playlist.clear();
  PlaylistActive = false;
  VoiceTotalTime = 0;
  PlaylistIndex = -1;
  ClosingSoundStarted = false;
}

bool WT_OpenPlaylist(const std::string& file) {
  // A missing file leaves an open list as it was, while one without wave entries closes it.
  if (!kx::FileExists(file)) return false;
  Playlist = ReadPlaylistFiles(file);
  if (Playlist.empty()) {
    WT_ClosePlaylist();
    return false;
  }
  PlaylistIndex = -1;
  ClosingSoundStarted = false;
  VoiceTotalTime = ListTime(Playlist);
  PlaylistActive = true;
  return true;
}

int32_t WT_PlaylistTime(const std::string& file) {
  return kx::FileExists(file) ? ListTime(ReadPlaylistFiles(file)) : 0;
}

void WT_PlayVoice(const std::string& file, int /*device*/) {
  if (file.empty()) {
    if (kx::IsPlaying) kx::StopWave();
    if (PlaylistActive) WT_ClosePlaylist();
    return;
  }
  if (IsPlaylistName(file)) {
    // The first tick starts the first file at once, unless a sound still plays; then a later tick
    // does.
    if (WT_OpenPlaylist(file)) WT_PlaylistTick();
    return;
  }
  VoiceTotalTime = FileTime(file);
  kx::PlayWavFile(file, 0);
}

bool WT_PlaylistTick(bool notifyEngine) {
  if (!PlaylistActive || kx::IsPlaying) return false;
  // Items that went missing meanwhile are passed over.
  while (PlaylistIndex + 1 < static_cast<int>(Playlist.size())) {
    const std::string& next = Playlist[static_cast<size_t>(++PlaylistIndex)];
    if (!kx::FileExists(next)) continue;
    kx::PlayWavFile(next, 0);
    return false;
  }
  const std::string closing = platform::SubfolderPath(kx::DataPath, platform::kServiceFolderName) + "none.wav";
  if (!ClosingSoundStarted && kx::FileExists(closing)) {
    ClosingSoundStarted = true;
    kx::PlayWavFile(closing, 0);
    return false;
  }
  WT_ClosePlaylist();
  return notifyEngine;
}

}  // namespace movrafax
