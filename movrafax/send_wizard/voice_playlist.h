// The sound card's voice playlists: a .mix file lists wave files (and "&" touch-tone entries the
// card cannot play), played one after the other through the wave play thread, then the closing
// "Service/none.wav". The main window's tick moves the list on; times are tenths of a second.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

namespace movrafax {

extern bool PlaylistActive;
extern int32_t VoiceTotalTime;  // tenths of a second of what plays now

// The wave files a playlist names, in its order (its text is Windows-1251, one entry a line).
std::vector<std::string> ReadPlaylistFiles(const std::string& file);
// True for a name holding ".MIX" in any case: a playlist, not a wave file.
bool IsPlaylistName(std::string_view file);

// An empty file stops playing and closes the playlist; a playlist is opened; any other file is
// played from its start.
void WT_PlayVoice(const std::string& file, int device);
bool WT_OpenPlaylist(const std::string& file);
void WT_ClosePlaylist();
// The listed existing files' time plus 9 tenths for each; 0 for a missing file.
int32_t WT_PlaylistTime(const std::string& file);
// While a playlist is active: the next file starts once the one before has ended; after the last,
// none.wav, and the playlist is closed. True when `notifyEngine` and the list has just closed:
// the caller tells the engine (" /c").
bool WT_PlaylistTick(bool notifyEngine = false);

}  // namespace movrafax
