// The short sounds that mark events of the programs (start, error, ring, page received, ...):
// numbered 1 to 26, each a wave file of its own, switched on one by one in the settings and for
// the current line.
#pragma once

#include <stdint.h>

#include <atomic>
#include <string>
#include <string_view>

namespace kx {

inline constexpr int kEventSoundCount = 26;
inline constexpr int kEventSoundStop = -1;
inline constexpr int kEventSoundMessageBox = 6;  // every message box plays it first
inline constexpr int kEventSoundProgramError = 3;

// Bit n-1 switches sound n on (set by the settings dialogs).
extern std::atomic<uint32_t> EventSoundMask;

// What the main program keeps of its current line for the shared units.
struct TCurrentLineBlock {
  int32_t voiceFormat = 0;  // the line's voice format tag, used for recording
  bool eventSounds = true;  // the line's sound switch
  bool joinFaxes = false;   // the line's join setting
};
extern TCurrentLineBlock CurrentLineBlock;
extern int CurrentLineNumber;  // 1-based; the line the main window shows

// The default name of sound n ("start", "finish", ..., "telephon"); empty outside 1..26.
std::string_view EventSoundName(int n);
// [Sounds] Sound<n> of movrafax.ini when it names an existing file, else Sounds/<name>.wav of the
// data folder.
std::string GetEventSoundFile(int n);
// Plays the file (name cut to 255 characters) on a player thread of its own, stopping a sound still
// playing; an empty name does nothing, a missing file plays nothing.
void PlaySoundFile(const std::string& file);
// Stops the sound playing, if any.
void StopSoundFile();
// Nothing while the current line loads messages from its modem (state 9) or its sounds are off;
// otherwise -1 stops the sound playing, and n plays sound n when the mask switches it on.
void PlayEventSound(int n);

}  // namespace kx
