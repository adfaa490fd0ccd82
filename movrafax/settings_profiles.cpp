/*
 * Copies the settings file to a profile and back, in both directions reading the source whole into
 * memory before anything is written. Saving is one atomic replace of the profile. Restoring works
 * on a temporary copy beside the settings file: the profile's bytes go there, the current counters
 * are edited in, and a rename puts the result in place.
 */
#include "movrafax/settings_profiles.h"

#include <unistd.h>

#include <filesystem>

#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/record_file.h"
#include "client/common/text_utils.h"
#include "platform/ini/ini.h"
#include "platform/lock/file_lock.h"
#include "platform/paths/data_folders.h"

namespace movrafax {

namespace fs = std::filesystem;

namespace {

constexpr int kOwnerOnly = 0600;
// As long as the settings file's other writers wait for its lock.
constexpr int kLockWaitMs = 10000;

// The default is written when the current settings file lacks the key, so the profile's own
// counter never comes back.
struct TKeptKey {
  const char* key;
  const char* def;
};
constexpr TKeptKey kKeptKeys[] = {{"RecFile", "f0000001.tif"}, {"WavFile", "v0000001.wav"}, {"RecordNumber", "1"}};

std::string SettingsFile() { return kx::MainIni ? kx::MainIni->FileName() : kx::DataPath + "movrafax.ini"; }

// Returns false so that callers can report and leave in one statement; a null error is allowed.
bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

std::string ProfileFolder() {
  return platform::SubfolderPath(kx::DataPath, platform::kServiceFolderName) + "/";
}

bool HasSavedProfiles() {
  std::error_code error;
  // With the error code overload, a folder that cannot be opened gives an empty range, hence
  // false.
  for (const fs::directory_entry& entry : fs::directory_iterator(ProfileFolder(), error))
    if (entry.is_regular_file(error) && kx::LowerAscii(entry.path().extension().string()) == ".pfl") return true;
  return false;
}

bool SaveSettingsProfile(const std::string& profile, std::string* error) {
  std::string bytes;
  if (!kx::ReadWholeFile(SettingsFile(), bytes)) return Fail(error, SettingsFile() + " cannot be read");
  return kx::ReplaceFileAtomically(profile, bytes, error, kOwnerOnly);
}

bool RestoreSettingsProfile(const std::string& profile, std::string* error) {
  const std::string target = SettingsFile();
  std::string bytes;
  if (!kx::ReadWholeFile(profile, bytes)) return Fail(error, profile + " cannot be read");
  const fs::path targetPath(target);
  const std::string folder = targetPath.parent_path().string();
  const std::string base = targetPath.filename().string();
  platform::FileLock lock;
  if (!platform::IsAcquired(lock.Acquire(folder + "/." + base + ".lock", kLockWaitMs, kOwnerOnly)))
    return Fail(error, target + " is locked by another writer");
  // The counters as they stand now, under the lock.
  std::string current;
  // The result is not checked: a settings file that does not exist yet must not stop the restore.
  kx::ReadWholeFile(target, current);
  const auto snapshot = platform::IniSnapshot::Parse(current);
  // In the target's own folder, so the rename stays within one file system; the process id keeps
  // two processes apart.
  const std::string temporary = folder + "/." + base + ".restore-" + std::to_string(getpid());
  if (!kx::ReplaceFileAtomically(temporary, bytes, error, kOwnerOnly)) return false;
  const bool written = platform::IniFile(temporary).Update([&snapshot](platform::IniEditor& editor) {
    for (const TKeptKey& kept : kKeptKeys)
      editor.WriteString("Receive", kept.key, snapshot->ReadString("Receive", kept.key, kept.def));
  });
  std::error_code removeError;
  // The edit locks by the temporary's name: for .movrafax.ini.restore-42 the leftover is
  // ..movrafax.ini.restore-42.lock.
  fs::remove(folder + "/." + fs::path(temporary).filename().string() + ".lock", removeError);
  // The rename runs only after a successful edit, and reports its own error text.
  if (!written || !kx::RenameOver(temporary, target, error)) {
    fs::remove(temporary, removeError);
    return written ? false : Fail(error, "the kept counters cannot be written");
  }
  return true;
}

}  // namespace movrafax
