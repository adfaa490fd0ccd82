// Settings profiles: a byte copy of movrafax.ini saved under a name of the user's (by default in
// the data folder's Service/), and put back with the received-file counters of the moment kept.
// A profile holds the encoded mail passwords of the settings, so it is written owner-only, as
// movrafax.ini is.
#pragma once

#include <string>

namespace movrafax {

inline constexpr const char* kProfileExtension = "pfl";

// <data>Service/, where profiles are saved and looked for.
std::string ProfileFolder();
// True when ProfileFolder() holds a *.pfl file: the restore action is offered.
bool HasSavedProfiles();
// Copies movrafax.ini to `profile` (replacing it) with mode 0600; false, `profile` untouched, on
// failure.
bool SaveSettingsProfile(const std::string& profile, std::string* error = nullptr);
// Puts `profile` in place of movrafax.ini, keeping [Receive] RecFile, WavFile and RecordNumber, in
// one step under the settings file's write lock: no other writer's change lands in between, and a
// failure leaves the file as it was.
bool RestoreSettingsProfile(const std::string& profile, std::string* error = nullptr);

}  // namespace movrafax
