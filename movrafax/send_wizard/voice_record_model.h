// What the voice record and play dialog decides without its window: the names of new recordings
// and of renamed files, the roles a file can take in the line's settings, and the texts of its
// times and sizes.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>

namespace movrafax {

// Recording sources and playback devices, as the dialog's radio buttons are tagged.
inline constexpr int kVoiceDirectLine = 0;
inline constexpr int kVoiceDirectHandset = 1;
inline constexpr int kVoicePlayHeadphones = 2;
inline constexpr int kVoiceRecMicrophone = 3;
inline constexpr int kVoiceDirectCard = 10;

// The roles of the role list, in its order.
enum TVoiceRole : int { vrGreeting = 0, vrConcluding = 1, vrBeforeFax = 2, vrBeforeVoice = 3, vrOther = 4 };
inline constexpr int kVoiceRoleCount = 5;

// A typed name is used only when it stays in its folder: no "/", "\" nor "..".
bool IsSafeVoiceName(std::string_view edited);
// The first "<send folder><stem> <n>.wav" (n = 1, 2, ...) that exists neither there nor in the
// service folder.
std::string MakeRecordFileName(const std::string& sendPath, const std::string& servicePath, const std::string& stem);
// The name shown for a file: without folder, its first ".wav" (any case) left out.
std::string VoiceShownName(std::string_view file);
// The file `edited` names beside `current`: ".wav" added unless the text names a playlist;
// empty when either is empty or the text is refused.
std::string EditedVoiceFileName(const std::string& current, std::string_view edited);
// Where a role puts the file: the service folder + the edited name + ".wav"; empty when refused.
std::string VoiceRoleTarget(const std::string& servicePath, std::string_view edited);
// Gives the line the file in that role (its file setting and answering or sending bit); true when
// a setting changed, so that the settings are written and the engine told.
bool ApplyVoiceRole(int role, const std::string& target);
// "m:ss" of whole seconds (hours as "h:mm:ss"); a negative time shows as "0:00".
std::string VoiceTimeText(int64_t seconds);
// A file's size in kilobytes followed by "k".
std::string VoiceSizeText(int64_t bytes);

}  // namespace movrafax
